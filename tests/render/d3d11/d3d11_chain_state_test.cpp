// What the backend keeps about its presents: the sync interval each present takes, the
// watch over waits for room, and how a device failure or a stall is noted.
#include "render/d3d11/d3d11_chain_state.h"

#include "platform/clock_backend.h"
#include "platform/fake_clock.h"
#include "platform/gfx/frame_latency_waitable.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace gfx = plat::gfx;

TEST(ChainStateTest, TheIntervalFollowsTheAskTheChainAndTheRefreshRate)
{
    struct Case {
        SwapChainKind kind;
        bool cap;
        int32_t hz;
        int32_t asked;
        bool vsync;
        uint32_t interval;
    };
    const auto paced = SwapChainKind::Paced;
    const auto blocking = SwapChainKind::Blocking;
    const Case cases[] = {
        {blocking, true, 60, 7, false, 4},  {blocking, true, 60, -3, false, 0}, {blocking, true, 60, 2, false, 2},
        {paced, true, 60, 3, false, 1},     {paced, false, 60, 3, false, 3},    {paced, true, 60, -1, true, 1},
        {paced, true, 60, -1, false, 0},    {blocking, true, 60, -1, false, 0}, {blocking, true, 59, -1, true, 1},
        {blocking, true, 61, -1, true, 1},  {blocking, true, 62, -1, true, 0},  {blocking, true, 119, -1, true, 2},
        {blocking, true, 58, -1, true, 0},  {blocking, true, 240, -1, true, 4}, {blocking, true, 300, -1, true, 0},
        {blocking, true, 144, -1, true, 0}, {blocking, true, 0, -1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << swapChainKindName(c.kind) << " " << c.hz << " Hz, asked " << c.asked
                                          << (c.vsync ? ", vsync" : ""));
        ChainState state;
        state.kindInForce = c.kind;
        state.pacedIntervalCap = c.cap;
        state.setRefreshRate(c.hz);
        EXPECT_EQ(state.chooseInterval(PresentAsk{c.asked, false}, c.vsync), c.interval);
    }
}

TEST(ChainStateTest, OnlyTheFirstFailureIsNotedWithItsName)
{
    struct Case {
        gfx::Result removed;
        gfx::Result result;
        const char* name;
    };
    const Case cases[] = {
        {gfx::Result::Ok, gfx::Result::DeviceRemoved, "DXGI_ERROR_DEVICE_REMOVED"},
        {gfx::Result::Ok, gfx::Result::DeviceHung, "DXGI_ERROR_DEVICE_HUNG"},
        {gfx::Result::Ok, gfx::Result::DeviceReset, "DXGI_ERROR_DEVICE_RESET"},
        {gfx::Result::Ok, gfx::Result::DriverInternalError, "DXGI_ERROR_DRIVER_INTERNAL_ERROR"},
        {gfx::Result::Ok, gfx::Result::InvalidCall, "DXGI_ERROR_INVALID_CALL"},
        {gfx::Result::Ok, gfx::Result::OutOfMemory, "an error DXGI gives no name here"},
        {gfx::Result::DeviceHung, gfx::Result::DeviceRemoved, "DXGI_ERROR_DEVICE_HUNG"},
    };
    for (const Case& c : cases) {
        ChainState state;
        state.presents = 7;
        state.removedReason = [&c] { return c.removed; };
        state.noteFailure(c.result, "a present's result");
        state.presents = 8;
        state.noteFailure(gfx::Result::DeviceReset, "later");
        ASSERT_NE(state.failureName, nullptr);
        EXPECT_STREQ(state.failureName, c.name);
        EXPECT_EQ(state.failureWhat, "a present's result");
        EXPECT_EQ(state.failureAtPresent, 7u);
    }
}

TEST(ChainStateTest, AStallIsAFailureOnlyWhenTheDeviceIsGone)
{
    ChainState sound;
    sound.noteStall("the GPU's frames");
    EXPECT_EQ(sound.stalls, 1u);
    EXPECT_EQ(sound.stallWhat, "the GPU's frames");
    EXPECT_EQ(sound.failureName, nullptr);

    ChainState lost;
    lost.removedReason = [] { return gfx::Result::DeviceRemoved; };
    lost.noteStall("the GPU's frames");
    EXPECT_EQ(lost.stalls, 0u);
    ASSERT_NE(lost.failureName, nullptr);
    EXPECT_STREQ(lost.failureName, "DXGI_ERROR_DEVICE_REMOVED");
    EXPECT_EQ(lost.failureWhat, "three seconds of waits for the GPU's frames that ran out");
}

TEST(ChainStateTest, FailedWaitsForRoomAreReportedOncePerRun)
{
    constexpr int64_t kMs = 1000000;
    plat::FakeClock clock{1000 * kMs};
    plat::ScopedClock installed{clock};
    ChainState state;
    state.waitable = std::make_shared<gfx::FrameLatencyWaitable>(1);
    ASSERT_TRUE(state.waitable->wait(0)) << "the one frame's room taken";
    EXPECT_TRUE(ChainState{}.waitForRoom(0.0)) << "no waitable: room at once";

    const int64_t gaps[] = {0, 1000, 1000, 1000, 1000, 2500, 2500, 2500};
    const uint64_t stalls[] = {0, 0, 0, 1, 1, 1, 1, 1};
    for (size_t i = 0; i < std::size(gaps); ++i) {
        SCOPED_TRACE(i);
        clock.advance(gaps[i] * kMs);
        EXPECT_FALSE(state.waitForRoom(0.0));
        EXPECT_EQ(state.stalls, stalls[i]);
    }
    EXPECT_EQ(state.stallWhat, "the swap chain's room");

    state.waitable->signal();
    EXPECT_TRUE(state.waitForRoom(0.0));
    EXPECT_TRUE(state.waitForRoom(0.0)) << "room had since the last present";
}

} // namespace
} // namespace qv
