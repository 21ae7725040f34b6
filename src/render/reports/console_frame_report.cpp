#include "render/reports/console_frame_report.h"

#include "render/capture/pass_camera.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/scene_resolve.h"
#include "render/reports/frame_report.h"
#include "world/stage/stage_frame.h"

#include <algorithm>

namespace qv {

std::string consoleFrameReport(const SceneResolve& scene)
{
    // A frame built from the console's has the cameras the frame builder found; any frame
    // has the models the scene placed.
    StageFrame stage = scene.stage;
    if (stage.source == StageSource::gameFrame) {
        stage.cameras.clear();
        for (const PassCamera& pass : scene.world.cameras)
            stage.cameras.push_back(frameCameraOf(pass));
        stage.captureDepth = scene.world.captureDepth;
        if (stage.cameras.empty() && !scene.world.cameraText.empty())
            stage.missing(StagePart::cameras) = scene.world.cameraText.c_str();
    }
    std::vector<ReportedModel> models;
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
    return frameReport(stage, models);
}

} // namespace qv
