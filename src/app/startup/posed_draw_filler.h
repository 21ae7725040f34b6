#pragma once

// A posed model's draw blocks as its package's pose fills them: each primitive's morph
// weights and rows, its level and fade, its texel sizes, colour scale and material tint,
// the self-shadow slice's matrix the pass hands over and the nozzles' cavities from the
// pass's origin, over the block the pass set up; the rows the pose has no say in keep the
// pass's values. Its node rows are the posed nodes' through the model's place; an asset
// without nodes hands none.

#include "model/placed_model.h"
#include "render/model_pass/model_frame_views.h"

namespace qv {

class PosedDrawFiller final : public ModelDrawFiller {
public:
    // The model as its package posed it, its asset held while the filler is.
    explicit PosedDrawFiller(PlacedModel posed);

    void fillDraw(const ModelDrawContext& context, ModelDrawBlock& block) const override;
    uint32_t fillNodes(const std::array<double, 3>& origin, std::vector<float>& rows) const override;

    const PlacedModel& model() const { return posed; }

private:
    PlacedModel posed;
};

} // namespace qv
