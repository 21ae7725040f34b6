#include "render/d3d12/model/d3d12_model_view.h"

#include "render/d3d12/model/d3d12_model_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::test {
namespace {

TEST(D3D12ModelViewTest, TheCurrentViewFollowsTheFirstRuleThatHolds)
{
    using P = ModelViewPicture;
    struct Case {
        ModelViewChoice choice;
        P picture;
    };
    const Case cases[] = {
        {{true, true, false, 1, 4}, P::UpscaledSingle}, {{true, false, true, 4, 1}, P::UpscaledMulti},
        {{true, false, false, 4, 4}, P::SceneMulti}, // render scale alone is not the upscaled world
        {{false, true, true, 1, 4}, P::PerViewMulti},   {{false, true, true, 1, 1}, P::PerViewRecord},
        {{false, true, false, 1, 2}, P::AdvancedMulti}, {{false, true, false, 1, 1}, P::AdvancedRecord},
        {{false, false, false, 1, 1}, P::Scene},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(currentView(cases[i].choice), cases[i].picture) << i;
}

TEST(D3D12ModelViewTest, TheViewBlockTakesTheJitterOffTheOrigin)
{
    DisplayMap map;
    map.originX = 10;
    map.originY = 20;
    map.width = 320;
    map.height = 240;
    map.scaleX = 2;
    map.scaleY = 4;
    map.spanLeft = 1;
    map.spanRight = 2;
    map.offsetX = 3;
    map.offsetY = 5;
    const ModelViewBlock plain = {320, 240, 4, 2, 10, 20, 1, 2, 3, 5, 0, 0};
    EXPECT_EQ(viewportFor(map, false, 0.5f, 0.5f), plain);
    EXPECT_EQ(viewportFor(map, true, 0, 0), plain);
    const ModelViewBlock jittered = {320, 240, 4, 2, 9.75f, 19.875f, 1, 2, 3, 5, 0, 0};
    EXPECT_EQ(viewportFor(map, true, 0.5f, 0.5f), jittered);
}

TEST(D3D12ModelViewTest, ThePathTracerSeesWhatTheTargetShows)
{
    DisplayMap map;
    map.width = 320;
    map.height = 240;
    map.scaleX = 2;
    map.scaleY = 2;
    map.targetWidth = 640;
    map.targetHeight = 480;
    EXPECT_TRUE(map.exact());
    const DisplayMap same = viewDisplayMap(map, true);
    EXPECT_EQ(same.width, 320);
    EXPECT_EQ(map.viewport(), (DisplayMap::Viewport{0, 0, 640, 480}));

    map.offsetX = 20; // shifted: not exact
    EXPECT_EQ(map.viewport(), (DisplayMap::Viewport{-20, 0, 640, 480}));
    const DisplayMap untouched = viewDisplayMap(map, false);
    EXPECT_EQ(untouched.offsetX, 20);
    const DisplayMap shown = viewDisplayMap(map, true);
    EXPECT_EQ(shown.offsetX, 0);
    EXPECT_EQ(shown.originX, map.sourceLeft());
    EXPECT_EQ(shown.width, map.sourceWidth());
    EXPECT_EQ(shown.scaleX, 2);
    EXPECT_EQ(shown.targetWidth, 640u);
}

TEST(D3D12ModelViewTest, RefusalsSayWhyAndWhereTheCameraCameFrom)
{
    EXPECT_EQ(modelFrameRefusal(true, true, 1.5f, "the title's camera"), "");
    EXPECT_EQ(modelFrameRefusal(false, true, 1.5f, "the title's camera"),
              "not drawn: modern.depth is off: a model is drawn into the scene's depth");
    EXPECT_EQ(modelFrameRefusal(false, false, 0.0f, "no camera found"),
              "not drawn: modern.depth is off: a model is drawn into the scene's depth (no camera found)");
    EXPECT_EQ(modelFrameRefusal(true, true, 0.0f, "the title's camera"),
              "not drawn: the frame's depth has no camera to project a model by");
    EXPECT_EQ(modelFrameRefusal(true, false, 2.0f, "no camera found"),
              "not drawn: the frame's depth has no camera to project a model by (no camera found)");
}

TEST(D3D12ModelViewTest, TheLampTakenAwayAndTheSettingsHandedOn)
{
    const std::array<double, 3> eye = {0, 0, 0};
    const std::vector<std::array<double, 3>> lamps = {{5, 0, 0}, {3, 0, 0}, {0, -3, 0}};
    EXPECT_EQ(lampToRemove(-2, lamps, eye), 1); // two at 3: the first of them
    EXPECT_EQ(lampToRemove(-1, lamps, eye), -1);
    EXPECT_EQ(lampToRemove(2, lamps, eye), 2);
    EXPECT_EQ(lampToRemove(3, lamps, eye), -1); // past the list
    EXPECT_EQ(lampToRemove(-7, lamps, eye), 0);
    EXPECT_EQ(lampToRemove(-2, {}, eye), -1);
    EXPECT_EQ(pathLampsSetting(5), 0);
    EXPECT_EQ(pathLampsSetting(4), 4);
    EXPECT_EQ(rtxdiBiasSetting(7), 3);
    EXPECT_EQ(rtxdiBiasSetting(2), 2);
}

TEST(D3D12ModelViewTest, OnlyBothWorldFlagsLightTheFrameBySkyAndSun)
{
    const std::array<bool, 2> cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const std::array<bool, 2>& flags : cases) {
        D3D12ModelFrame frame;
        frame.worldFlags = flags;
        const bool both = flags[0] && flags[1];
        EXPECT_EQ(litBySkyAndSun(frame), both) << flags[0] << flags[1];
        EXPECT_EQ(viewShowKind(frame), both ? 1 : 2) << flags[0] << flags[1];
    }
}

} // namespace
} // namespace qv::test
