#include "render/d3d11/d3d11_chain_state.h"

#include "platform/gfx/dxgi_swap_chain.h"
#include "render/d3d11/steady_ms.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace gfx = plat::gfx;

namespace {

bool losesDevice(gfx::Result result)
{
    return result == gfx::Result::DeviceRemoved || result == gfx::Result::DeviceHung ||
           result == gfx::Result::DeviceReset || result == gfx::Result::DriverInternalError;
}

} // namespace

const char* swapChainKindName(SwapChainKind kind)
{
    return kind == SwapChainKind::Paced ? "paced" : "blocking";
}

const char* dxgiFailureName(gfx::Result code)
{
    switch (code) {
    case gfx::Result::InvalidCall: return "DXGI_ERROR_INVALID_CALL";
    case gfx::Result::DeviceRemoved: return "DXGI_ERROR_DEVICE_REMOVED";
    case gfx::Result::DeviceHung: return "DXGI_ERROR_DEVICE_HUNG";
    case gfx::Result::DeviceReset: return "DXGI_ERROR_DEVICE_RESET";
    case gfx::Result::DriverInternalError: return "DXGI_ERROR_DRIVER_INTERNAL_ERROR";
    default: return "an error DXGI gives no name here";
    }
}

void ChainState::setRefreshRate(int32_t hz)
{
    if (hz <= 0)
        return;
    refreshHz = hz;
    refreshPeriodMs = 1000.0 / hz;
}

uint32_t ChainState::chooseInterval(const PresentAsk& ask, bool vsync) const
{
    const bool paced = kindInForce == SwapChainKind::Paced;
    const int32_t largest = paced && pacedIntervalCap ? 1 : 4;
    if (ask.interval != -1)
        return uint32_t(std::clamp(ask.interval, 0, largest));
    if (!vsync)
        return 0;
    if (paced)
        return 1;
    const int32_t n = (refreshHz + 30) / 60;
    if (refreshHz >= 59 && n >= 1 && n <= largest && refreshHz >= n * 60 - 1 && refreshHz <= n * 60 + 1)
        return uint32_t(n);
    return 0;
}

gfx::Result ChainState::present(gfx::DxgiSwapChain& swapChain, const PresentAsk& ask, bool vsync)
{
    const bool waited = ask.paced;
    if (!waited && !waitForRoom(1000.0))
        ++roomMisses;
    room = false;
    interval = chooseInterval(ask, vsync);
    const bool tears = interval == 0 && kindInForce == SwapChainKind::Paced && tearing;
    ++presents;
    prewaitedPresents += waited ? 1 : 0;
    unsyncedPresents += interval == 0 ? 1 : 0;
    tearingPresents += tears ? 1 : 0;
    const gfx::Result result = swapChain.present(interval, tears ? gfx::kPresentAllowTearing : 0);
    if (losesDevice(result))
        noteFailure(result, "a present's result");
    return result;
}

bool ChainState::waitForRoom(double milliseconds)
{
    if (!waitable || room)
        return true;
    const uint32_t waitMs = milliseconds > 0 ? uint32_t(std::ceil(std::min(milliseconds, 1000.0))) : 0;
    const bool signalled = waitable->wait(waitMs);
    const double now = steadyMs();
    if (signalled) {
        room = true;
        watching = false;
        return true;
    }
    if (!watching || now - lastWaitMs >= 2000.0) {
        watching = true;
        watchReported = false;
        watchStartMs = now;
    }
    lastWaitMs = now;
    if (!watchReported && now - watchStartMs >= 3000.0) {
        watchReported = true;
        noteStall("the swap chain's room");
    }
    return false;
}

void ChainState::noteStall(const std::string& what)
{
    const gfx::Result reason = removedReason ? removedReason() : gfx::Result::Ok;
    if (gfx::failed(reason)) {
        noteFailure(reason, "three seconds of waits for " + what + " that ran out");
        return;
    }
    ++stalls;
    stallWhat = what;
}

void ChainState::noteFailure(gfx::Result result, const std::string& where)
{
    if (failureName)
        return;
    const gfx::Result reason = removedReason ? removedReason() : gfx::Result::Ok;
    failureName = dxgiFailureName(gfx::failed(reason) ? reason : result);
    failureWhat = where;
    failureAtPresent = presents;
}

} // namespace qv
