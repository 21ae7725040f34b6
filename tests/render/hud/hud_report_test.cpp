// The HUD topic of the renderer reports.
#include "console/draw_cmd.h"
#include "core/hud_view.h"
#include "core/title_memory.h"
#include "core/title_module.h"
#include "render/hud/hud_stage.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A title that names what it was handed to describe.
class DescribingTitle : public TitleModule {
public:
    bool hasCaptionWords(uint64_t key) const override { return key == 0xABC; }
    std::string describeHudView(const HudView& view) const override
    {
        if (view.caption)
            return "  [caption " + std::to_string(view.captionKey) + " band " + std::to_string(view.band[2]) +
                   " data " + std::to_string(view.captionData[7]) + "]\n";
        std::string text = std::string("  [") + view.modeName + (view.enginePictures ? " pictures" : "") + " now " +
                           std::to_string(view.now) + " old " + std::to_string(view.readsOld) + " read " +
                           std::to_string(view.record ? view.record[0] : 0);
        if (view.next)
            text += " toward " + std::to_string(view.next[0]) + " by " + std::to_string(view.fraction);
        return text + "]\n";
    }
};

HudStage reportingStage(const RendererOptions& options, const TitleModule* title)
{
    HudStage stage;
    stage.settings = &options;
    stage.title = const_cast<TitleModule*>(title);
    stage.now = 1000;
    stage.reportState.bands = {{0, 200, 320, 40, 0xABC}, {0, 0, 320, 16, 0x77}, {0, 16, 320, 16, 0}};
    stage.recreated = true;
    stage.readDisplay = {0, 240, 320, 480};
    stage.reason = "nothing read yet";
    stage.displayedPicture = 9;
    // Newest first: reads of frames 30, 29 and 28 with their first bytes 3, 2 and 1.
    stage.reads = {{{3}, 30, 998}, {{2}, 29, 996}, {{1}, 28, 994}};
    return stage;
}

TEST(HudReportTest, TheConsolesHudReadsNoState)
{
    RendererOptions options;
    const DescribingTitle title;
    HudStage stage = reportingStage(options, &title);
    EXPECT_EQ(stage.report(), "hud: console; no state is read\n");
    stage.settings = nullptr;
    EXPECT_EQ(stage.report(), "hud: console; no state is read\n");
}

TEST(HudReportTest, TheStateTheCaptionsAndTheTitlesWords)
{
    RendererOptions options;
    options.hudMode = LayerMode::advanced;
    const DescribingTitle title;
    HudStage stage = reportingStage(options, &title);
    stage.readsBackUsed = 1;
    stage.matched = true;
    stage.towardVsync = 998;
    stage.towardAmount = 0.5f;
    stage.reportState.shown = {0, 200, 320, 40, 0xABC};
    stage.reportState.shownData[7] = 42;
    const std::string captions = "caption band 0,200 (320x40): key 0000000000000ABC, words for it\n"
                                 "caption band 0,0 (320x16): key 0000000000000077, no words for it\n"
                                 "caption band 0,16 (320x16): 0000000000000000 (no ink)\n"
                                 "caption 0000000000000ABC in the band at 0,200 (320x40) of the picture on display\n"
                                 "  [caption 2748 band 320 data 42]\n";
    EXPECT_EQ(stage.report(), "hud state read at vsync 996 (now 1000), 1 read(s) old, of frame 29 (on display: 0,240, "
                              "frame 9); drawn 0.50 of the way to the read at vsync 998\n"
                              "  [advanced pictures now 1000 old 1 read 2 toward 3 by 0.500000]\n" +
                                  captions);

    // Older than the reads kept: the oldest is described; no next read, smoothing on.
    options.hudMode = LayerMode::modern;
    options.hudPicturesEnhanced = false;
    stage.readsBackUsed = 7;
    stage.matched = false;
    stage.towardVsync = 0;
    stage.recorded = true;
    stage.reportState.shown = {};
    const std::string text = stage.report();
    EXPECT_EQ(text.substr(0, text.find("caption band")),
              "hud state recorded at vsync 994 (now 1000), 7 read(s) old, of frame 28 (on display: 0,240, frame 9); no "
              "read is the displayed frame's, drawn by the lag; no read after it to move toward\n"
              "  [modern now 1000 old 7 read 1]\n");

    // Smoothing off: nothing after the lag clause.
    options.hudSmooth = false;
    const std::string still = stage.report();
    EXPECT_EQ(still.substr(0, still.find('\n')), "hud state recorded at vsync 994 (now 1000), 7 read(s) old, of frame "
                                                 "28 (on display: 0,240, frame 9); no read is the displayed frame's, "
                                                 "drawn by the lag");
}

