#pragma once

// The paints of the title's objects as the model passes read them: one view a paint, its
// pictures by the image use they replace, each texture's levels lent from the paint, which
// the view holds. A paint still being made is lent unpainted, and viewed again once made.

#include <map>
#include <memory>

namespace qv {

struct ModelPaint;
struct ModelPaintView;

class LentPaints {
public:
    // The paint's view; none for none (the package's own).
    std::shared_ptr<const ModelPaintView> viewOf(const std::shared_ptr<const ModelPaint>& paint);

private:
    struct Held;
    // Views whose paint no one else holds go as the next one is asked.
    std::map<const ModelPaint*, std::shared_ptr<Held>> views;
};

} // namespace qv
