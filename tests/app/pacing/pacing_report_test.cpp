#include "app/pacing/display_pacer.h"
#include "app/pacing/pacing_report.h"
#include "app/pacing/pacing_summary.h"

#include "app/pacing/pacer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

TEST(PacingReportTest, TheModernPacingsReport)
{
    test::PacerFixture p;
    p.display(60);
    p.renderer->caps.maxSyncInterval = 1;
    for (uint64_t frame = 1; frame <= 200; ++frame)
        p.vblank(frame, true, double(frame));
    p.pacer.attach(p.set, &p.record, nullptr,
                   [] { return std::string("the driver's word on variable refresh: none - not asked yet"); });
    EXPECT_EQ(
        p.pacer.report(),
        R"(the pacing: healthy - over its first 4 s the game's clock never began again, no wait for the display's room or the GPU ran out, and no device was lost
  over its first 4 s, and since the modern pacing began: the game's clock begun again 0 (0); ticks past their time 0 (0); frames begun behind their clock 0 (0); world pictures held where its data ends 0 (0); pictures replaced before the display had room 0 (0); presents that waited a second without room 0 (0); three-second stalls 0 (0); devices lost 0 (0); the window came to show nothing 0 (0); pauses 0 (0); changes of the driver's word on variable refresh 0 (0)
  world pictures: 60 a second over the last second. What limits them, by what they cost over that second: the display's refresh of 60 Hz, a picture a refresh at the most: 60 a second. The others would allow: one picture a tick 60; a picture's thread time not measured yet; its GPU time not measured (the backend times none, or the world's first pictures); no frame rate limit; VSync on, the display keeping its own refresh
display: 200 pictures built (200 of the engine's world), 200 presents (0 of a picture already shown, holding the rest of its tick); 0 replaced by the next before the display had room, 0 presented at once while running uncapped; the game past its tick 0 times
  the display's own count: 0 presents seen shown, 0 held longer than asked
  the world drawn at the display's rate: 200 presents, 0 of them posed again (0 refused); the world held where the last picture was 0 times, where its data ends 0 (the game behind its clock)
  world pictures: each held 1 refresh (16.667 ms each); a picture's thread time 0.00 ms (deviation 0.00), its GPU's not measured; the game's 0.00 ms a tick (deviation 0.00)
  the world's pictures one a tick, each presented by the main thread as a picture of the game's own is: no thread of their own (`renderer.thread = off`, or the thread could not be started); variable refresh auto, the driver says not said; 0 presents on their time (0 of them drawn ahead of it); 0 world pictures begun when the driver said (the backend cannot), 0 once the one before was on the screen (the display's count of what it has shown stood still 0 times)
  the driver's word on variable refresh: none - not asked yet
  the device: not lost; 0 times three seconds of waits for room or the GPU ran out, the device not lost
  the window: shows; it came to show nothing 0 times; 0 pauses the pacer was told of (the window dragged or sized)
the clock: free at 60 Hz, its ticks its own, whatever the display does; 0 times begun again, behind by more than a tick; its sleeps woke 0.00 ms past the time asked on the average and 0.00 at the most over the last minute (200 sleeps, 200 of them asked of the high-resolution timer), 0.00 and 0.00 since the start (200, 200)
)");
}

TEST(PacingReportTest, ThePlayersPacingSaysItsDisplayAndTheClockOnly)
{
    test::PacerFixture p;
    p.display(60);
    p.renderer->caps.maxSyncInterval = 1;
    for (uint64_t frame = 1; frame <= 5; ++frame) {
        p.pacer.setWorldMode(false);
        p.pacer.beginFrame(frame, true, -1.0, true);
        if (frame == 5) // the last present finds the device lost
            p.renderer->stats.lostReason = "the device was removed";
        p.pacer.waitTick();
    }
    // The renderer answers again; the pacing hears of it only at its next present.
    p.renderer->stats.lostReason.clear();
    EXPECT_EQ(
        p.pacer.report(),
        R"(display: the players' pacing (the engine draws no world): 5 pictures built, 5 presents; 0 replaced by the next before they were presented, 0 presented at once while running uncapped; the game past its tick 0 times
  the display's own count: 0 presents seen shown, 0 held longer than asked
  VSync on, the display pacing the game, each present holding 1 refresh
  the device lost (the device was removed): nothing shown, each tick waited for on the host's clock
the clock: free at 60 Hz, not yet asked; 0 times begun again, behind by more than a tick; no sleep yet
)");
}

// A pacer's state whose table holds the given counters in second 100, its first second `first`.
struct Table {
    PacerState state;

    Table(int64_t first, const PresentCounters& counters)
    {
        state.firstSecond = first;
        state.seconds[100 % 60] = CounterSecond{100, counters};
        state.runTotals = counters;
    }
};

TEST(PacingReportTest, TheHealthNamesEachProblemOfTheLastMinuteInOrder)
{
    PresentCounters some;
    some.restarts = 1;
    some.stalls = 2;
    some.runOutWaits = 1;
    some.deviceLosses = 1;
    PresentCounters many;
    many.runOutWaits = 3;
    many.deviceLosses = 2;
    PacingView lost;
    lost.lostInForce = true;
    lost.lostReason = "removed";
    const struct {
        const char* name;
        PresentCounters counters;
        PacingView view;
        const char* problems;
    } cases[] = {
        {"nothing wrong", PresentCounters{}, PacingView{}, ""},
        {"one of each", some, PacingView{},
         "a device was lost 1 time; the game's clock began again 1 time: the game fell behind it by more than a "
         "tick, so it ran slow; three seconds of waits for the display's room or the GPU ran out 2 times; 1 present "
         "waited a second without the display's room"},
        {"several", many, PacingView{},
         "a device was lost 2 times; 3 presents waited a second without the display's room"},
        {"the device in force lost", many, lost,
         "the device is lost (removed): nothing is drawn or presented; 3 presents waited a second without the "
         "display's room"},
    };
    for (const auto& c : cases) {
        Table t(90, c.counters);
        const PacingHealth health = pacingHealth(t.state, 100, c.view);
        EXPECT_EQ(health.problems, c.problems) << c.name;
        EXPECT_EQ(health.healthy, std::string(c.problems).empty()) << c.name;
        EXPECT_EQ(health.seconds, 11) << c.name;
    }
}

TEST(PacingReportTest, TheSpanAndTheLastSecondsPicturesFollowTheFirstSecond)
{
    PresentCounters world;
    world.worldPresents = 57;
    const struct {
        int64_t first;
        int64_t asked;
        int32_t seconds;
        double lastSecondPictures;
    } cases[] = {
        {-1, 101, 0, -1.0}, // no second in the table yet
        {102, 101, 0, -1.0}, {101, 101, 1, -1.0}, {100, 101, 2, -1.0}, {99, 101, 3, 57.0}, {20, 101, 60, 57.0},
    };
    for (const auto& c : cases) {
        Table t(c.first, world);
        const PacingHealth health = pacingHealth(t.state, c.asked, PacingView{});
        EXPECT_EQ(health.seconds, c.seconds) << c.first;
        EXPECT_EQ(health.lastSecondPictures, c.lastSecondPictures) << c.first;
    }
    Table t(101, world);
    PacingView drawn;
    drawn.engineWorld = true;
    const std::string line = pacingLine(t.state, 101, PacingSummary{}, drawn);
    EXPECT_EQ(line.rfind("the pacing: healthy - over its first 1 s the game's clock", 0), 0u) << line;
    EXPECT_NE(line.find("\n  world pictures: not yet a whole second of them. What limits them"), std::string::npos)
        << line;
}

TEST(PacingReportTest, TheWorldsPicturesAndTheWindowInWords)
{
    PacingView lost;
    lost.engineWorld = true;
    lost.lostInForce = true;
    lost.lostReason = "removed";
    PacingView hidden;
    hidden.engineWorld = true;
    hidden.hiddenPaced = true;
    const struct {
        const char* name;
        PacingView view;
        std::string hiddenReason;
        bool busy;
        bool paced;
        const char* pictures;
        const char* device;
    } cases[] = {
        {"the game's own", PacingView{}, "", false, true,
         "world pictures: none drawn now: the pictures are the game's own, one a tick\n",
         "  the device: not lost; 0 times three seconds of waits for room or the GPU ran out, the device not lost\n"
         "  the window: shows; it came to show nothing 0 times; 0 pauses the pacer was told of (the window dragged "
         "or sized)\n"},
        {"lost", lost, "", false, true, "world pictures: none drawn: the device is lost\n",
         "  the device: lost (removed), no picture drawn or presented since, the game on by the clock; 0 times three "
         "seconds of waits for room or the GPU ran out, the device not lost\n  the window: shows; it came to show "
         "nothing 0 times; 0 pauses the pacer was told of (the window dragged or sized)\n"},
        {"hidden and paced", hidden, "minimised", false, true,
         "world pictures: none drawn while the window shows nothing\n",
         "  the device: not lost; 0 times three seconds of waits for room or the GPU ran out, the device not lost\n"
         "  the window: shows nothing (minimised): no picture of the world drawn or presented while it lasts; it came "
         "to show nothing 0 times; 0 pauses the pacer was told of (the window dragged or sized)\n"},
        {"hidden and driven from outside", PacingView{}, "cloaked", true, true,
         "world pictures: none drawn now: the pictures are the game's own, one a tick\n",
         "  the device: not lost; 0 times three seconds of waits for room or the GPU ran out, the device not lost\n"
         "  the window: shows nothing (cloaked), its pictures wanted all the same (the run driven over the debug port "
         "or replayed); it came to show nothing 0 times; 0 pauses the pacer was told of (the window dragged or "
         "sized)\n"},
        {"hidden and not paced", PacingView{}, "the session locked", false, false,
         "world pictures: none drawn now: the pictures are the game's own, one a tick\n",
         "  the device: not lost; 0 times three seconds of waits for room or the GPU ran out, the device not lost\n"
         "  the window: shows nothing (the session locked), the run not paced: every picture presented; it came to "
         "show nothing 0 times; 0 pauses the pacer was told of (the window dragged or sized)\n"},
    };
    for (const auto& c : cases) {
        PacerState state;
        state.hiddenReason = c.hiddenReason;
        state.busy = c.busy;
        state.paced = c.paced;
        const std::string line = pacingLine(state, 5, PacingSummary{}, c.view);
        EXPECT_EQ(line.substr(line.find("world pictures: ")), c.pictures) << c.name;
        EXPECT_EQ(deviceAndWindowText(state, c.view), c.device) << c.name;
    }
}

// A source whose sleeps wake the given ms late (negative: early), one after another.
class LateWaking : public test::VirtualFrameSource {
public:
    using VirtualFrameSource::VirtualFrameSource;
    void sleepMs(double ms) override { wake(ms); }
    void sleepPrecise(double ms) override { wake(ms); }
    std::vector<double> late;

private:
    void wake(double ms)
    {
        const double off = late.empty() ? 0.0 : late.front();
        if (!late.empty())
            late.erase(late.begin());
        clock.sleepNs(std::llround((ms + off) * 1e6));
    }
};

TEST(PacingReportTest, TheSleepsOfTheLastMinuteAndSinceTheStart)
{
    LateWaking source{3'000'000'000};
    FrameClock clock{source};
    EXPECT_EQ(clock.sleepReport(), "; no sleep yet");
    // Four sleeps a minute ago, then two this second, one of them precise.
    source.late = {3.0, 3.0, 1.0, 1.0, 0.4, 0.1};
    for (int i = 0; i < 4; ++i)
        clock.sleep(1.0);
    source.clock.advance(60'000'000'000);
    clock.sleep(1.0);
    clock.usePreciseSleeps(true);
    clock.sleep(1.0);
    clock.setPreciseWanted(false);
    EXPECT_EQ(clock.sleepReport(),
              "; its sleeps woke 0.25 ms past the time asked on the average and 0.40 at the most over the last minute "
              "(2 sleeps, 1 of them asked of the high-resolution timer), 1.42 and 3.00 since the start (6, 1); "
              "`frametime schedule off`: Windows asked for nothing, the modern pacing sleeping with Sleep");

    LateWaking early{3'000'000'000};
    FrameClock again{early};
    early.late = {-0.004};
    again.usePreciseSleeps(true);
    again.sleep(1.0);
    EXPECT_EQ(again.sleepReport(),
              "; its sleeps woke 0.00 ms past the time asked on the average and 0.00 at the most over the last minute "
              "(1 sleeps, 1 of them asked of the high-resolution timer), 0.00 and 0.00 since the start (1, 1)")
        << "a figure below 0.005 prints as 0, never as -0.00";
}

} // namespace
} // namespace qv
