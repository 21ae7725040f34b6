// The hand-over of the frame's smoke to the trails step: the records the models' trails
// left this frame, placed from the point the resolve placed them from; of the stage's lamp
// streaks and flares seen by the camera; and of the placed models' exhaust jets, made into
// the exhausts when a model frame is prepared.
#include "render/d3d12/d3d12_impl.h"

#include "render/frame_models_objects.h"
#include "render/model_pass/world_streaks.h"
#include "render/stage/stage_frame.h"

namespace qv {

void D3D12Renderer::Impl::takeFrameEffects(const StageFrame* stage)
{
    frameEffects.puffs.clear();
    frameEffects.ribbons.clear();
    frameEffects.origin = {};
    frameEffects.exhaustModels.clear();
    frameEffects.exhausts.clear();
    frameEffects.streaks.clear();
    addWorldStreaks(stage ? stage->streakQuads : resolve.stage.streakQuads, frameEffects.streaks);
    if (!resolve.objectModels)
        return;
    const ModelResolver& resolver = resolve.objectModels->resolver;
    frameEffects.puffs = resolver.trailPuffs;
    frameEffects.ribbons = resolver.trailRibbons;
    frameEffects.origin = resolver.trailOrigin;
    frameEffects.exhaustModels = resolve.objectModels->exhausts;
    frameEffects.seconds = resolver.clock.seconds;
}

} // namespace qv
