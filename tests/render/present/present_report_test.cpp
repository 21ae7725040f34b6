// The presents' line of the reports and the present state's notes at its end.
#include "platform/gfx/frame_latency_waitable.h"
#include "render/present/present_report.h"
#include "render/present/present_state.h"
#include "render/present/present_watchdog.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

PresentState counted(int32_t mode)
{
    PresentState state;
    state.mode = mode;
    state.presents = 120;
    state.prewaitedPresents = 100;
    state.unsyncedPresents = 30;
    state.tearingPresents = 7;
    state.roomMisses = 2;
    return state;
}

TEST(PresentReportTest, TheLineFollowsTheKindOfChain)
{
    plat::gfx::FrameLatencyWaitable room(2);
    struct Case {
        int32_t mode;
        bool waitable;
        bool tearing;
        uint64_t remakes;
        const char* expected;
    };
    const Case cases[] = {
        {0, false, false, 0,
         "presents: 120 (30 at once); the blocking chain, as every player's before 2026-10-26: no frame latency "
         "object, never torn, its Present waiting inside itself once DXGI's default of three are queued"},
        {2, false, true, 1,
         "presents: 120 (30 at once); the blocking chain, as every player's before 2026-10-26: no frame latency "
         "object, never torn, its Present waiting inside itself once DXGI's default of three are queued; made again "
         "for another queue 1 time(s)"},
        {PresentState::kPaced, true, true, 0,
         "presents: 120 (100 with room the host had found, 30 at once, 7 of them torn where shown so); the paced "
         "chain says when it has room (its frame latency object), two pictures queued at most; tearing allowed "
         "(DXGI_PRESENT_ALLOW_TEARING at interval 0); 2 ungated presents found no room in a second"},
        {PresentState::kPaced, false, false, 4,
         "presents: 120 (100 with room the host had found, 30 at once, 7 of them torn where shown so); the paced "
         "chain gives no frame latency object, two pictures queued at most; tearing not supported here; 2 ungated "
         "presents found no room in a second; made again for another queue 4 time(s)"},
    };
    for (const Case& c : cases) {
        PresentState state = counted(c.mode);
        state.waitable = c.waitable ? &room : nullptr;
        state.tearingSupported = c.tearing;
        state.remakes = c.remakes;
        EXPECT_EQ(presentReport(state), c.expected);
    }
}

TEST(PresentReportTest, TheNotesTellALostDeviceAndTheStallsAfterTheLine)
{
    PresentState state = counted(0);
    EXPECT_EQ(presentWatchdogText(state), "");

    state.noteStall("the swap chain's room");
    state.noteStall("the GPU's frames");
    EXPECT_EQ(presentWatchdogText(state),
              "; 2 time(s) three seconds of waits that ran out one after another, the device not lost "
              "(the last for the GPU's frames)");

    state.presents = 41;
    state.noteFailure(plat::gfx::Result::DeviceRemoved, "a present's result");
    const std::string notes = "; the device lost at present 41 (DXGI_ERROR_DEVICE_REMOVED, found by a present's "
                              "result): nothing presented or drawn since; 2 time(s) three seconds of waits that ran "
                              "out one after another, the device not lost (the last for the GPU's frames)";
    EXPECT_EQ(presentWatchdogText(state), notes);
    EXPECT_EQ(presentReport(state).substr(presentReport(state).size() - notes.size()), notes);
}

} // namespace
} // namespace qv
