#pragma once

// How a backend presents: how long to wait for room in the swap chain's queue, which
// sync interval and flags each present uses, what to count, and how a lost device or a
// queue that stays full is named for the reports. Both Direct3D backends own one.

#include "platform/gfx/result.h"
#include "render/present/stall_watch.h"
#include "render/present_types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

namespace plat {
class Window;
}

namespace plat::gfx {
class DxgiSwapChainBase;
class FrameLatencyWaitable;
} // namespace plat::gfx

class GpuTiming;
class PresentTimings;

// The name the reports give a device failure's code.
const char* presentFailureName(plat::gfx::Result code);
// The refresh of the monitor nearest the window in whole hertz: its current mode's, or 0 when
// the monitor or its mode cannot be read.
int32_t displayRefreshHz(const plat::Window& window);

class PresentState {
public:
    static constexpr int32_t kPaced = 1; // a flip chain with a frame-latency object; else blocking

    // Takes a new chain (or none) in place of the old one. A paced chain is given a frame
    // latency of two through its DXGI 1.3 side and its frame-latency object is borrowed;
    // false with the reason when it has no such side or gives no object, and its presents
    // then do not wait for room.
    [[nodiscard]] bool attachSwapChain(plat::gfx::DxgiSwapChainBase* chain, std::string& reason);
    // Lets the chain go: none is presented, and there is no room to wait for.
    void detachSwapChain();
    // Presents the chain and returns its result. Unless the ask says the caller waited,
    // waits for room first; chooses the interval from the ask, the vsync setting, the
    // kind of chain and the refresh rate; names the first device failure.
    plat::gfx::Result checkPresentResult(plat::gfx::DxgiSwapChainBase& chain, const PresentAsk& ask, bool vsync);
    // Whether the chain has room, waiting up to the time (at most a second; 0 or less only
    // looks). Waits that keep running out for three seconds are reported once as a stall.
    bool waitForRoom(double milliseconds);
    // The statistics record: the ledger's last GPU frame, the newest timings, the counts,
    // and the chain's frame statistics when there is a chain that gives them (without one,
    // the record without the chain's counts and frame statistics).
    PresentStats stats(const plat::gfx::DxgiSwapChainBase* chain, const GpuTiming& timing,
                       const PresentTimings& timings) const;
    // A wait of that name ran out for three seconds: a device failure when the device says
    // it is lost, else one more stall.
    void noteStall(const std::string& name);
    // Records the first device failure; later ones are ignored.
    void noteFailure(plat::gfx::Result code, const std::string& what);
    // The interval a present with this ask uses, and its flags.
    int32_t chooseInterval(const PresentAsk& ask, bool vsync) const;
    uint32_t presentFlags(int32_t interval) const;
    // The refresh of the window's monitor, read where both Direct3D backends read it: a rate
    // the monitor gives replaces the one kept, with its period; a monitor that gives none
    // leaves them as they were (0 until one is read). The monitor is asked again a second
    // after it was last, or at once when the window is on another.
    void readRefresh(const plat::Window& window);
    void readRefresh(const plat::Window& window, double nowMs);

    // Set by the backend as it makes its swap chain and reads the display.
    plat::gfx::FrameLatencyWaitable* waitable = nullptr; // borrowed from the swap chain
    int32_t mode = 0;
    int32_t askedMode = 0; // the kind of chain the settings ask for
    bool hasSwapChain = false;
    bool roomSignalled = false; // the waitable was signalled since the last present
    bool tearingSupported = false;
    bool pacedIntervalCap = false; // paced chains use no interval above 1
    int32_t refreshRate = 0;       // whole hertz; 0 until read
    int32_t interval = 0;          // of the last present
    double refreshPeriodMs = 0.0;  // 0 until the refresh rate is read
    uint32_t refreshMonitor = 0;   // the plat::MonitorId it was last read of
    double refreshReadMs = -1.0;   // when, on the monotonic clock; -1 before
    uint64_t remakes = 0;          // swap chains made again
    // The device's removed reason; empty when the backend gives none.
    std::function<plat::gfx::Result()> removedReason;

    uint64_t presents = 0;
    uint64_t prewaitedPresents = 0; // the caller had waited for room
    uint64_t unsyncedPresents = 0;  // interval 0
    uint64_t tearingPresents = 0;
    uint64_t roomMisses = 0; // the present's own wait for room ran out

    StallWatch stallWatch; // of the waits for room

    const char* failureName = nullptr; // none until the first failure
    std::string failureWhat;
    uint64_t failureAt = 0; // the present count when it happened
    std::string stallWhat;
    uint64_t stalls = 0;
};

} // namespace qv
