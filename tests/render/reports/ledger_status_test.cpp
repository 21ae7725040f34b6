// The frame ledger's paragraph, the frame pictures' line and the scene size rule.
#include "render/frame/frame_picture_counts.h"
#include "render/reports/ledger_status.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(LedgerStatusTest, AnEmptyLedgerGivesTheFirstLineAlone)
{
    const FrameLedger ledger;
    EXPECT_EQ(frameLedgerStatus(ledger, {0, 0, 320, 240}),
              "  frames (render/display/frame_ledger): 0 opened, the newest 0; on display 0,0..320,240: picture 0, "
              "world 0; 0 "
              "pictures and 0 worlds replaced by other writes, 0 copied whole, 0 cleared\n");
}

TEST(LedgerStatusTest, TheNewestFourFramesNewestFirst)
{
    FrameLedger ledger;
    ledger.pictures.entries = {{{0, 0, 320, 240}, 5}, {{320, 0, 640, 240}, 6}};
    ledger.worlds.entries = {{{320, 0, 640, 240}, 6}};
    ledger.frames = {
        {2, 20, {0, 0, 320, 240}, true, true, 0},   // the oldest, left out
        {3, 21, {0, 0, 320, 240}, true, false, 0},  // overlay only, its picture gone
        {0, 22, {0, 0, 320, 240}, true, true, 0},   // a world of id 0
        {5, 23, {0, 0, 320, 240}, true, false, 4},  // a copy, held
        {6, 24, {320, 0, 640, 240}, true, true, 0}, // a world on display
    };
    ledger.newest = 6;
    ledger.counts = {6, 1, 2, 1, 3};
    // The frame at 0,0..320,240 lies inside the display but does not hold it.
    EXPECT_EQ(frameLedgerStatus(ledger, {320, 0, 640, 240}),
              "  frames (render/display/frame_ledger): 6 opened, the newest 6; on display 320,0..640,240: picture 6, "
              "world 6; "
              "1 pictures and 2 worlds replaced by other writes, 1 copied whole, 3 cleared\n"
              "    frame 6 (host frame 24) at 320,0..640,240: a world, its picture held, its world held - on display\n"
              "    frame 5 (host frame 23) at 0,0..320,240: a copy, its picture held\n"
              "    frame 0 (host frame 22) at 0,0..320,240: a world, its picture gone, its world gone\n"
              "    frame 3 (host frame 21) at 0,0..320,240: overlay only, its picture gone\n");
}

TEST(LedgerStatusTest, ALongLineIsCutAt255Characters)
{
    FrameLedger ledger;
    ledger.frames = {{UINT64_MAX, UINT64_MAX, {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, true, true, 0}};
    const std::string text = frameLedgerStatus(ledger, {});
    const std::string line = text.substr(text.find("    frame"));
    EXPECT_LE(line.size(), 255u);
}

TEST(LedgerStatusTest, ThePicturesLine)
{
    EXPECT_EQ(
        picturesStatus({7, 2, 30, 1}),
        "  pictures (render/frame/frame_pictures): 2 slots; 7 pictures evicted, 2 presents of an evicted picture (the "
        "display more than a drawn frame behind: shown from the mirror); 30 continued; 1 carried by a copy\n");
}

TEST(LedgerStatusTest, TheSceneSizeIsTheAskedOneOnlyWhenItFitsOrIsForced)
{
    const struct {
        SceneSizeAsk sizes;
        uint32_t width, height;
    } cases[] = {
        {{1280, 960, 0, 0, false}, 1280, 960},       {{1280, 960, 640, 0, true}, 1280, 960},
        {{1280, 960, 640, 480, false}, 640, 480},    {{1280, 960, 1920, 1080, false}, 1280, 960},
        {{1280, 960, 1920, 1080, true}, 1920, 1080}, {{1280, 960, 1280, 961, false}, 1280, 960},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sceneWidth(c.sizes), c.width);
        EXPECT_EQ(sceneHeight(c.sizes), c.height);
    }
}

} // namespace
} // namespace qv
