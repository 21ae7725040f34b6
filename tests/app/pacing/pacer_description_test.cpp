#include "app/pacing/display_pacer.h"

#include "app/pacing/pacer_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// What the description reads of the pacer's state; the defaults are a world drawn at the display's
// rate by a thread of its own, on a 60 Hz display with VSync on and no variable refresh.
struct PacingState {
    bool threadOwn = true;
    bool threadRefused = false;
    bool engineRate = true;
    bool vsync = true;
    int32_t maxSyncInterval = 4;
    bool lowLatency = false;
    int32_t vrrSetting = 0;
    VrrState vrrState = VrrState::Unanswered;
    double maxFps = 0.0;
    int32_t refreshHz = 60;
    bool waitsForShown = false;
    int32_t extraHold = 0;
    bool gaveUp = false;

    PacerState made() const
    {
        PacerState pacer;
        pacer.modernPacing = true;
        pacer.threadOwn = threadOwn;
        pacer.threadRefused = threadRefused;
        pacer.engineRate = engineRate;
        pacer.vsync = vsync;
        pacer.caps.maxSyncInterval = maxSyncInterval;
        pacer.caps.lowLatency = lowLatency;
        pacer.vrrSetting = vrrSetting;
        pacer.vrrState = vrrState;
        pacer.maxFps = maxFps;
        pacer.refreshHz = refreshHz;
        pacer.refreshMs = 1000.0 / refreshHz;
        pacer.loop.waitsForShown = waitsForShown;
        pacer.loop.extraHold = extraHold;
        pacer.loop.gaveUp = gaveUp;
        return pacer;
    }
};

PacingState with(void (*change)(PacingState&))
{
    PacingState state;
    change(state);
    return state;
}

struct DescribeCase {
    PacingState state;
    const char* text;
};

TEST(PacerDescriptionTest, EachWayOfPacingIsDescribedInWords)
{
    const DescribeCase cases[] = {
        {with([](PacingState& s) { s.threadOwn = false, s.threadRefused = true; }),
         R"(the world's pictures one a tick, each presented by the main thread as a picture of the game's own is: the backend in force does not say its frames may be presented by another thread (PresentCaps::lendable))"},
        {with([](PacingState& s) { s.threadOwn = false; }),
         R"(the world's pictures one a tick, each presented by the main thread as a picture of the game's own is: no thread of their own (`renderer.thread = off`, or the thread could not be started))"},
        {with([](PacingState& s) { s.vsync = false; }),
         R"(the world unlocked, no cap (VSync off), each picture at once as it is ready)"},
        {with([](PacingState& s) { s.vsync = false, s.maxFps = 90; }),
         R"(the world unlocked, at most 90 pictures a second (the frame rate limit), each at once as it is ready)"},
        {with([](PacingState& s) { s.vrrSetting = 1, s.lowLatency = true, s.refreshHz = 144; }),
         R"(the world unlocked, at most 138 pictures a second (VSync on a display taken to follow the presents: under its top refresh), each for a refresh, never torn, as it is ready)"},
        {with([](PacingState& s) { s.vrrSetting = 1, s.lowLatency = true, s.refreshHz = 144, s.maxFps = 100; }),
         R"(the world unlocked, at most 100 pictures a second (the frame rate limit), each for a refresh, never torn, as it is ready)"},
        {with([](PacingState& s) { s.maxSyncInterval = 0; }), R"(VSync off: each picture on its time, at once)"},
        {with([](PacingState& s) { s.vrrSetting = 1, s.refreshHz = 144; }),
         R"(VSync on a display taken to follow the presents, no driver saying when a picture should begin: the world's pictures each for a refresh as it comes, at most 138 a second by the host's clock (under its top refresh), begun while the GPU draws the one before)"},
        {with([](PacingState& s) {
             s.vrrState = VrrState::Active, s.refreshHz = 144, s.maxFps = 100, s.waitsForShown = true;
         }),
         R"(VSync on a display taken to follow the presents, no driver saying when a picture should begin: the world's pictures each for a refresh as it comes, at most 100 a second by the host's clock (the frame rate limit), begun once the one before is on the screen (a picture's cost fits the refresh with room to spare))"},
        {with([](PacingState& s) { s.engineRate = false, s.vrrSetting = 1; }),
         R"(VSync's pictures on their time, each for a refresh as it comes: the display taken to follow the presents)"},
        {PacingState{},
         R"(VSync on a display keeping its own refresh: the world's pictures each held 1 refresh (the limit auto), begun while the GPU draws the one before)"},
        {with([](PacingState& s) { s.maxFps = 30, s.waitsForShown = true; }),
         R"(VSync on a display keeping its own refresh: the world's pictures each held 2 refreshes (a frame rate limit), begun once the one before the one before is on the screen, one left waiting (a picture's cost fits the hold with room to spare))"},
        {with([](PacingState& s) { s.maxFps = -1, s.waitsForShown = true; }),
         R"(VSync on a display keeping its own refresh: the world's pictures each held 1 refresh (the limit unlimited), begun once the one before is on the screen (a picture's cost fits the refresh with room to spare))"},
        {with([](PacingState& s) { s.vrrState = VrrState::OnNotFollowing, s.maxFps = 40, s.gaveUp = true; }),
         R"(VSync on a display in its variable mode, not following this window yet: the world's pictures each held 1 refresh (a frame rate limit), at most 40 a second by the host's clock, begun while the GPU draws the one before (begun on what the display had shown, they stood longer than asked with one left waiting too))"},
        // The longest text is cut at 319 characters.
        {with([](PacingState& s) { s.vrrState = VrrState::OnNotFollowing, s.waitsForShown = true, s.extraHold = 1; }),
         R"(VSync on a display in its variable mode, not following this window yet: the world's pictures each held 1 refresh (the limit auto), begun once all but one more than its hold asks are on the screen (the display shows this window's pictures a refresh after it takes them: begun with none waiting they stood longer than ask)"},
    };
    for (const DescribeCase& c : cases) {
        const PacerState pacer = c.state.made();
        EXPECT_EQ(pacer.describe(), c.text);
    }
}

