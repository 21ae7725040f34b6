// The hand-over of the frame's smoke to the trails step: the records the models' trails
// left this frame, placed from the point the resolve placed them from, and the flames of the
// smoking motors that burn; of the stage's lamp streaks and flares and the title's effect
// primitives seen by the camera, with their atlas; and of the placed models' exhaust jets,
// made into the exhausts when a model frame is prepared.
#include "render/d3d12/d3d12_impl.h"

#include "render/frame/frame_models_objects.h"
#include "render/model_pass/world_streaks.h"
#include "render/scene/model_emitters.h"
#include "world/host/prim_atlas.h"
#include "world/stage/stage_frame.h"

namespace qv {

void D3D12Renderer::Impl::takeFrameEffects(const StageFrame* stage)
{
    frameEffects.puffs.clear();
    frameEffects.ribbons.clear();
    frameEffects.origin = {};
    frameEffects.flames.clear();
    frameEffects.exhaustModels.clear();
    frameEffects.exhausts.clear();
    frameEffects.streaks.clear();
    const StageFrame& views = stage ? *stage : resolve.stage;
    // The view's lamp streaks and flares and the title's effect primitives, textured from the
    // atlas of their texels.
    const PrimAtlasImage* atlas = views.effectAtlas.get();
    const bool whole = atlas && atlas->whole();
    frameEffects.atlasImage = whole ? views.effectAtlas : nullptr;
    frameEffects.atlas = whole ? std::span<const uint8_t>(atlas->texels) : std::span<const uint8_t>{};
    frameEffects.atlasWidth = whole ? atlas->width : 0;
    frameEffects.atlasHeight = whole ? atlas->height : 0;
    frameEffects.atlasSerial = whole ? atlas->version : 0;
    addViewStreaks(views.streakQuads, views.effectDraws, frameEffects.atlasWidth, frameEffects.atlasHeight,
                   frameEffects.streaks);
    if (!resolve.objectModels)
        return;
    const ModelResolver& resolver = resolve.objectModels->resolver;
    frameEffects.puffs = resolver.trailPuffs;
    frameEffects.ribbons = resolver.trailRibbons;
    frameEffects.origin = resolver.trailOrigin;
    flamesOfGlows(resolver.emitted.glows, frameEffects.flames);
    frameEffects.exhaustModels = resolve.objectModels->exhausts;
    frameEffects.seconds = resolver.clock.seconds;
}

} // namespace qv
