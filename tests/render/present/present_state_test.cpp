#include "render/present/present_state.h"

#include "jumping_clock.h"
#include "platform/clock_backend.h"
#include "platform/d3d11_fixture.h"
#include "platform/events.h"
#include "platform/gfx/dxgi_swap_chain.h"
#include "platform/window_fake.h"
#include "render/present/gpu_timing.h"
#include "render/present/present_timings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace qv {
namespace {

using plat::gfx::Result;

constexpr int64_t kMsNs = 1'000'000;

class PresentStateTest : public plat::gfx::test::D3d11Fixture {
protected:
    void SetUp() override
    {
        D3d11Fixture::SetUp();
        std::string reason;
        ASSERT_TRUE(window.open("Quillore", 320, 240, reason)) << reason;
        window.clientWidth = 32;
        window.clientHeight = 16;
    }

    plat::gfx::Ref<plat::gfx::DxgiSwapChain> chain(uint32_t flags)
    {
        plat::gfx::DxgiSwapChainDesc d;
        d.flags = flags;
        plat::gfx::Ref<plat::gfx::DxgiSwapChain> out;
        EXPECT_EQ(factory->createSwapChain(*device, d, window, out), Result::Ok);
        return out;
    }

    JumpingClock clock{1'000 * kMsNs};
    plat::ScopedClock installed{clock};
    plat::FakeWindow window;
};

TEST(PresentStateIntervalTest, IntervalsFromTheAskTheSettingAndTheDisplay)
{
    struct Case {
        int32_t mode;
        bool cap;
        bool vsync;
        int32_t hz;
        int32_t asked;
        int32_t interval;
    };
    const int32_t paced = PresentState::kPaced;
    const Case cases[] = {
        {0, false, true, 60, 7, 4},     {0, false, true, 60, -3, 0},      {0, false, false, 60, 2, 2},
        {paced, true, true, 60, 3, 1},  {paced, false, true, 60, 3, 3},   {paced, true, false, 60, -1, 0},
        {paced, true, true, 60, -1, 1}, {paced, false, true, 144, -1, 1}, {0, false, false, 60, -1, 0},
        {0, false, true, 59, -1, 1},    {0, false, true, 60, -1, 1},      {0, false, true, 61, -1, 1},
        {0, false, true, 62, -1, 0},    {0, false, true, 58, -1, 0},      {0, false, true, 119, -1, 2},
        {0, false, true, 120, -1, 2},   {0, false, true, 144, -1, 0},     {0, false, true, 240, -1, 4},
        {0, false, true, 300, -1, 0},   {0, true, true, 120, -1, 2},      {0, false, true, 0, -1, 0},
    };
    for (const Case& c : cases) {
        PresentState state;
        state.mode = c.mode;
        state.pacedIntervalCap = c.cap;
        state.refreshRate = c.hz;
        EXPECT_EQ(state.chooseInterval(PresentAsk{c.asked, true}, c.vsync), c.interval)
            << "mode " << c.mode << " cap " << c.cap << " vsync " << c.vsync << " " << c.hz << " Hz, asked " << c.asked;
    }
}

TEST(PresentStateIntervalTest, OnlyUnsyncedPacedPresentsTearAndOnlyWhereTheDisplayAllows)
{
    struct Case {
        int32_t mode;
        bool tearing;
        int32_t interval;
        uint32_t flags;
    };
    const Case cases[] = {
        {PresentState::kPaced, true, 0, plat::gfx::kPresentAllowTearing},
        {PresentState::kPaced, true, 1, 0},
        {PresentState::kPaced, false, 0, 0},
        {0, true, 0, 0},
    };
    for (const Case& c : cases) {
        PresentState state;
        state.mode = c.mode;
        state.tearingSupported = c.tearing;
        EXPECT_EQ(state.presentFlags(c.interval), c.flags) << c.mode << " " << c.tearing << " " << c.interval;
    }
}

TEST_F(PresentStateTest, PresentsAreCountedAndReachTheChainWithTheirIntervalAndFlags)
{
    auto c = chain(plat::gfx::kSwapChainAllowTearing);
    PresentState state;
    state.mode = PresentState::kPaced;
    state.tearingSupported = true;
    state.hasSwapChain = true;

    EXPECT_EQ(state.checkPresentResult(*c, PresentAsk{-1, true}, true), Result::Ok);
    EXPECT_EQ(c->lastSyncInterval(), 1u);
    EXPECT_EQ(state.checkPresentResult(*c, PresentAsk{0, false}, true), Result::Ok);
    EXPECT_EQ(c->lastSyncInterval(), 0u);
    EXPECT_EQ(state.checkPresentResult(*c, PresentAsk{-1, true}, false), Result::Ok);

    EXPECT_EQ(state.presents, 3u);
    EXPECT_EQ(state.prewaitedPresents, 2u);
    EXPECT_EQ(state.unsyncedPresents, 2u);
    EXPECT_EQ(state.tearingPresents, 2u);
    EXPECT_EQ(c->tearingPresents(), 2u);
    EXPECT_EQ(state.roomMisses, 0u); // no frame-latency object: room at once
    EXPECT_EQ(state.interval, 0);
    EXPECT_EQ(state.failureName, nullptr);
}

TEST_F(PresentStateTest, EachPresentWaitsForRoomAgainUnlessTheCallerWaited)
{
    auto c = chain(0);
    // Room for two frames, given back by nobody.
    plat::gfx::FrameLatencyWaitable room(2);
    PresentState state;
    state.waitable = &room;

    // Room once had is kept until the present, which does not wait again for it.
    EXPECT_TRUE(state.waitForRoom(5));
    EXPECT_TRUE(state.roomSignalled);
    EXPECT_TRUE(state.waitForRoom(5));
    ASSERT_EQ(state.checkPresentResult(*c, PresentAsk{-1, false}, true), Result::Ok);
    EXPECT_FALSE(state.roomSignalled);
    EXPECT_EQ(state.roomMisses, 0u);

    // The next present waits and takes the last frame of room; the one after finds none.
    ASSERT_EQ(state.checkPresentResult(*c, PresentAsk{-1, false}, true), Result::Ok);
    EXPECT_EQ(state.roomMisses, 0u);
    const double before = clock.nowMs();
    ASSERT_EQ(state.checkPresentResult(*c, PresentAsk{-1, false}, true), Result::Ok);
    EXPECT_EQ(clock.nowMs() - before, 1000.0);
    EXPECT_EQ(state.roomMisses, 1u);

    // A caller that waited itself is not made to wait.
    const double after = clock.nowMs();
    ASSERT_EQ(state.checkPresentResult(*c, PresentAsk{-1, true}, true), Result::Ok);
    EXPECT_EQ(clock.nowMs(), after);
    EXPECT_EQ(state.roomMisses, 1u);
    EXPECT_EQ(state.prewaitedPresents, 1u);
    EXPECT_EQ(state.presents, 4u);
}

TEST_F(PresentStateTest, AttachingAChainBorrowsItsRoomOnlyWhenPaced)
{
    struct Case {
        int32_t mode;
        uint32_t flags;
        bool withChain;
        bool attached;
        bool waitable;
    };
    const Case cases[] = {
        {PresentState::kPaced, plat::gfx::kSwapChainFrameLatencyWaitable, true, true, true},
        {PresentState::kPaced, 0, true, false, false},
        {PresentState::kPaced, 0, false, false, false},
        {0, plat::gfx::kSwapChainFrameLatencyWaitable, true, true, false},
        {0, 0, true, true, false},
        {0, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " flags " << c.flags << " chain " << c.withChain);
        auto made = chain(c.flags);
        plat::gfx::FrameLatencyWaitable old(1);
        PresentState state;
        state.mode = c.mode;
        state.waitable = &old;
        state.roomSignalled = true;
        std::string reason;
        EXPECT_EQ(state.attachSwapChain(c.withChain ? made.get() : nullptr, reason), c.attached);
        EXPECT_EQ(state.hasSwapChain, c.withChain);
        EXPECT_FALSE(state.roomSignalled);
        EXPECT_EQ(state.waitable != nullptr, c.waitable);
        if (c.waitable) {
            plat::gfx::DxgiFrameLatency* latency = nullptr;
            ASSERT_EQ(made->queryFrameLatency(latency), Result::Ok);
            EXPECT_EQ(state.waitable, latency->frameLatencyWaitable().get());
            EXPECT_EQ(latency->maximumFrameLatency(), 2u);
        }
        EXPECT_EQ(reason, c.mode == PresentState::kPaced && c.withChain && !c.waitable
                              ? "the swap chain gave no frame latency object"
                              : "");
    }

    // A chain of a DXGI before the frame latency is not paced by its room.
    plat::gfx::DxgiSetup setup;
    setup.frameLatency = false;
    plat::gfx::Ref<plat::gfx::DxgiFactory> older = plat::gfx::DxgiFactory::create(setup);
    plat::gfx::DxgiSwapChainDesc d;
    d.flags = plat::gfx::kSwapChainFrameLatencyWaitable;
    plat::gfx::Ref<plat::gfx::DxgiSwapChain> made;
    ASSERT_EQ(older->createSwapChain(*device, d, window, made), Result::Ok);
    PresentState state;
    state.mode = PresentState::kPaced;
    std::string reason;
    EXPECT_FALSE(state.attachSwapChain(made.get(), reason));
    EXPECT_EQ(reason, "the swap chain is not a DXGI 1.3 one (IDXGISwapChain2)");
    EXPECT_TRUE(state.hasSwapChain);
    EXPECT_EQ(state.waitable, nullptr);
}

TEST_F(PresentStateTest, APresentWhoseWaitRunsOutIsCountedAsARoomMiss)
{
    auto c = chain(plat::gfx::kSwapChainFrameLatencyWaitable);
    plat::gfx::DxgiFrameLatency* latency = nullptr;
    ASSERT_EQ(c->queryFrameLatency(latency), Result::Ok);
    ASSERT_TRUE(latency->frameLatencyWaitable()->wait(0)); // someone else took the room
    PresentState state;
    state.mode = PresentState::kPaced;
    state.waitable = latency->frameLatencyWaitable().get();
    const double before = clock.nowMs();
    ASSERT_EQ(state.checkPresentResult(*c, PresentAsk{-1, false}, true), Result::Ok);
    EXPECT_EQ(clock.nowMs() - before, 1000.0);
    EXPECT_EQ(state.roomMisses, 1u);
    EXPECT_EQ(state.presents, 1u);
}

TEST_F(PresentStateTest, WaitsForRoomAreRoundedUpAndCappedAtASecond)
{
    const struct {
        double asked;
        double waited;
    } cases[] = {{0.2, 1.0}, {2500.0, 1000.0}, {1000.0, 1000.0}, {16.5, 17.0}, {0.0, 0.0}, {-4.0, 0.0}};
    plat::gfx::FrameLatencyWaitable full(1);
    ASSERT_TRUE(full.wait(0));
    for (const auto& c : cases) {
        PresentState state;
        state.waitable = &full;
        const double before = clock.nowMs();
        EXPECT_FALSE(state.waitForRoom(c.asked));
        EXPECT_EQ(clock.nowMs() - before, c.waited) << c.asked;
    }
}

TEST_F(PresentStateTest, ThreeSecondsOfFailedWaitsAreReportedOnceAsAStall)
{
    plat::gfx::FrameLatencyWaitable full(1);
    ASSERT_TRUE(full.wait(0));
    PresentState state;
    state.waitable = &full;

    // Waits of a second each, back to back: the fourth ends 3000 ms after the first.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(state.waitForRoom(1000));
        EXPECT_EQ(state.stalls, 0u) << "wait " << i;
    }
    EXPECT_FALSE(state.waitForRoom(1000));
    EXPECT_EQ(state.stalls, 1u);
    EXPECT_EQ(state.stallWhat, "the swap chain's room");
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(state.waitForRoom(1000));
    EXPECT_EQ(state.stalls, 1u);
    EXPECT_EQ(state.failureName, nullptr);

