#include "render/frame/frame_passes.h"
#include "render/frame/scene_resolve.h"
#include "world/render_settings/renderer_options.h"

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

// A stage folder's frame with a dome sky, two HUD quads and two flat quads, and two insets
// (the second over a backing, with points), on a backend that draws insets.
struct ExtrasScene {
    ExtrasScene()
    {
        options.skyMode = SkyMode::modern;
        options.sunMode = SunMode::modern;
        scene.options = &options;
        scene.atmosphere.options = &options;
        scene.caps.insets = 1;
        scene.stage.source = StageSource::stageFolder;
        scene.stage.hasSky = true;
        scene.stage.sky.shape = SkyRecord::Shape::dome;
        scene.stage.sky.domeCorners.resize(3);
        scene.stage.sky.domeFade = 0.5f;
        scene.stage.sky.zenith[0] = 200;
        scene.stage.sky.zenith[1] = 100;
        scene.stage.sky.zenith[2] = 100;
        scene.skyFillColour = 0xFF102030u;
        scene.skyArea.valid = true;
        scene.skyArea.rect[2] = 319;
        scene.skyArea.rect[3] = 239;
        scene.skyArea.offset[1] = 8;
        scene.titleWorld = true;
        scene.worldFirstDraw = 5;
        scene.worldLastDraw = 40;
        FrameRecord& record = scene.frameRecord;
        record.quadIndex = {-1, 1, 0, 5};
        record.quads.resize(2);
        record.quads[0].texturePage = 1 << 5; // add
        record.quads[1].flat = 1;
        record.quads[1].texturePage = 3 << 5; // add a quarter
        record.flatQuads.resize(2);
        record.flatQuads[1].texturePage = 2 << 5; // subtract
        record.flatQuadsCheckMask = true;
        record.points.resize(3);
        scene.stage.insets.resize(2);
        scene.stage.insets[1].backing = true;
        scene.stage.insets[1].flags[0] = 0x11;
        scene.stage.insets[1].flags[1] = 0x22;
        scene.stage.insets[1].flags[2] = 0x33;
        record.insetPoints.resize(2);
        record.insetPoints[1].resize(6);
    }
    RendererOptions options;
    SceneResolve scene;
};

TEST(FrameExtrasTest, TheHudQuadsPointsAndInsetsFollowTheSkyFill)
{
    ExtrasScene s;
    std::vector<ExtraRecord> extras;
    s.scene.frameExtras(false, true, extras);
    struct Want {
        uint8_t kind;
        uint32_t index;
        uint8_t cmdKind, blend, maskCheck;
        uint32_t sequence, colour;
        float skyCode;
    };
    const uint32_t dimmed = 0xFF323264u;
    const std::vector<Want> want = {
        {0, 0, DrawCmd::quad, 0, 0, 5, dimmed, 0},      {5, 0, DrawCmd::quad, 0, 0, 5, dimmed, 8},
        {3, 1, DrawCmd::rectangle, 4, 0, 5, 0, 0},      {3, 2, DrawCmd::quad, 2, 0, 5, 0, 0},
        {4, 0, DrawCmd::quad, 1, 1, 40, 0, 0},          {4, 1, DrawCmd::quad, 3, 1, 40, 0, 0},
        {6, 0, DrawCmd::quad, 0, 0, 5, 0, 0},           {8, 0, DrawCmd::quad, 0, 0, 5, dimmed, 0},
        {10, 0, DrawCmd::quad, 0, 0, 5, 0, 0},          {6, 1, DrawCmd::quad, 0, 0, 5, 0, 0},
        {7, 1, DrawCmd::quad, 0, 0, 5, 0xFF332211u, 0}, {8, 1, DrawCmd::quad, 0, 0, 5, dimmed, 0},
        {9, 1, DrawCmd::quad, 0, 0, 5, 0, 8},           {10, 1, DrawCmd::quad, 0, 0, 5, 0, 0},
    };
    ASSERT_EQ(extras.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const ExtraRecord& e = extras[i];
        EXPECT_EQ(e.kind, want[i].kind);
        EXPECT_EQ(e.index, want[i].index);
        EXPECT_EQ(e.cmd.kind, want[i].cmdKind);
        EXPECT_EQ(e.cmd.blend, want[i].blend);
        EXPECT_EQ(e.cmd.maskCheck, want[i].maskCheck);
        EXPECT_EQ(e.cmd.sequence, want[i].sequence);
        EXPECT_EQ(e.colour, want[i].colour);
        EXPECT_EQ(e.skyCode, want[i].skyCode);
        EXPECT_EQ(e.hasSkyCode, 0);
        EXPECT_EQ(e.rect[1], 8);
        EXPECT_EQ(e.rect[3], 247);
        EXPECT_EQ(e.cmd.areaY2, 247);
    }
}

