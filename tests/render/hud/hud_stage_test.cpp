#include "render/hud/hud_stage.h"
#include "world/render_settings/renderer_options.h"

#include "core/hud_canvas.h"
#include "core/hud_state.h"
#include "core/title_module.h"

#include <gtest/gtest.h>

#include <optional>

namespace qv {
namespace {

TEST(HudStageTest, RingKeepsTheEightNewestReads)
{
    HudStage stage;
    for (uint64_t frame = 1; frame <= 10; ++frame)
        stage.keep({{uint8_t(frame)}, frame, frame * 2});
    ASSERT_EQ(stage.reads.size(), 8u);
    EXPECT_EQ(stage.reads.front().frame, 10u);
    EXPECT_EQ(stage.reads.back().frame, 3u);
    EXPECT_EQ(stage.reads[1].record, std::vector<uint8_t>{9});
}

TEST(HudStageTest, EmptyFramesCountOnlyUnderADrawableRecreatedHud)
{
    struct Case {
        const char* name;
        LayerMode mode;
        bool able, started, recreated, read;
        bool counted;
    };
    const Case cases[] = {
        {"drawn over", LayerMode::modern, true, true, true, true, true},
        {"the console's HUD", LayerMode::game, true, true, true, true, false},
        {"no overlay", LayerMode::advanced, false, true, true, true, false},
        {"not started", LayerMode::advanced, true, false, true, true, false},
        {"the console's HUD this frame", LayerMode::advanced, true, true, false, true, false},
        {"no read yet", LayerMode::advanced, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.hudMode = c.mode;
        HudStage stage;
        stage.settings = &options;
        stage.overlayAble = c.able;
        stage.overlayStarted = c.started;
        stage.recreated = c.recreated;
        if (c.read)
            stage.keep({});
        stage.noteEmptyFrame({8, 16, 328, 256}, 77);
        EXPECT_EQ(stage.emptyDisplay, (std::array<int32_t, 4>{8, 16, 328, 256})) << c.name;
        EXPECT_EQ(stage.emptyFrame, 77u) << c.name;
        EXPECT_EQ(stage.emptyFrames, c.counted ? 1u : 0u) << c.name;
    }
    HudStage unset;
    unset.overlayAble = unset.overlayStarted = unset.recreated = true;
    EXPECT_FALSE(unset.drawsRecreated()) << "no settings";
}

// Reads of one byte each (the byte names the read), newest first, at the given vsyncs.
void fillReads(HudStage& stage, const std::vector<uint64_t>& vsyncs)
{
    for (size_t i = vsyncs.size(); i-- > 0;)
        stage.keep({{uint8_t(i)}, 100 + i, vsyncs[i]});
}

TEST(HudStageTest, FrameSlotMovesTowardTheNextReadBetweenConsoleFrames)
{
    struct Case {
        const char* name;
        std::vector<uint64_t> vsyncs; // newest first
        uint32_t back;
        bool smooth;
        uint64_t chosen, firstDrawnAt, now;
        std::optional<float> amount; // none: no read moved toward
        uint64_t firstDrawnAfter;
    };
    const Case cases[] = {
        {"one read: nothing newer", {10}, 0, true, 10, 10, 12, std::nullopt, 10},
        {"a gap of 6, half way", {16, 10}, 1, true, 10, 10, 13, 0.5f, 10},
        {"a gap of 1, at once", {11, 10}, 1, true, 10, 10, 11, 1.0f, 10},
        {"a gap of 7 is not smoothed", {17, 10}, 1, true, 10, 10, 13, std::nullopt, 10},
        {"the amount stays at 1", {12, 10}, 1, true, 10, 10, 40, 1.0f, 10},
        {"smoothing off", {12, 10}, 1, false, 10, 10, 11, std::nullopt, 10},
        {"a newly chosen read starts from 0", {12, 10}, 1, true, 4, 2, 30, 0.0f, 30},
        {"reads out of order are not smoothed", {9, 10}, 1, true, 10, 10, 11, std::nullopt, 10},
        {"three back, toward two back", {30, 20, 14, 12}, 3, true, 12, 12, 13, 0.5f, 12},
    };
    RendererOptions options;
    for (const Case& c : cases) {
        options.hudSmooth = c.smooth;
        HudStage stage;
        stage.settings = &options;
        fillReads(stage, c.vsyncs);
        stage.chosenVsync = c.chosen;
        stage.firstDrawnAt = c.firstDrawnAt;
        stage.now = c.now;
        HudDrawAsk ask;
        stage.frameSlot(ask, c.back);
        EXPECT_EQ(ask.record, stage.reads[c.back].record.data()) << c.name;
        EXPECT_EQ(ask.recordSize, 1u) << c.name;
        EXPECT_EQ(ask.back, c.back) << c.name;
        EXPECT_EQ(ask.vsync, c.now) << c.name;
        EXPECT_EQ(stage.chosenVsync, c.vsyncs[c.back]) << c.name;
        EXPECT_EQ(stage.firstDrawnAt, c.firstDrawnAfter) << c.name;
        if (c.amount) {
            EXPECT_EQ(ask.next, stage.reads[c.back - 1].record.data()) << c.name;
            EXPECT_FLOAT_EQ(ask.amount, *c.amount) << c.name;
            EXPECT_EQ(stage.towardVsync, c.vsyncs[c.back - 1]) << c.name;
            EXPECT_FLOAT_EQ(stage.towardAmount, *c.amount) << c.name;
        } else {
            EXPECT_EQ(ask.next, nullptr) << c.name;
            EXPECT_EQ(ask.amount, 0.0f) << c.name;
            EXPECT_EQ(stage.towardVsync, 0u) << c.name;
        }
    }
}

TEST(HudStageTest, FrameSlotOfARecordedReplayMovesTowardTheRecordedTarget)
{
    struct Case {
        const char* name;
        bool smooth;
        uint64_t target;
        float amount;
        int toward; // the read moved toward, -1 none
    };
    const Case cases[] = {
        {"the newest read is the target", true, 30, 0.25f, 0},
        {"a newer read is the target", true, 20, 0.75f, 1},
        {"the chosen read itself is not newer", true, 14, 0.5f, -1},
        {"no amount", true, 30, 0.0f, -1},
        {"smoothing off", false, 30, 0.25f, -1},
    };
    RendererOptions options;
    for (const Case& c : cases) {
        options.hudSmooth = c.smooth;
        HudStage stage;
        stage.settings = &options;
        fillReads(stage, {30, 20, 14});
        stage.recorded = true;
        stage.recordedTarget = c.target;
        stage.recordedAmount = c.amount;
        stage.chosenVsync = 3;
        HudDrawAsk ask;
        stage.frameSlot(ask, 2);
        EXPECT_EQ(stage.chosenVsync, 3u) << c.name << ": a replay leaves the live choice alone";
        if (c.toward >= 0) {
            EXPECT_EQ(ask.next, stage.reads[size_t(c.toward)].record.data()) << c.name;
            EXPECT_EQ(ask.amount, c.amount) << c.name;
            EXPECT_EQ(stage.towardVsync, c.target) << c.name;
        } else {
            EXPECT_EQ(ask.next, nullptr) << c.name;
            EXPECT_EQ(stage.towardVsync, 0u) << c.name;
        }
    }
}

// A title that notes what it was asked and draws one stroke when it has a state.
class NotingTitle : public TitleModule {
public:
    bool hudNumbers(const HudDraw& draw, HudCanvas& canvas) override
    {
        ++draws;
        lastState = draw.state ? int(draw.state[0]) : -1;
        lastNext = draw.previous ? int(draw.previous[0]) : -1;
        lastAmount = draw.t;
        lastWidth = canvas.width();
        lastPixelsPerUnit = canvas.pixelsPerGameUnit();
        if (!draw.state)
            return false;
        canvas.addPath(false, {{0, 0}, {8, 0}}, false, hudStyle(0xFF8000, 1.0f));
        return true;
    }
    int draws = 0;
    int lastState = -2;
    int lastNext = -2;
    float lastAmount = -1.0f;
    float lastWidth = 0.0f;
    float lastPixelsPerUnit = 0.0f;
};

// A stage whose recreated HUD can be drawn this frame, by the title.
void makeDrawable(HudStage& stage, const RendererOptions& options, TitleModule& title)
{
    stage.settings = &options;
    stage.title = &title;
    stage.overlayAble = stage.overlayStarted = stage.recreated = true;
}

CanvasLayout layout480()
{
    CanvasLayout layout;
    layout.consoleHeight = 240;
    layout.topY = 20;
    layout.pictureHeight = 480;
    layout.leftX = 80;
    layout.canvasWidth = 640;
    layout.canvasHeight = 480;
    return layout;
}

TEST(HudStageTest, PrepareDrawsOnlyARecreatedHudWithAReadOrACaption)
{
    struct Case {
        const char* name;
        LayerMode mode;
        bool able, started, recreated, read, caption;
        int titleDraws;
        bool drawn;
    };
    const Case cases[] = {
        {"drawn", LayerMode::modern, true, true, true, true, false, 1, true},
        {"the console's HUD", LayerMode::game, true, true, true, true, false, 0, false},
        {"no overlay", LayerMode::modern, false, true, true, true, false, 0, false},
        {"overlay not started", LayerMode::modern, true, false, true, true, false, 0, false},
        {"not recreated", LayerMode::modern, true, true, false, true, false, 0, false},
        {"no read", LayerMode::modern, true, true, true, false, false, 0, false},
        {"a caption alone is asked for", LayerMode::game, true, true, true, true, true, 1, false},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.hudMode = c.mode;
        NotingTitle title;
        HudStage stage;
        stage.settings = &options;
        stage.title = &title;
        stage.overlayAble = c.able;
        stage.overlayStarted = c.started;
        stage.recreated = c.recreated;
        stage.captionSet = c.caption;
        if (c.read)
            stage.keep({{7}, 1, 1});
        HudShapeList shapes;
        HudMesh mesh;
        mesh.vertices.resize(5);
        HudDrawResult result;
        EXPECT_EQ(stage.prepare(layout480(), 800, shapes, mesh, result, false), c.drawn) << c.name;
        EXPECT_EQ(title.draws, c.titleDraws) << c.name;
        EXPECT_EQ(stage.drawn, c.drawn) << c.name;
        EXPECT_EQ(mesh.vertices.empty(), !c.drawn) << c.name;
        if (c.caption) {
            EXPECT_EQ(title.lastState, -1) << c.name << ": no state with the caption alone";
        }
    }
}

TEST(HudStageTest, PrepareFillsTheMeshAndTheResult)
{
    struct Case {
        const char* name;
        LayerMode mode;
        bool wide, alone, drawAlone;
        float glow;
        int32_t originX;
        float width;
    };
    const Case cases[] = {
        {"modern", LayerMode::modern, false, false, false, 0.0f, 80, 320.0f},
        {"advanced glows", LayerMode::advanced, false, true, false, 1.5f, 80, 320.0f},
        {"wide spans the output", LayerMode::modern, true, false, false, 0.0f, 0, 400.0f},
        {"wide but drawn alone", LayerMode::advanced, true, false, true, 1.5f, 80, 320.0f},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.hudMode = c.mode;
        options.hudSamples = 4;
        options.hudGlow = 1.5f;
        options.hudWide = c.wide;
        options.hudAlone = c.alone;
        NotingTitle title;
        HudStage stage;
        makeDrawable(stage, options, title);
        stage.keep({{7}, 1, 1});
        HudShapeList shapes;
        HudMesh mesh;
        HudDrawResult result;
        ASSERT_TRUE(stage.prepare(layout480(), 800, shapes, mesh, result, c.drawAlone)) << c.name;
        EXPECT_EQ(result.samples, 4u) << c.name;
        EXPECT_EQ(result.glow, c.glow) << c.name;
        EXPECT_EQ(result.alone, c.alone) << c.name;
        // 240 console lines over 480 pixels: two pixels a unit.
        EXPECT_EQ(title.lastWidth, c.width) << c.name;
        EXPECT_EQ(title.lastPixelsPerUnit, 2.0f) << c.name;
        EXPECT_EQ(shapes.canvasWidth, c.width) << c.name;
        EXPECT_EQ(shapes.canvasHeight, 240.0f) << c.name;
        EXPECT_EQ(mesh.canvasX0, c.originX) << c.name;
        EXPECT_EQ(mesh.canvasY0, 20) << c.name;
        ASSERT_FALSE(mesh.vertices.empty()) << c.name;
        EXPECT_EQ(stage.drawsMade, 1u) << c.name;
        EXPECT_EQ(stage.shapeCount, 1u) << c.name;
        EXPECT_EQ(stage.drawCalls, 1u) << c.name;
    }
}

TEST(HudStageTest, APresentThatTookTheConsolesHudOutAndDrewNoneIsBare)
{
    struct Case {
        const char* name;
        uint32_t consoleHeight;
        int32_t pictureHeight, canvasHeight;
        bool titleDraws;
        uint32_t leftOut;
        uint64_t bare;
    };
    const Case cases[] = {
        {"no console lines", 0, 480, 480, true, 3, 1},
        {"no picture", 240, 0, 480, true, 3, 1},
        {"no canvas", 240, 480, 0, true, 3, 1},
        {"the title drew nothing", 240, 480, 480, false, 3, 1},
        {"nothing was left out", 240, 480, 0, true, 0, 0},
        {"drawn", 240, 480, 480, true, 3, 0},
    };
    for (const Case& c : cases) {
        RendererOptions options;
        options.hudMode = LayerMode::modern;
        NotingTitle title;
        HudStage stage;
        makeDrawable(stage, options, title);
        stage.primitivesLeftOut = c.leftOut;
        if (c.titleDraws)
            stage.keep({{7}, 1, 1});
        else
            stage.captionSet = true; // asked with no state: the title draws nothing
        CanvasLayout layout = layout480();
        layout.consoleHeight = c.consoleHeight;
        layout.pictureHeight = c.pictureHeight;
        layout.canvasHeight = c.canvasHeight;
        HudShapeList shapes;
        HudMesh mesh;
        HudDrawResult result;
        stage.prepare(layout, 800, shapes, mesh, result, false);
        EXPECT_EQ(stage.presentsLeftBare, c.bare) << c.name;
    }
}

TEST(HudStageTest, TheReadDrawnIsTheDisplayedPicturesOrTheLagsOrTheRecordedOne)
{
    struct Case {
        const char* name;
        uint64_t displayed;
        uint32_t lag;
        bool recorded;
        uint64_t target;
        int state; // the read drawn, by its byte
        bool matched;
    };
    // Reads 0 (newest, frame 100, vsync 40) to 3 (frame 103, vsync 10).
    const Case cases[] = {
        {"the displayed picture's console frame", 7, 0, false, 0, 2, true},
        {"a copy of a picture shows the frame its source shows", 11, 0, false, 0, 2, true},
        {"a picture the table does not hold", 9, 1, false, 0, 1, false},
        {"no picture: the lag", 0, 2, false, 0, 2, false},
        {"a lag past the oldest read", 0, 9, false, 0, 3, false},
        {"a recorded target", 0, 0, true, 25, 2, true},
        {"a recorded target older than every read", 0, 0, true, 5, 3, false},
    };
    RendererOptions options;
    options.hudMode = LayerMode::modern;
    options.hudSmooth = false;
    for (const Case& c : cases) {
        NotingTitle title;
        HudStage stage;
        makeDrawable(stage, options, title);
        fillReads(stage, {40, 30, 20, 10});
        stage.notePictureFrame(7, 101);
        stage.notePictureFrame(7, 102); // the newest pair of a picture counts
        stage.notePictureFrame(8, 100);
        stage.notePictureCopy(7, 11);
        stage.notePictureCopy(10, 12); // a source the table does not hold notes nothing
        ASSERT_EQ(stage.pictureFrames.size(), 4u);
        stage.displayedPicture = c.displayed;
        stage.lag = c.lag;
        stage.recorded = c.recorded;
        stage.recordedTarget = c.target;
        HudShapeList shapes;
        ASSERT_TRUE(stage.drawTitle(320.0f, 240.0f, 2.0f, shapes, true, false)) << c.name;
        EXPECT_EQ(title.lastState, c.state) << c.name;
        EXPECT_EQ(stage.readsBackUsed, uint32_t(c.state)) << c.name;
        EXPECT_EQ(stage.matched, c.matched) << c.name;
    }
}

TEST(HudStageTest, DrawTitleHandsTheTitleTheReadToMoveToward)
{
    RendererOptions options;
    options.hudMode = LayerMode::advanced;
    NotingTitle title;
    HudStage stage;
    stage.settings = &options;
    stage.title = &title;
    fillReads(stage, {13, 10});
    stage.lag = 1;
    stage.chosenVsync = 10;
    stage.firstDrawnAt = 10;
    stage.now = 12;
    HudShapeList shapes;
    shapes.points.resize(4);
    ASSERT_TRUE(stage.drawTitle(320.0f, 240.0f, 0.0f, shapes, true, false));
    EXPECT_EQ(title.lastState, 1);
    EXPECT_EQ(title.lastNext, 0);
    EXPECT_FLOAT_EQ(title.lastAmount, 2.0f / 3.0f);
    EXPECT_EQ(title.lastPixelsPerUnit, 1.0f) << "a scale not above 0 counts as 1";
    EXPECT_EQ(shapes.points.size(), 2u);

    HudStage untitled;
    untitled.settings = &options;
    fillReads(untitled, {13});
    EXPECT_FALSE(untitled.drawTitle(320.0f, 240.0f, 1.0f, shapes, true, false));
    EXPECT_TRUE(shapes.shapes.empty());
}

} // namespace
} // namespace qv