TEST(PacerDescriptionTest, TheDescriptionIsNotedWhenItChangesWhileTheWorldIsDrawn)
{
    test::PacerFixture p;
    p.renderer->caps.lendable = true;
    p.pacer.setWorldMode(true);
    p.pacer.setPictureThread(true);
    p.vblank(1); // the game's own pictures: nothing noted
    p.vblank(2, true, 2.0);
    p.vblank(3, true, 3.0);
    p.pacer.setRefresh(0, 0.0, VrrState::Unanswered, true);
    p.vblank(4, false, 4.0);
    std::vector<std::string> described;
    for (const std::string& event : p.record.events)
        if (event.starts_with("the world unlocked") || event.starts_with("VSync"))
            described.push_back(event);
    EXPECT_EQ(described, (std::vector<std::string>{
                             "VSync off: each picture on its time, at once",
                             "the world unlocked, no cap (VSync off), each picture at once as it is ready",
                         }));
}

struct RateCase {
    bool vsync;
    int32_t vrrSetting;
    int32_t refreshHz;
    double maxFps;
    double limit;
};

TEST(PacerDescriptionTest, TheWorldsRateLimitStaysUnderATopRefreshTheDisplayFollows)
{
    const RateCase cases[] = {
        {true, 1, 144, 0, 138.24}, {true, 1, 144, 100, 100}, {true, 1, 144, 200, 138.24},
        {false, 1, 144, 0, 0},     {false, 1, 144, 90, 90},  {true, 2, 60, 0, 0},
    };
    for (const RateCase& c : cases) {
        PacingState state;
        state.vsync = c.vsync;
        state.vrrSetting = c.vrrSetting;
        state.refreshHz = c.refreshHz;
        state.maxFps = c.maxFps;
        EXPECT_NEAR(state.made().worldRateLimit(), c.limit, 1e-9) << c.refreshHz << " Hz, limit " << c.maxFps;
    }
}

TEST(PacerDescriptionTest, TheHoldAndTheHostClocksCapFollowTheLimitAndTheDisplay)
{
    EXPECT_EQ(holdFor(30, 16.6667, 4), 2);
    EXPECT_EQ(holdFor(40, 16.6667, 4), 0); // 1.5 refreshes a picture
    EXPECT_EQ(holdFor(20, 16.6667, 2), 0); // 3 refreshes exceed the largest interval
    EXPECT_EQ(holdFor(30, 16.6667, 0), 0);

    struct Case {
        PacingState state;
        int32_t hold;
        double cap;
    };
    const Case cases[] = {
        {PacingState{}, 1, 0},
        {with([](PacingState& s) { s.maxFps = 30; }), 2, 0},
        {with([](PacingState& s) { s.maxFps = 40; }), 1, 40},
        {with([](PacingState& s) { s.vrrSetting = 1, s.refreshHz = 144; }), 1, 138.24},
        {with([](PacingState& s) { s.vrrSetting = 1, s.refreshHz = 144, s.maxFps = 100; }), 1, 100},
        {with([](PacingState& s) { s.vrrState = VrrState::OnNotFollowing, s.maxFps = 30; }), 1, 30},
    };
    for (const Case& c : cases) {
        const PacerState pacer = c.state.made();
        EXPECT_EQ(pacer.hold(), c.hold) << pacer.describe();
        EXPECT_NEAR(pacer.hostClockCap(), c.cap, 1e-9) << pacer.describe();
    }
}

} // namespace
} // namespace qv
