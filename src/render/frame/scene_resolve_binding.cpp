#include "render/frame/scene_resolve_binding.h"

#include "core/title_frame_answers.h"
#include "core/title_module.h"
#include "render/frame/scene_resolve.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <array>

namespace qv {

void bindSceneResolve(SceneResolve& scene, const RendererOptions* options, TitleModule* title)
{
    // The draws held for a title start empty with the title they belong to.
    scene.options = options;
    scene.fog.options = options;
    scene.folderFog.options = options;
    scene.atmosphere.options = options;
    scene.hud.settings = options;
    scene.title = title;
    scene.hud.title = title;
    scene.titlePicture.title = title;
    scene.heldDraws.clear();
    // Both backends draw both grounds and the city at textures of up to 16384 texels a
    // side and capture the far forest's stands.
    TerrainStage& terrain = *scene.terrain;
    terrain.options = options;
    terrain.drawsBuiltGround = true;
    terrain.drawsTileGround = true;
    terrain.sideLimit = 16384;
    terrain.cityAllowed = true;
    terrain.capturesCanopy = true;

    // The title's default depth cue, which both bands fall back to; a default law is taken
    // as used, so that it applies.
    TitleDepthCue given;
    if (title && title->defaultDepthCue(given)) {
        DepthCue cue;
        cue.dqa = given.dqa;
        cue.dqb = given.dqb;
        cue.h = given.h;
        std::copy(given.farColour, given.farColour + 3, cue.farColour);
        cue.uses = 1;
        for (FogBand* band : {&scene.fog, &scene.folderFog}) {
            band->hasDefaultCue = true;
            band->defaultCue = cue;
        }
    }

    std::array<float, 5> view = scene.fixedView;
    if (title && title->fixedView(view)) {
        scene.fixedView = view;
        scene.hasFixedView = true;
    }
}

} // namespace qv
