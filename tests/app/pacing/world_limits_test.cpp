#include "app/pacing/world_limits.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

PacingSummary followingTop(double hz)
{
    PacingSummary s;
    s.mode = 1;
    s.vsync = true;
    s.refreshHz = hz;
    return s;
}

PacingSummary displayTimed(double hz, double maxFps, int32_t hold, bool limitByHold)
{
    PacingSummary s;
    s.mode = 2;
    s.vsync = true;
    s.refreshHz = hz;
    s.maxFps = maxFps;
    s.hold = hold;
    s.limitByHold = limitByHold;
    s.timed = true;
    return s;
}

PacingSummary costed(double costMs, double lagMs, bool timed)
{
    PacingSummary s;
    s.costMs = costMs;
    s.lagMs = lagMs;
    s.timed = timed;
    s.maxFps = -1;
    return s;
}

PacingSummary mainThread()
{
    PacingSummary s;
    s.vsync = true;
    s.mainThreadPresents = true;
    return s;
}

TEST(WorldLimitsTest, TheLowestRateBindsAndIsSaidWithTheOthers)
{
    const struct {
        const char* name;
        PacingSummary summary;
        WorldLimit bound;
        double boundRate;
        const char* text;
    } cases[] = {
        {"a 144 Hz display following the presents", followingTop(144), WorldLimit::TopRefresh, 138.24,
         "the cap under the display's top refresh of 144 Hz, the display taken to follow the presents: 138 a second. "
         "A picture's thread time not measured yet; its GPU time not measured (the backend times none, or the "
         "world's first pictures); no frame rate limit; VSync on, the display taken to follow the presents"},
        {"a limit of 30 held two refreshes of 60 Hz", displayTimed(60, 30, 2, true), WorldLimit::FrameRate, 30,
         "the frame rate limit, kept by the display holding each picture 2 refreshes: 30 a second. The others would "
         "allow: the display's refresh 60; a picture's thread time not measured yet; its GPU time not measured (the "
         "backend times none, or the world's first pictures); VSync on, the display keeping its own refresh"},
        {"a limit held one refresh", displayTimed(60, 60, 1, true), WorldLimit::FrameRate, 60,
         "the frame rate limit, kept by the display holding each picture 1 refresh: 60 a second. The others would "
         "allow: the display's refresh 60; a picture's thread time not measured yet; its GPU time not measured (the "
         "backend times none, or the world's first pictures); VSync on, the display keeping its own refresh"},
        {"a limit equal to the refresh, kept by the clock", displayTimed(60, 60, 1, false), WorldLimit::FrameRate, 60,
         "the frame rate limit of 60, kept by the host's clock: 60 a second. The others would allow: the display's "
         "refresh 60; a picture's thread time not measured yet; its GPU time not measured (the backend times none, "
         "or the world's first pictures); VSync on, the display keeping its own refresh"},
        {"the thread and the GPU one after the other", costed(5, 8, false), WorldLimit::Serial, 1000.0 / 13,
         "the thread and the GPU one after the other (5.00 + 8.00 ms a picture, each begun once the GPU has drawn "
         "the one before; side by side they would allow 125 a second): 77 a second. The others would allow: the GPU "
         "125, the pictures' thread 200; no frame rate limit; VSync off, so the display shows any number"},
        {"the GPU, the thread beginning while it draws", costed(5, 8, true), WorldLimit::Gpu, 125,
         "the GPU (8.00 ms a picture): 125 a second. The others would allow: the pictures' thread 200; no frame rate "
         "limit; VSync off, so the display shows any number"},
        {"the pictures' thread alone measured", costed(4, 0, true), WorldLimit::Thread, 250,
         "the pictures' thread (4.00 ms a picture): 250 a second. Its GPU time not measured (the backend times none, "
         "or the world's first pictures); no frame rate limit; VSync off, so the display shows any number"},
        {"one a tick from the main thread", mainThread(), WorldLimit::Tick, 60,
         "one picture a tick, presented by the main thread: no thread of their own makes the world's pictures "
         "(`renderer.thread = off`, its loop ended, or this vblank was not its to take): 60 a second. A picture's "
         "thread time not measured yet; its GPU time not measured (the backend times none, or the world's first "
         "pictures); no frame rate limit; VSync on, but this backend's presents hold no refresh, so each goes out at "
         "once"},
        {"nothing known", PacingSummary{}, WorldLimit::None, 0,
         "nothing yet: no setting limits them and what a picture costs is not measured yet. A picture's thread time "
         "not measured yet; its GPU time not measured (the backend times none, or the world's first pictures); no "
         "frame rate limit; VSync off, so the display shows any number"},
    };
    for (const auto& c : cases) {
        const WorldLimits limits = worldLimits(c.summary);
        EXPECT_EQ(limits.bound, c.bound) << c.name;
        EXPECT_NEAR(limits.boundRate, c.boundRate, 1e-9) << c.name;
        EXPECT_EQ(limitsText(c.summary, limits), c.text) << c.name;
    }
}

TEST(WorldLimitsTest, EveryRateByItsCodeAndTheTraceWords)
{
    PacingSummary s = displayTimed(144, 100, 1, false);
    s.refreshFollows = true;
    s.costMs = 5;
    s.lagMs = 8;
    s.timed = false;
    s.mainThreadPresents = true;
    const WorldLimits limits = worldLimits(s);
    EXPECT_EQ(limits.rate(WorldLimit::FrameRate), 100);
    EXPECT_NEAR(limits.rate(WorldLimit::TopRefresh), 138.24, 1e-9);
    EXPECT_EQ(limits.rate(WorldLimit::Refresh), 144);
    EXPECT_NEAR(limits.rate(WorldLimit::Serial), 1000.0 / 13, 1e-9);
    EXPECT_EQ(limits.rate(WorldLimit::Gpu), 125);
    EXPECT_EQ(limits.rate(WorldLimit::Tick), 60);
    EXPECT_EQ(limits.rate(WorldLimit::Thread), 200);
    EXPECT_EQ(limits.sideBySide, 125);
    EXPECT_EQ(limits.bound, WorldLimit::Tick) << "60 a tick is the lowest";

    const struct {
        WorldLimit limit;
        const char* word;
    } words[] = {{WorldLimit::None, "none"},       {WorldLimit::FrameRate, "limit"}, {WorldLimit::TopRefresh, "top"},
                 {WorldLimit::Refresh, "refresh"}, {WorldLimit::Serial, "serial"},   {WorldLimit::Gpu, "gpu"},
                 {WorldLimit::Tick, "tick"},       {WorldLimit::Thread, "thread"}};
    for (const auto& w : words)
        EXPECT_STREQ(limitTraceWord(w.limit), w.word);
}

} // namespace
} // namespace qv
