#include "render/d3d12/device/d3d12_chain.h"

#include "base/format_text.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/log.h"
#include "render/d3d12/device/d3d12_gpu.h"
#include "render/present/chain_kind.h"
#include "render/present/present_report.h"
#include "render/present/present_window.h"

namespace qv {

namespace gfx = plat::gfx;

namespace {

// More queued than this is a count the chain got wrong.
constexpr int32_t kMostQueued = 16;

} // namespace

bool D3D12Chain::make(gfx::DxgiFactory* factory, PresentWindow& surface, std::string* error)
{
    return makeOfKind(factory, surface, askedKind_, error);
}

bool D3D12Chain::makeOfKind(gfx::DxgiFactory* factory, PresentWindow& surface, int32_t kind, std::string* error)
{
    if (!factory || !surface) {
        if (error)
            *error = "no factory or window to make the swap chain with";
        return false;
    }
    state_.mode = kind;
    state_.tearingSupported = factory->supportsTearing();
    chain_.reset();
    const gfx::Result made = factory->createSwapChainForQueue(
        gpu_.queue(), chainKindDesc(kind, state_.tearingSupported), *surface, chain_);
    if (gfx::failed(made)) {
        chain_.reset();
        if (error)
            *error = "CreateSwapChainForHwnd " + gfx::resultText(made);
        return false;
    }
    // A paced chain without its latency object is still used; its presents do not wait.
    std::string reason;
    if (!state_.attachSwapChain(chain_.get(), reason))
        logStatus("d3d12", "%s; its presents are not paced by its room", reason.c_str());
    return buffers_.takeSwapChainBuffers(gpu_, *chain_, error);
}

bool D3D12Chain::remake(gfx::DxgiFactory* factory, PresentWindow& surface)
{
    if (!chain_ || askedKind_ == state_.mode)
        return false;
    drop();
    // The reason the kind asked cannot be made is logged; the kind it had is made again.
    remakeChainOfKind("d3d12", state_, askedKind_,
                      [&](int32_t kind, bool fallback) { return tryMakeSwapChain(factory, surface, kind, !fallback); });
    return true;
}

bool D3D12Chain::tryMakeSwapChain(gfx::DxgiFactory* factory, PresentWindow& surface, int32_t kind, bool logFailure)
{
    std::string error;
    if (makeOfKind(factory, surface, kind, &error))
        return true;
    if (logFailure)
        logStatus("d3d12", "%s", error.c_str());
    chain_.reset();
    state_.detachSwapChain();
    return false;
}

bool D3D12Chain::resize(uint32_t width, uint32_t height)
{
    if (width == buffers_.width() && height == buffers_.height())
        return false;
    static_cast<void>(buffers_.resize(gpu_, *chain_, width, height, state_.mode, state_.tearingSupported));
    ++resizes_;
    return true;
}

void D3D12Chain::drop()
{
    if (chain_)
        releaseBuffers();
    chain_.reset();
    state_.detachSwapChain();
}

void D3D12Chain::forgetFailure()
{
    state_.failureName = nullptr;
    state_.failureWhat.clear();
}

bool D3D12Chain::waitForRoom(double ms)
{
    return !chain_ || state_.waitForRoom(ms);
}

gfx::Result D3D12Chain::present(const PresentAsk& ask, bool vsync)
{
    const gfx::Result result = state_.checkPresentResult(*chain_, ask, vsync);
    if (gfx::succeeded(result))
        ++presents_;
    return result;
}

int32_t D3D12Chain::queued() const
{
    if (!chain_)
        return -1;
    uint32_t last = 0;
    gfx::DxgiFrameStatistics stats;
    if (gfx::failed(chain_->lastPresentCount(last)) || gfx::failed(chain_->frameStatistics(stats)) ||
        stats.presentCount == 0)
        return -1;
    const int64_t queued = int64_t(last) - int64_t(stats.presentCount);
    return queued >= 0 && queued <= kMostQueued ? int32_t(queued) : -1;
}

PresentStats D3D12Chain::stats(const GpuTiming& timing, const PresentTimings& timings) const
{
    return state_.stats(chain_.get(), timing, timings);
}

std::string D3D12Chain::windowText() const
{
    return strprintf("window %ux%u; %s; the last present held %d refreshes", buffers_.width(), buffers_.height(),
                     refreshText(state_).c_str(), state_.interval);
}

std::string D3D12Chain::presentLine() const
{
    return presentReport(state_);
}

std::string D3D12Chain::sizeText() const
{
    return strprintf("swap chain %ux%u, %llu resizes", buffers_.width(), buffers_.height(),
                     static_cast<unsigned long long>(resizes_));
}

} // namespace qv
