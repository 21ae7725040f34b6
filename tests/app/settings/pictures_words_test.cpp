#include "app/settings/pictures_words.h"

#include "app/settings/graphics_settings.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PicturesWordsTest, ThreadModeIsOnForAnythingButOffAndLockstep)
{
    const std::pair<const char*, ThreadMode> cases[] = {
        {"on", ThreadMode::on},  {"off", ThreadMode::off}, {"lockstep", ThreadMode::lockstep},
        {"Off", ThreadMode::on}, {"OFF", ThreadMode::on},  {"Lockstep", ThreadMode::on},
        {"yes", ThreadMode::on}, {"", ThreadMode::on},     {"off ", ThreadMode::on},
    };
    for (const auto& [text, mode] : cases)
        EXPECT_EQ(threadModeOf(text), mode) << '"' << text << '"';
}

TEST(PicturesWordsTest, ThreadSettingIsOnWhenAbsent)
{
    GraphicsSettings settings;
    EXPECT_EQ(threadSetting(settings), "on");
    settings.values["renderer.thread"] = "Off";
    EXPECT_EQ(threadSetting(settings), "Off");
}

TEST(PicturesWordsTest, PhaseZeroAndUnknownPhasesGiveTheWordsAlone)
{
    const std::string idle = "not in its loop (the loop has ended, or not begun)";
    EXPECT_EQ(describePhase(0, 12.0, 3), idle);
    EXPECT_EQ(describePhase(10, 12.0, 3), idle);
    EXPECT_EQ(describePhase(-1, 12.0, 3), idle);
    EXPECT_EQ(describePhase(4, 12.34, 3),
              "waiting for the picture before to be on the screen, for 12.3 ms; 3 picture(s) presented since it "
              "was lent");
    EXPECT_STREQ(phaseWords(8), "drawing a vblank's scheduled poses");
}

TEST(PicturesWordsTest, WatchdogMessageIsCutAt519Characters)
{
    EXPECT_EQ(watchdogMessage(100.4, "between two pictures", "the game's vblank"),
              "the pictures' thread has not handed the renderer back for 100 ms: it is between two pictures. The "
              "main thread waits for it, wanting the renderer for the game's vblank");
    const std::string longReason(600, 'r');
    const std::string cut = watchdogMessage(1100.0, "between two pictures", longReason);
    EXPECT_EQ(cut.size(), 519u);
    EXPECT_EQ(cut.back(), 'r');
}

TEST(PicturesWordsTest, StallTakesUpToTenSeconds)
{
    const std::string usage = "threads stall MS: a time of up to ten seconds\n";
    EXPECT_EQ(stallReply("stall 250"), "the pictures' loop stands still 250 ms at its next picture on a paced run of "
                                       "the engine's world; `threads` afterwards says what the watchdog said\n");
    for (const char* bad : {"stall", "stall 0", "stall 20000", "stallion", "stall -5"})
        EXPECT_EQ(stallReply(bad), usage) << bad;
    EXPECT_NE(stallReply("stall 10000"), usage);
}

} // namespace
} // namespace qv
