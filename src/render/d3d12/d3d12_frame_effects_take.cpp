// The hand-over of the frame's smoke to the trails step: the records the models' trails
// left this frame, placed from the point the resolve placed them from.
#include "render/d3d12/d3d12_impl.h"

#include "render/frame_models_objects.h"

namespace qv {

void D3D12Renderer::Impl::takeFrameEffects()
{
    frameEffects.puffs.clear();
    frameEffects.ribbons.clear();
    frameEffects.origin = {};
    if (!resolve.objectModels)
        return;
    const ModelResolver& resolver = resolve.objectModels->resolver;
    frameEffects.puffs = resolver.trailPuffs;
    frameEffects.ribbons = resolver.trailRibbons;
    frameEffects.origin = resolver.trailOrigin;
}

} // namespace qv
