// The stage lines of a frame built from the console's: its own cameras and the models it
// placed, in place of the stage record's, which a game frame leaves empty; any other frame
// keeps its record's cameras and lists the models placed.
#include "render/reports/console_frame_report.h"

#include "render/capture/pass_camera.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/scene_resolve.h"
#include "render/model_pass/model_frame_views.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qv {
namespace {

TEST(ConsoleFrameReportTest, AGameFrameNamesItsOwnCamerasAndPlacedModels)
{
    SceneResolve scene;
    scene.stage.source = StageSource::gameFrame;
    scene.stage.frame = 71;
    // A frame that drew nothing has no camera, and says why.
    scene.world.cameraText = "this frame drew nothing, so it has no camera";
    std::string text = consoleFrameReport(scene);
    EXPECT_NE(text.find("\n  cameras: 0 - this frame drew nothing, so it has no camera\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  models: none - nothing placed a model in this world\n"), std::string::npos) << text;

    PassCamera camera;
    camera.valid = true;
    camera.rotation[0] = camera.rotation[4] = camera.rotation[8] = 1.0f;
    camera.hasPosition = true;
    camera.position[0] = 700.0f;
    camera.position[1] = -40.0f;
    camera.position[2] = -250.0f;
    scene.world.cameras = {PassCamera{}, camera};
    scene.world.captureDepth = 2;
    scene.world.cameraText.clear();
    ModelAssetView asset;
    asset.name = "car";
    scene.objectModels = std::make_unique<SceneModels>();
    FramePlacedModel car;
    car.view.asset = &asset;
    car.view.position = {700.0, 0.0, 12.5};
    car.view.scale = 2.0f;
    FramePlacedModel nameless;
    nameless.view.fadeLevel = 1;
    scene.objectModels->placed = {car, nameless};
    text = consoleFrameReport(scene);
    EXPECT_NE(text.find("\n  cameras: 2 at capture depth 2, the first with a position at 700.0,-40.0,-250.0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find("\n  model: car at 700.0,0.0,12.5, 2.000 units a metre, level 0\n"
                  "  model: (no asset) at 0.0,0.0,0.0, 1.000 units a metre, level 0 fading to 1 - no asset, so nothing "
                  "is drawn\n"),
        std::string::npos)
        << text;

    // A stage folder's record keeps its own cameras, and lists the models the scene placed.
    scene.stage.source = StageSource::stageFolder;
    text = consoleFrameReport(scene);
    EXPECT_NE(text.find("\n  cameras: 0 - nothing can be drawn from this frame\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n  model: car at 700.0,0.0,12.5, 2.000 units a metre, level 0\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("nothing placed a model"), std::string::npos) << text;
}

} // namespace
} // namespace qv
