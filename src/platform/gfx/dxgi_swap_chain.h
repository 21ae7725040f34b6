#pragma once
// A flip-model swap chain over the host window. Its buffers are real textures of the
// device; a present shows the back buffer's pixels in the window, counts, and signals the
// frame-latency object (the frame is done at once). When the device's work runs on an
// executor, the window shows each picture late: the present hands the frame to the device
// and shows the newest earlier one whose work is done, waiting only when more pictures than
// the chain's frame latency would be pending, so that the device draws while the host makes
// the next frames; the frame-latency object gets the frame's room back once its work is
// done; showPresented shows the last one without waiting for another present. As Direct3D
// 11 has it, buffer 0 is the
// back buffer for the chain's whole life: a view made of it once draws every frame shown.
// Presents can be scripted to answer given codes instead. The window must outlive the
// chain, as a real window outlives the chains that present to it.

#include "platform/gfx/d3d11_objects.h"
#include "platform/gfx/dxgi_frame_latency.h"
#include "platform/gfx/dxgi_presentation.h"
#include "platform/gfx/dxgi_types.h"
#include "platform/gfx/ref_counted.h"
#include "platform/gfx/result.h"
#include "platform/surface.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class D3d11Device;
class DxgiFactory;

class DxgiSwapChain : public RefCounted, private DxgiFrameLatency {
public:
    // Made by DxgiFactory::createSwapChain; the reason tells a refusal.
    static Result make(Ref<DxgiFactory> factory, D3d11Device& device, const DxgiSwapChainDesc& desc, Window& window,
                       Ref<DxgiSwapChain>& out, std::string& reason);
    ~DxgiSwapChain() override;

    // Buffer 0 is the back buffer every present shows.
    Result getBuffer(uint32_t index, Ref<D3d11Texture2D>& out);
    Result present(uint32_t syncInterval, uint32_t flags);
    // Waits for the last present's picture, when the window does not show it yet, and shows it.
    void showPresented();
    // 0 buffers, a width or height of 0 and an unknown format keep what the chain has.
    // Refused while anything outside the chain holds one of its buffers.
    Result resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags);
    const DxgiSwapChainDesc& desc() const { return desc_; }

    // The chain's DXGI 1.3 side; NoInterface, and none, when its factory's DXGI is older.
    Result queryFrameLatency(DxgiFrameLatency*& out);

    Result lastPresentCount(uint32_t& count) const;
    // FrameStatisticsDisjoint until the first present.
    Result frameStatistics(DxgiFrameStatistics& out) const;

    // The test's side: codes the next presents answer, in order (a failure shows nothing).
    std::deque<Result> presentCodes;
    uint64_t presents() const { return log_.presents; }
    uint64_t tearingPresents() const { return log_.tearingPresents; }
    uint32_t lastSyncInterval() const { return log_.lastInterval; }

private:
    Result setMaximumFrameLatency(uint32_t frames) override;
    uint32_t maximumFrameLatency() const override { return latency_; }
    std::shared_ptr<FrameLatencyWaitable> frameLatencyWaitable() const override { return waitable_; }

    DxgiSwapChain(Ref<DxgiFactory> factory, D3d11Device& device, const DxgiSwapChainDesc& desc, Window& window);
    Result makeBuffers(std::string& reason);

    Ref<DxgiFactory> factory_;
    Ref<D3d11Device> device_;
    DxgiSwapChainDesc desc_;
    Window& window_;
    std::vector<Ref<D3d11Texture2D>> buffers_;
    uint32_t latency_ = 1;
    std::shared_ptr<FrameLatencyWaitable> waitable_;
    // The back buffer's picture for the window, converted again only once it is written
    // (a late read back's bytes, when an executor draws, are always new).
    ShownPicture picture_;
    PresentLog log_;
};

} // namespace qv::plat::gfx
