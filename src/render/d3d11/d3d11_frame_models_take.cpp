// The hand-over of the frame's object models to the model pass: the placed models the
// packages lent, the camera the frame's world is seen from, and the smoke's records the
// models' trails left.
#include "render/d3d11/d3d11_impl.h"

#include "render/frame_models_objects.h"

namespace qv {

void D3D11Renderer::Impl::takeObjectModels()
{
    if (!scene.objectModels)
        return;
    const FrameObjectModels& models = *scene.objectModels;
    frameModels.camera = models.camera;
    frameModels.placed.clear();
    frameModels.placed.reserve(models.placed.size());
    for (const FramePlacedModel& model : models.placed)
        frameModels.placed.push_back({model.view, model.nodes, {}});
    const ModelResolver& resolver = models.resolver;
    frameModels.puffs = resolver.trailPuffs;
    frameModels.ribbons = resolver.trailRibbons;
    frameModels.effectOrigin = resolver.trailOrigin;
    frameModels.exhausts.clear();
    frameModels.exhaustModels = models.exhausts;
    frameModels.seconds = resolver.clock.seconds;
}

} // namespace qv
