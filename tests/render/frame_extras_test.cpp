#include "render/frame_passes.h"
#include "render/options/renderer_options.h"
#include "render/scene_resolve.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FrameExtrasTest, DimColourFadesEachChannelAndHoldsItInRange)
{
    struct Case {
        float fade;
        uint8_t colour[3];
        uint32_t packed;
    };
    for (const Case& c : std::vector<Case>{{0.0f, {10, 20, 30}, 0xFF1E140Au},
                                           {0.5f, {255, 3, 0}, 0xFF000280u},
                                           {1.0f, {255, 255, 255}, 0xFF000000u},
                                           {-1.0f, {200, 100, 1}, 0xFF02C8FFu},
                                           {2.0f, {200, 100, 1}, 0xFF000000u}}) {
        SkyRecord sky;
        sky.domeFade = c.fade;
        EXPECT_EQ(SceneResolve::dimColour(sky, c.colour), c.packed) << "fade " << c.fade;
    }
}

// A stage folder's frame with a sky record over a valid sky area; each case changes one
// thing and expects the sky fill's colour and sky code.
TEST(FrameExtrasTest, TheSkyFillFollowsHowTheSkyRecordIsShown)
{
    struct Case {
        const char* what;
        SkyMode mode;
        SkyRecord::Shape shape;
        size_t corners;
        bool engineSky, fitted, gameFrame, maskBoth;
        uint8_t hasCode;
        float code;
        uint32_t colour;
        uint8_t maskSet;
    };
    const uint32_t fill = 0xFF102030u, dimmed = 0xFF323264u; // zenith (200, 100, 100) at half
    for (const Case& c : std::vector<Case>{
             {"a dome", SkyMode::modern, SkyRecord::Shape::dome, 3, false, false, false, false, 0, 0, dimmed, 0},
             {"a dome of two corners", SkyMode::modern, SkyRecord::Shape::dome, 2, false, false, false, false, 0, 0,
              fill, 0},
             {"a dome in the game's sky", SkyMode::game, SkyRecord::Shape::dome, 3, false, false, false, false, 0, 0,
              fill, 0},
             {"a dome described by a game frame", SkyMode::modern, SkyRecord::Shape::dome, 3, false, false, true, false,
              0, 0, fill, 0},
             {"layers fitted to a camera", SkyMode::modern, SkyRecord::Shape::layers, 0, true, true, false, false, 1,
              11, fill, 0},
             {"layers not fitted", SkyMode::modern, SkyRecord::Shape::layers, 0, true, false, false, false, 0, 0, fill,
              0},
             {"layers the backend cannot draw", SkyMode::modern, SkyRecord::Shape::layers, 0, false, true, false, false,
              0, 0, fill, 0},
             {"both mask switches", SkyMode::modern, SkyRecord::Shape::layers, 0, false, false, false, true, 0, 0, fill,
              1},
         }) {
        SCOPED_TRACE(c.what);
        RendererOptions options;
        options.skyMode = c.mode;
        SceneResolve scene;
        scene.options = &options;
        scene.atmosphere.options = &options;
        scene.stage.source = c.gameFrame ? StageSource::gameFrame : StageSource::stageFolder;
        scene.stage.hasSky = true;
        scene.stage.sky.shape = c.shape;
        scene.stage.sky.domeCorners.resize(c.corners);
        scene.stage.sky.domeFade = 0.5f;
        scene.stage.sky.zenith[0] = 200;
        scene.stage.sky.zenith[1] = 100;
        scene.stage.sky.zenith[2] = 100;
        scene.stage.skyMaskStated = true;
        scene.stage.skyMaskRaised = c.maskBoth;
        scene.caps.engineSky = c.engineSky ? 1 : 0;
        scene.skyFit.valid = c.fitted;
        scene.skyFillColour = fill;
        scene.skyArea.valid = true;
        scene.skyArea.rect[2] = 319;
        scene.skyArea.rect[3] = 239;
        scene.worldViewWithoutFolder = true;
        EXPECT_EQ(scene.skyDomeShown(), c.colour == dimmed);
        EXPECT_EQ(scene.skyLayersShown(), c.engineSky && c.shape == SkyRecord::Shape::layers);
        if (c.gameFrame)
            continue; // whether a game frame gets a fill at all is the world's question
        std::vector<ExtraRecord> extras;
        scene.frameExtras(true, true, extras);
        ASSERT_FALSE(extras.empty());
        EXPECT_EQ(extras[0].kind, 0);
        EXPECT_EQ(extras[0].hasSkyCode, c.hasCode);
        EXPECT_EQ(extras[0].skyCode, c.code);
        EXPECT_EQ(extras[0].colour, c.colour);
        EXPECT_EQ(extras[0].cmd.maskSet, c.maskSet);
    }
}

} // namespace
} // namespace qv
