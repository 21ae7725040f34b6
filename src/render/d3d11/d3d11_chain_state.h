#pragma once
// What the Direct3D 11 backend keeps about its swap chain's presents: the kind of chain in
// force and asked for, its frame-latency object and room, tearing, the refresh rate, the
// remakes, the counts, and the first device failure with its DXGI name.

#include "platform/gfx/result.h"
#include "render/present_types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qv {

namespace plat::gfx {
class DxgiSwapChain;
class FrameLatencyWaitable;
} // namespace plat::gfx

// A paced chain waits for room on its frame-latency object and presents at interval 0 or 1;
// a blocking chain blocks in its presents.
enum class SwapChainKind : uint8_t { Blocking = 0, Paced = 1 };
const char* swapChainKindName(SwapChainKind kind);

// The name a failed present's code has in the reports.
const char* dxgiFailureName(plat::gfx::Result code);

struct ChainState {
    std::shared_ptr<plat::gfx::FrameLatencyWaitable> waitable;
    SwapChainKind kindInForce = SwapChainKind::Blocking;
    SwapChainKind kindAsked = SwapChainKind::Blocking;
    bool hasChain = false;
    bool room = false; // the chain gave room since the last present
    bool tearing = false;
    bool pacedIntervalCap = false; // a paced chain presents at interval 0 or 1
    int32_t refreshHz = 0;
    double refreshPeriodMs = 0;
    uint64_t remakes = 0;
    uint32_t interval = 0; // of the last present
    uint64_t presents = 0;
    uint64_t prewaitedPresents = 0;
    uint64_t unsyncedPresents = 0;
    uint64_t tearingPresents = 0;
    uint64_t roomMisses = 0;
    // The device's removed reason; Ok while the device is sound or when there is none.
    std::function<plat::gfx::Result()> removedReason;
    // The watch over waits for room that run out.
    bool watching = false;
    bool watchReported = false;
    double watchStartMs = 0;
    double lastWaitMs = 0;
    // The first device failure: its name, where it was seen, the present count then.
    const char* failureName = nullptr;
    std::string failureWhat;
    uint64_t failureAtPresent = 0;
    std::string stallWhat;
    uint64_t stalls = 0;

    void setRefreshRate(int32_t hz);
    // The sync interval and whether the present may tear, for an ask and the vsync setting.
    uint32_t chooseInterval(const PresentAsk& ask, bool vsync) const;
    // Waits for room unless the ask says it was had, presents, counts, and notes a lost
    // device; gives the chain's answer.
    plat::gfx::Result present(plat::gfx::DxgiSwapChain& chain, const PresentAsk& ask, bool vsync);
    // Whether the chain has room within the time (at most a second); a run of waits that
    // runs out for three seconds is noted as a stall of "the swap chain's room".
    bool waitForRoom(double milliseconds);
    void noteStall(const std::string& what);
    void noteFailure(plat::gfx::Result result, const std::string& where);
};

} // namespace qv
