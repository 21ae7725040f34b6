#pragma once
// The textures of the placed models' paints: made the first time a painted paint is drawn,
// kept while it is in use, and let go once sets idle for long hold too much.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/model_pass/model_resource_trim.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace qv {

class D3D12Gpu;
struct ModelPaintView;

// One texture a painted picture, and whether it was made with its shader view.
struct ModelPaintSet {
    std::vector<D3D12Texture> textures;
    std::vector<uint8_t> ready;
};

constexpr uint64_t kPaintIdleRuns = 240;
constexpr uint64_t kPaintIdleBytes = uint64_t(1) << 28; // 256 MiB

class ModelPaintCache {
public:
    // The paint's set, made on its first use; none for no paint or one not painted yet. The
    // cache holds the paint while it keeps its set.
    const ModelPaintSet* paintTextures(D3D12Gpu& gpu, const std::shared_ptr<const ModelPaintView>& paint, uint64_t run);
    // Sets idle for more than 240 runs go, oldest first, while they hold more than 256 MiB.
    void trim(uint64_t run) { trimModelResources(entries_, run, kPaintIdleRuns, kPaintIdleBytes); }
    size_t size() const { return entries_.size(); }
    bool holds(const ModelPaintView* paint) const { return entries_.count(paint) != 0; }
    uint64_t builds() const { return builds_; }
    double buildMs() const { return buildMs_; }
    // Each held set's bytes, in the cache's order.
    std::vector<uint64_t> bytes() const;

private:
    struct Entry {
        std::shared_ptr<const ModelPaintView> paint;
        ModelPaintSet set;
        ModelResourceUse use;
    };
    std::map<const ModelPaintView*, Entry> entries_;
    uint64_t builds_ = 0;
    double buildMs_ = 0.0;
};

} // namespace qv
