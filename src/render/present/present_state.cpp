#include "render/present/present_state.h"

#include "base/time_units.h"
#include "platform/clock.h"
#include "platform/gfx/dxgi_swap_chain_base.h"
#include "platform/gfx/frame_latency_waitable.h"
#include "platform/window.h"
#include "render/present/gpu_timing.h"
#include "render/present/present_timings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qv {

using plat::gfx::Result;

namespace {

// The chains' frame statistics time their refreshes in nanoseconds of the steady clock.
constexpr double kSyncTicksPerMs = 1e6;
constexpr double kLongestWaitMs = 1000.0;
constexpr uint32_t kPacedFrameLatency = 2;
// The monitor's mode is asked of the display server, a round trip each time: the presents
// ask again this often on the same monitor, and at once on another.
constexpr double kRefreshReadMs = 1000.0;

bool losesDevice(Result code)
{
    return code == Result::DeviceRemoved || code == Result::DeviceHung || code == Result::DeviceReset ||
           code == Result::DriverInternalError;
}

} // namespace

const char* presentFailureName(Result code)
{
    switch (code) {
    case Result::InvalidCall: return "DXGI_ERROR_INVALID_CALL";
    case Result::DeviceRemoved: return "DXGI_ERROR_DEVICE_REMOVED";
    case Result::DeviceHung: return "DXGI_ERROR_DEVICE_HUNG";
    case Result::DeviceReset: return "DXGI_ERROR_DEVICE_RESET";
    case Result::DriverInternalError: return "DXGI_ERROR_DRIVER_INTERNAL_ERROR";
    default: return "an error DXGI gives no name here";
    }
}

bool PresentState::attachSwapChain(plat::gfx::DxgiSwapChainBase* chain, std::string& reason)
{
    detachSwapChain();
    hasSwapChain = chain != nullptr;
    if (mode != kPaced || !chain)
        return hasSwapChain;
    plat::gfx::DxgiFrameLatency* side = nullptr;
    static_cast<void>(chain->queryFrameLatency(side));
    if (!side) {
        reason = "the swap chain is not a DXGI 1.3 one (IDXGISwapChain2)";
        return false;
    }
    if (plat::gfx::failed(side->setMaximumFrameLatency(kPacedFrameLatency)) || !side->frameLatencyWaitable()) {
        reason = "the swap chain gave no frame latency object";
        return false;
    }
    waitable = side->frameLatencyWaitable().get();
    return true;
}

void PresentState::detachSwapChain()
{
    waitable = nullptr;
    roomSignalled = false;
    hasSwapChain = false;
}

int32_t PresentState::chooseInterval(const PresentAsk& ask, bool vsync) const
{
    const int32_t largest = mode == kPaced && pacedIntervalCap ? 1 : 4;
    if (ask.interval != -1)
        return std::clamp(ask.interval, 0, largest);
    if (!vsync)
        return 0;
    if (mode == kPaced)
        return 1;
    const int32_t n = (refreshRate + 30) / 60;
    if (refreshRate >= 59 && n >= 1 && n <= largest && refreshRate >= n * 60 - 1 && refreshRate <= n * 60 + 1)
        return n;
    return 0;
}

uint32_t PresentState::presentFlags(int32_t chosen) const
{
    return chosen == 0 && mode == kPaced && tearingSupported ? plat::gfx::kPresentAllowTearing : 0;
}

Result PresentState::checkPresentResult(plat::gfx::DxgiSwapChainBase& chain, const PresentAsk& ask, bool vsync)
{
    if (!ask.paced && !waitForRoom(kLongestWaitMs))
        ++roomMisses;
    roomSignalled = false;
    interval = chooseInterval(ask, vsync);
    const uint32_t flags = presentFlags(interval);
    ++presents;
    if (ask.paced)
        ++prewaitedPresents;
    if (interval == 0)
        ++unsyncedPresents;
    if (flags & plat::gfx::kPresentAllowTearing)
        ++tearingPresents;
    const Result result = chain.present(uint32_t(interval), flags);
    if (losesDevice(result))
        noteFailure(result, "a present's result");
    return result;
}