    // A gap of two seconds without failed waits starts a new watch.
    clock.advanceMs(2000);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(state.waitForRoom(1000));
    EXPECT_EQ(state.stalls, 2u);

    // So does a wait that finds room.
    full.signal();
    EXPECT_TRUE(state.waitForRoom(1000));
    EXPECT_FALSE(state.stallWatch.watching);
}

TEST_F(PresentStateTest, FailedWaitsTwoAndAHalfSecondsApartNeverReport)
{
    plat::gfx::FrameLatencyWaitable full(1);
    ASSERT_TRUE(full.wait(0));
    PresentState state;
    state.waitable = &full;
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(state.waitForRoom(1000));
        clock.advanceMs(1500);
    }
    EXPECT_EQ(state.stalls, 0u);
}

TEST_F(PresentStateTest, AStallOfALostDeviceIsItsFailure)
{
    plat::gfx::FrameLatencyWaitable full(1);
    ASSERT_TRUE(full.wait(0));
    PresentState state;
    state.waitable = &full;
    state.removedReason = [] { return Result::DeviceHung; };
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(state.waitForRoom(1000));
    EXPECT_EQ(state.stalls, 0u);
    EXPECT_STREQ(state.failureName, "DXGI_ERROR_DEVICE_HUNG");
    EXPECT_EQ(state.failureWhat, "three seconds of waits for the swap chain's room that ran out");

    PresentState other;
    other.removedReason = [] { return Result::Ok; };
    other.noteStall("the GPU's frames");
    EXPECT_EQ(other.stalls, 1u);
    EXPECT_EQ(other.stallWhat, "the GPU's frames");
    EXPECT_EQ(other.failureName, nullptr);
}

