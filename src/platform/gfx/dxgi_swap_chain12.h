#pragma once
// A flip-model swap chain made from a Direct3D 12 direct queue, over the host window. Its
// buffers are committed resources of the queue's device, made in the PRESENT state (and
// layout), which GetBuffer hands out as ID3D12Resource; the back buffer is the one at
// the current index, which each present moves on. Without an executor the queue performs
// its lists as they are executed, so a present shows what was written into the back buffer
// so far. With one, a present has the device copy the back buffer into a read-back buffer
// of the chain's own after the frame's work, and shows the newest earlier picture whose
// work is done, waiting only when more pictures than the chain's frame latency would be
// pending; the frame-latency object gets a frame's room back once its work is done.
// Presents can be scripted to answer given codes instead. The window must outlive the chain.

#include "platform/gfx/d3d12_queue.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/dxgi_frame_latency.h"
#include "platform/gfx/dxgi_presentation.h"
#include "platform/gfx/dxgi_types.h"
#include "platform/gfx/late_pictures.h"
#include "platform/gfx/ref_counted.h"
#include "platform/gfx/result.h"
#include "platform/surface.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class D3d12Executor;
class DxgiFactory;

class DxgiSwapChain12 : public RefCounted, private DxgiFrameLatency {
public:
    // Made by DxgiFactory::createSwapChainForQueue; the reason tells a refusal.
    static Result make(Ref<DxgiFactory> factory, D3d12CommandQueue& queue, const DxgiSwapChainDesc& desc,
                       Window& window, Ref<DxgiSwapChain12>& out, std::string& reason);
    ~DxgiSwapChain12() override;

    // Buffer `index` itself (not counted from the back buffer), for the interface asked,
    // with a reference of its own.
    Result getBuffer(uint32_t index, REFIID iid, void** out);
    uint32_t currentBackBufferIndex() const { return current_; }
    Result present(uint32_t syncInterval, uint32_t flags);
    // 0 buffers, a width or height of 0 and an unknown format keep what the chain has.
    // Refused while anything outside the chain holds one of its buffers. The back
    // buffer is buffer 0 again afterwards.
    Result resizeBuffers(uint32_t count, uint32_t width, uint32_t height, Format format, uint32_t flags);
    const DxgiSwapChainDesc& desc() const { return desc_; }

    // The chain's DXGI 1.3 side; NoInterface, and none, when its factory's DXGI is older.
    Result queryFrameLatency(DxgiFrameLatency*& out);

    Result lastPresentCount(uint32_t& count) const;
    // FrameStatisticsDisjoint until the first present.
    Result frameStatistics(DxgiFrameStatistics& out) const { return log_.frameStatistics(out); }

    // The test's side: codes the next presents answer, in order (a failure shows nothing).
    std::deque<Result> presentCodes;
    uint64_t presents() const { return log_.presents; }
    uint64_t tearingPresents() const { return log_.tearingPresents; }
    uint32_t lastSyncInterval() const { return log_.lastInterval; }

private:
    Result setMaximumFrameLatency(uint32_t frames) override;
    uint32_t maximumFrameLatency() const override { return latency_; }
    std::shared_ptr<FrameLatencyWaitable> frameLatencyWaitable() const override { return waitable_; }

    DxgiSwapChain12(Ref<DxgiFactory> factory, D3d12CommandQueue& queue, const DxgiSwapChainDesc& desc, Window& window);
    Result makeBuffers(std::string& reason);
    // Hands the back buffer's copy to the executor and shows the picture due; false when the
    // device cannot copy it (the host then reads the back buffer itself).
    bool presentLate(D3d12Executor& executor);

    Ref<DxgiFactory> factory_;
    Ref<D3d12CommandQueue> queue_;
    DxgiSwapChainDesc desc_;
    Window& window_;
    std::vector<Ref<D3d12Resource>> buffers_;
    uint32_t current_ = 0;
    uint32_t latency_ = 1;
    std::shared_ptr<FrameLatencyWaitable> waitable_;
    // One a buffer: a chain whose buffers take turns converts none of them again while
    // none is written.
    std::vector<ShownPicture> pictures_;
    // The pictures copied on the device: a read-back buffer a slot, the pictures pending, and
    // the one shown, laid out as a buffer's memory is.
    std::vector<Ref<D3d12Resource>> lateCopies_;
    std::shared_ptr<LatePictures> late_ = std::make_shared<LatePictures>();
    std::unique_ptr<Resource> lateShown_;
    ShownPicture latePicture_;
    PresentLog log_;
};

} // namespace qv::plat::gfx