TEST(FrameExtrasTest, TheSunGroupsBatchAndTheQuadsWaitOnTheSunMode)
{
    struct Case {
        const char* what;
        SunMode mode;
        bool sunPlaced, visible, batchOn, insets;
        std::vector<uint8_t> kinds;
    };
    for (const Case& c : std::vector<Case>{
             {"the advanced sun", SunMode::advanced, false, true, true, false, {0, 5, 1}},
             {"its batch switched off", SunMode::advanced, false, true, false, false, {0, 5}},
             {"no sun this frame", SunMode::advanced, false, false, true, false, {0, 5}},
             {"a sun batch placed", SunMode::advanced, true, true, true, false, {0, 5}},
             {"the game's sun", SunMode::game, false, true, true, false, {0, 5}},
             {"modern quads with a sun batch placed", SunMode::modern, true, true, true, false, {0, 5}},
             {"modern quads", SunMode::modern, false, false, false, false, {0, 5, 3, 3, 4, 4}},
         }) {
        SCOPED_TRACE(c.what);
        ExtrasScene s;
        s.options.sunMode = c.mode;
        s.scene.caps.insets = c.insets;
        s.scene.sun.visible = c.visible;
        s.scene.sun.batchOn = c.batchOn;
        s.scene.sun.batchBlend = 2;
        std::vector<ExtraRecord> extras;
        s.scene.frameExtras(c.sunPlaced, true, extras);
        std::vector<uint8_t> kinds;
        for (const ExtraRecord& e : extras)
            kinds.push_back(e.kind);
        EXPECT_EQ(kinds, c.kinds);
        if (kinds.size() == 3 && kinds[2] == 1) {
            EXPECT_EQ(extras[2].cmd.blend, 2);
            EXPECT_EQ(extras[2].cmd.kind, DrawCmd::quad);
        }
    }
}

TEST(FrameExtrasTest, QuadRecordsAndInsetPointsAreNamedOnlyWithinTheirLists)
{
    ExtrasScene s;
    const SceneResolve& scene = s.scene;
    EXPECT_EQ(scene.quadRecord(0), nullptr); // a negative entry
    EXPECT_EQ(scene.quadRecord(1), &scene.frameRecord.quads[1]);
    EXPECT_EQ(scene.quadRecord(2), &scene.frameRecord.quads[0]);
    EXPECT_EQ(scene.quadRecord(3), nullptr); // an entry past the records
    EXPECT_EQ(scene.quadRecord(4), nullptr); // past the list
    EXPECT_TRUE(scene.insetPoints(0).empty());
    EXPECT_EQ(scene.insetPoints(1).size(), 6u);
    s.scene.frameRecord.insetPoints.resize(3, std::vector<ScreenPoint>(3));
    EXPECT_TRUE(scene.insetPoints(2).empty()); // past the stage's insets
    EXPECT_TRUE(scene.insetPoints(99).empty());

    s.scene.resetFrameRecord();
    EXPECT_TRUE(scene.frameRecord.quadIndex.empty() && scene.frameRecord.quads.empty() &&
                scene.frameRecord.flatQuads.empty() && scene.frameRecord.points.empty() &&
                scene.frameRecord.insetPoints.empty());
    EXPECT_FALSE(scene.frameRecord.flatQuadsCheckMask);
    ExtrasScene next;
    next.scene.beginFrame();
    EXPECT_TRUE(next.scene.frameRecord.quads.empty());
    EXPECT_EQ(next.scene.quadRecord(1), nullptr);
}

} // namespace
} // namespace qv