TEST(PresentStateFailureTest, EveryFailureHasItsName)
{
    const struct {
        Result code;
        const char* name;
    } cases[] = {
        {Result::InvalidCall, "DXGI_ERROR_INVALID_CALL"},
        {Result::DeviceRemoved, "DXGI_ERROR_DEVICE_REMOVED"},
        {Result::DeviceHung, "DXGI_ERROR_DEVICE_HUNG"},
        {Result::DeviceReset, "DXGI_ERROR_DEVICE_RESET"},
        {Result::DriverInternalError, "DXGI_ERROR_DRIVER_INTERNAL_ERROR"},
        {Result::OutOfMemory, "an error DXGI gives no name here"},
        {Result::Fail, "an error DXGI gives no name here"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(presentFailureName(c.code), c.name);
        // Without a removed reason the code itself is named; a removed reason that is a
        // failure names the failure instead; one that is not leaves the code's name.
        PresentState plain;
        plain.presents = 7;
        plain.noteFailure(c.code, "a test");
        EXPECT_STREQ(plain.failureName, c.name);
        EXPECT_EQ(plain.failureWhat, "a test");
        EXPECT_EQ(plain.failureAt, 7u);

        PresentState removed;
        removed.removedReason = [&] { return c.code; };
        removed.noteFailure(Result::DeviceRemoved, "a test");
        EXPECT_STREQ(removed.failureName, c.name);

        PresentState fine;
        fine.removedReason = [] { return Result::Ok; };
        fine.noteFailure(c.code, "a test");
        EXPECT_STREQ(fine.failureName, c.name);
    }
}

TEST_F(PresentStateTest, TheFirstDeviceLossOfAPresentIsNamedAndKept)
{
    const struct {
        Result result;
        Result removed; // Ok: the device gives no failure
        const char* name;
    } cases[] = {
        {Result::DeviceRemoved, Result::Ok, "DXGI_ERROR_DEVICE_REMOVED"},
        {Result::DeviceHung, Result::Ok, "DXGI_ERROR_DEVICE_HUNG"},
        {Result::DeviceReset, Result::Ok, "DXGI_ERROR_DEVICE_RESET"},
        {Result::DriverInternalError, Result::Ok, "DXGI_ERROR_DRIVER_INTERNAL_ERROR"},
        {Result::DeviceRemoved, Result::DeviceHung, "DXGI_ERROR_DEVICE_HUNG"},
        {Result::DeviceReset, Result::InvalidCall, "DXGI_ERROR_INVALID_CALL"},
        {Result::DeviceRemoved, Result::NotFound, "an error DXGI gives no name here"},
    };
    for (const auto& c : cases) {
        auto sc = chain(0);
        PresentState state;
        state.removedReason = [&] { return c.removed; };
        ASSERT_EQ(state.checkPresentResult(*sc, PresentAsk{1, true}, true), Result::Ok);
        sc->presentCodes = {c.result, Result::DeviceHung};
        EXPECT_EQ(state.checkPresentResult(*sc, PresentAsk{1, true}, true), c.result);
        EXPECT_STREQ(state.failureName, c.name);
        EXPECT_EQ(state.failureWhat, "a present's result");
        EXPECT_EQ(state.failureAt, 2u);
        // A later loss does not replace the first.
        EXPECT_EQ(state.checkPresentResult(*sc, PresentAsk{1, true}, true), Result::DeviceHung);
        EXPECT_STREQ(state.failureName, c.name);
        EXPECT_EQ(state.failureAt, 2u);
    }
}

TEST_F(PresentStateTest, OtherPresentResultsAreNoDeviceFailure)
{
    auto sc = chain(0);
    PresentState state;
    for (Result r : {Result::Occluded, Result::InvalidCall, Result::OutOfMemory}) {
        sc->presentCodes = {r};
        EXPECT_EQ(state.checkPresentResult(*sc, PresentAsk{1, true}, true), r);
    }
    EXPECT_EQ(state.failureName, nullptr);
    EXPECT_EQ(state.presents, 3u);
}

TEST_F(PresentStateTest, StatisticsWithoutAChainCarryTheTimingsAndTheCounts)
{
    PresentState state;
    state.refreshRate = 60;
    state.stalls = 2;
    state.roomMisses = 3;
    state.failureName = "DXGI_ERROR_DEVICE_HUNG";
    GpuTiming timing;
    PresentTimings timings;
    timings.phases = {1, 2, 3, 4, 5, 6};
    timings.lanes[0] = {"models", 2.5, 1.5};
    timings.record(1, 10);

    PresentStats s = state.stats(nullptr, timing, timings);
    EXPECT_FALSE(s.statisticsValid);
    EXPECT_EQ(s.gpuMs, -1.0);
    EXPECT_EQ(s.refreshHz, 60);
    EXPECT_EQ(s.longWaitRuns, 2u);
    EXPECT_EQ(s.waitsRanOut, 3u);
    EXPECT_EQ(s.lostReason, "DXGI_ERROR_DEVICE_HUNG");
    EXPECT_EQ(s.phaseMs[0], 1.0);
    EXPECT_EQ(s.phaseMs[5], 6.0);
    EXPECT_STREQ(s.drawSteps[0].name, "models");
    EXPECT_EQ(s.drawSteps[0].ms, 2.5);
    EXPECT_EQ(s.drawSteps[0].ranMs, 1.5);
    EXPECT_EQ(s.drawSteps[1].name, nullptr);
    EXPECT_EQ(s.presentCount, 0u);
    EXPECT_EQ(s.lastPresentCount, 0u);

    const PresentStats empty;
    EXPECT_EQ(empty.gpuMs, -1.0);
    EXPECT_FALSE(empty.statisticsValid);
    EXPECT_EQ(empty.lastPresentCount, 0u);
}

TEST_F(PresentStateTest, StatisticsOfAChainAreValidOnceItPresented)
{
    auto sc = chain(0);
    PresentState state;
    state.refreshRate = 60;
    state.refreshPeriodMs = 1000.0 / 60;
    GpuTiming timing;
    PresentTimings timings;

    PresentStats before = state.stats(sc.get(), timing, timings);
    EXPECT_FALSE(before.statisticsValid);
    EXPECT_EQ(before.lastPresentCount, 0u);

    ASSERT_EQ(state.checkPresentResult(*sc, PresentAsk{2, true}, true), Result::Ok);
    const double presentedAt = clock.nowMs();
    clock.advanceMs(5);
    ASSERT_EQ(state.checkPresentResult(*sc, PresentAsk{1, true}, true), Result::Ok);
    PresentStats s = state.stats(sc.get(), timing, timings);
    EXPECT_TRUE(s.statisticsValid);
    EXPECT_EQ(s.lastPresentCount, 2u);
    EXPECT_EQ(s.presentCount, 2u);
    EXPECT_EQ(s.refreshCount, 3u); // two refreshes, then one
    EXPECT_DOUBLE_EQ(s.refreshMs, presentedAt + 5);
}

// Both Direct3D backends read the display's refresh here, at each present: the window's
// monitor's current mode, a rate of 0 (as under an X server that states none) leaving the one
// kept. The monitor is asked again a second after it was last, or at once on another.
TEST(PresentStateRefreshTest, TheMonitorsCurrentRateIsReadAndNoneLeavesTheOneKept)
{
    plat::FakeWindow window;
    window.monitors.push_back(window.monitors[0]);
    window.monitors[1].info.device = "fake-2";
    window.monitors[1].info.rect = {window.monitors[0].info.rect.right, 0, 2 * window.monitors[0].info.rect.right,
                                    window.monitors[0].info.rect.bottom};
    PresentState state;
    struct Case {
        uint32_t hz;
        double atMs;
        bool second; // the window on the second monitor
        int32_t rate;
    };
    for (const Case& c : {Case{0, 0.0, false, 0}, Case{144, 1000.0, false, 144}, Case{0, 2000.0, false, 144},
                          Case{60, 3000.0, false, 60}, Case{75, 3999.0, false, 60}, Case{75, 4000.0, false, 75},
                          Case{50, 4001.0, true, 50}, Case{30, 4002.0, false, 30}}) {
        window.monitors[c.second ? 1 : 0].current.hz = c.hz;
        const int32_t left = c.second ? window.monitors[0].info.rect.right : 0;
        window.outer = {left, 0, left + 640, 480};
        state.readRefresh(window, c.atMs);
        EXPECT_EQ(state.refreshRate, c.rate) << c.hz << " at " << c.atMs;
        EXPECT_DOUBLE_EQ(state.refreshPeriodMs, c.rate > 0 ? 1000.0 / c.rate : 0.0) << c.hz << " at " << c.atMs;
    }
    EXPECT_EQ(displayRefreshHz(window), 30);
    window.monitors.clear();
    EXPECT_EQ(displayRefreshHz(window), 0) << "no monitor to ask";
    state.readRefresh(window, 4003.0);
    EXPECT_EQ(state.refreshRate, 30) << "no monitor to ask";
}

} // namespace
} // namespace qv