bool PresentState::waitForRoom(double milliseconds)
{
    if (!waitable || roomSignalled)
        return true;
    const uint32_t waitMs = milliseconds > 0 ? uint32_t(std::ceil(std::min(milliseconds, kLongestWaitMs))) : 0;
    roomSignalled = waitable->wait(waitMs);
    if (roomSignalled) {
        stallWatch.succeeded();
        return true;
    }
    if (stallWatch.failed(monotonicMs()))
        noteStall("the swap chain's room");
    return false;
}

void PresentState::noteStall(const std::string& name)
{
    const Result reason = removedReason ? removedReason() : Result::Ok;
    if (plat::gfx::failed(reason)) {
        noteFailure(reason, "three seconds of waits for " + name + " that ran out");
        return;
    }
    ++stalls;
    stallWhat = name;
}

void PresentState::noteFailure(Result code, const std::string& what)
{
    if (failureName)
        return;
    if (removedReason) {
        const Result reason = removedReason();
        if (plat::gfx::failed(reason))
            code = reason;
    }
    failureName = presentFailureName(code);
    failureWhat = what;
    failureAt = presents;
}

PresentStats PresentState::stats(const plat::gfx::DxgiSwapChainBase* chain, const GpuTiming& timing,
                                 const PresentTimings& timings) const
{
    PresentStats s;
    s.gpuMs = timing.lastFrameMs();
    s.refreshHz = refreshRate;
    if (failureName)
        s.lostReason = failureName;
    s.longWaitRuns = stalls;
    s.waitsRanOut = roomMisses;
    if (const PresentTimings::FrameTimes* newest = timings.newest())
        std::copy(newest->phases.begin(), newest->phases.end(), s.phaseMs);
    for (uint32_t i = 0; i < PresentTimings::kLanes; ++i) {
        const PresentTimings::Lane& lane = timings.lastLanes[i];
        s.drawSteps[i] = PresentDrawStep{lane.name, lane.wallMs, lane.cpuMs};
    }
    if (!chain)
        return s;
    uint32_t lastCount = 0;
    if (plat::gfx::succeeded(chain->lastPresentCount(lastCount)))
        s.lastPresentCount = lastCount;
    plat::gfx::DxgiFrameStatistics frame;
    if (plat::gfx::failed(chain->frameStatistics(frame)) || frame.presentCount == 0 || frame.syncTime == 0)
        return s;
    s.statisticsValid = true;
    s.presentCount = frame.presentCount;
    s.refreshCount = frame.presentRefreshCount;
    s.refreshMs = double(frame.syncTime) / kSyncTicksPerMs;
    if (frame.syncRefreshCount != frame.presentRefreshCount && refreshPeriodMs > 0)
        s.refreshMs -= (double(frame.syncRefreshCount) - double(frame.presentRefreshCount)) * refreshPeriodMs;
    return s;
}

int32_t displayRefreshHz(const plat::Window& window)
{
    plat::MonitorInfo monitor;
    plat::ScreenMode screen;
    if (!window.describeMonitor(window.monitor(), monitor) || !window.currentMode(monitor.device, screen))
        return 0;
    return int32_t(screen.hz);
}

void PresentState::readRefresh(const plat::Window& window)
{
    readRefresh(window, monotonicMs());
}

void PresentState::readRefresh(const plat::Window& window, double nowMs)
{
    const plat::MonitorId monitor = window.monitor();
    if (refreshReadMs >= 0.0 && monitor == refreshMonitor && nowMs - refreshReadMs < kRefreshReadMs)
        return;
    refreshMonitor = monitor;
    refreshReadMs = nowMs;
    const int32_t hz = displayRefreshHz(window);
    if (hz <= 0)
        return;
    refreshRate = hz;
    refreshPeriodMs = 1000.0 / refreshRate;
}

} // namespace qv