TEST(HudReportTest, WithoutATitleTheNoStateFormAndTheCaptions)
{
    RendererOptions options;
    options.hudMode = LayerMode::modern;
    HudStage stage = reportingStage(options, nullptr);
    stage.reportState.shown = {0, 200, 320, 40, 0xABC};
    EXPECT_EQ(stage.report(), "hud: no state (nothing read yet)\n"
                              "caption band 0,200 (320x40): key 0000000000000ABC, no words for it\n"
                              "caption band 0,0 (320x16): key 0000000000000077, no words for it\n"
                              "caption band 0,16 (320x16): 0000000000000000 (no ink)\n");
}

// The reason the report gives is the one the frame's read of the title's HUD gave.
TEST(HudReportTest, NoStateSaysWhyTheFramesReadFoundNone)
{
    RendererOptions options;
    options.hudMode = LayerMode::modern;
    const DescribingTitle title;
    struct Case {
        const TitleModule* title;
        bool overlay;
        const char* text;
    };
    for (const Case& c : {Case{nullptr, true, "hud: no state (no title module)\n"},
                          Case{&title, false, "hud: no state (this backend has no overlay pass)\n"},
                          Case{&title, true, "hud: no state (the title reads no HUD)\n"}}) {
        HudStage stage;
        stage.settings = &options;
        stage.title = const_cast<TitleModule*>(c.title);
        stage.overlayAble = c.overlay;
        stage.overlayStarted = c.overlay;
        const TitleMemory memory{};
        stage.readTitleHud(&memory, {}, 1, {0, 0, 320, 240}, nullptr, false);
        EXPECT_EQ(stage.report(), c.text);
    }
}

// A title that keeps one caption band's key in a RAM word: a band with no ink while it is 0.
class CaptioningTitle : public DescribingTitle {
public:
    std::vector<CaptionBand> captionBands(const TitleMemory& memory) const override
    {
        return {{8, 200, 304, 32, readTitleWord(memory, 0x1000)}};
    }
};

TEST(HudReportTest, TheTitlesCaptionBandsAreReadWithItsHudFromItsMemory)
{
    RendererOptions options;
    options.hudMode = LayerMode::advanced;
    const CaptioningTitle title;
    HudStage stage;
    stage.settings = &options;
    stage.title = const_cast<CaptioningTitle*>(&title);
    std::vector<uint8_t> ram(0x200000, 0);
    const TitleMemory memory{ram.data(), nullptr};
    const std::vector<DrawCmd> draws;
    const auto read = [&](const TitleMemory* from) {
        stage.readTitleHud(from, draws, 1, {0, 0, 320, 240}, nullptr, false);
        const std::string report = stage.report();
        return report.substr(report.find('\n') + 1);
    };
    EXPECT_EQ(read(&memory), "caption band 8,200 (304x32): 0000000000000000 (no ink)\n");
    ram[0x1000] = 0xBC;
    ram[0x1001] = 0x0A;
    EXPECT_EQ(read(&memory), "caption band 8,200 (304x32): key 0000000000000ABC, words for it\n");
    // A frame handed no memory (a recorded read replayed) has no bands.
    EXPECT_EQ(read(nullptr), "");
}

} // namespace
} // namespace qv
