#include "render/frame/fog_bands.h"

#include "render/frame/scene_resolve.h"

namespace qv {

namespace {

void takeInto(FogBand& band, const SceneResolve& scene, const StageFrame& stage, bool takesBand)
{
    band.options = scene.options;
    band.canComposite = scene.caps.fogComposite != 0;
    if (takesBand)
        band.takeTitleBand(stage);
    else
        band.titleBand = false;
    band.takeStageFrame(stage);
}

} // namespace

void updateFromDepthCue(SceneResolve& scene)
{
    scene.skyMarks = {};
    scene.washed = false;
    scene.washMissed = false;
    takeInto(scene.fog, scene, scene.stage, scene.takesStageBand);
    // The folder's record gives its own band, or none.
    const StageFrame* folder = scene.folderLookup.stage.get();
    scene.folderBand = scene.folderGround && folder;
    if (scene.folderBand) {
        takeInto(scene.folderFog, scene, *folder, true);
        // The folder's record gives its own cue, else the title's default one, else none.
        if (!folder->hasRamp)
            scene.folderFog.takeDefaultCue();
    }
}

} // namespace qv
