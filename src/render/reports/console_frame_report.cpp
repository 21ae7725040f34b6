#include "render/reports/console_frame_report.h"

#include "render/frame/frame_cameras.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/scene_resolve.h"
#include "render/reports/frame_report.h"
#include "world/stage/stage_frame.h"

namespace qv {

void reportedStage(const SceneResolve& scene, StageFrame& stage, std::vector<ReportedModel>& models)
{
    // A frame built from the console's has the cameras the frame builder found; any frame
    // has the models the scene placed.
    stage = scene.stage;
    if (stage.source == StageSource::gameFrame) {
        frameCamerasOf(scene.world.cameras, stage.cameras);
        stage.captureDepth = scene.world.captureDepth;
        if (stage.cameras.empty() && !scene.world.cameraText.empty())
            stage.missing(StagePart::cameras) = scene.world.cameraText.c_str();
    }
    models.clear();
    if (scene.objectModels)
        for (const FramePlacedModel& placed : scene.objectModels->placed) {
            const PlacedModelView& view = placed.view;
            ReportedModel model;
            model.name = !view.name.empty() ? view.name : view.asset ? view.asset->name : std::string();
            model.position = view.position;
            model.scale = view.scale;
            model.level = view.level;
            model.fadeLevel = view.fadeLevel;
            model.hasAsset = view.asset != nullptr;
            models.push_back(model);
        }
}

std::string consoleFrameReport(const SceneResolve& scene)
{
    StageFrame stage;
    std::vector<ReportedModel> models;
    reportedStage(scene, stage, models);
    return frameReport(stage, models);
}

} // namespace qv
