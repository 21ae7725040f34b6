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

#include "platform/gfx/d3d12_queue.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/dxgi_swap_chain_base.h"
#include "platform/gfx/late_pictures.h"

#include <memory>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class D3d12Executor;

class DxgiSwapChain12 : public DxgiSwapChainBase {
public:
    // Made by DxgiFactory::createSwapChainForQueue; the reason tells a refusal.
    static Result make(Ref<DxgiFactory> factory, D3d12CommandQueue& queue, const DxgiSwapChainDesc& desc,
                       Window& window, Ref<DxgiSwapChain12>& out, std::string& reason);
    ~DxgiSwapChain12() override;

    // Buffer `index` itself (not counted from the back buffer), for the interface asked,
    // with a reference of its own.
    Result getBuffer(uint32_t index, REFIID iid, void** out);
    // After a resize the back buffer is buffer 0 again.
    uint32_t currentBackBufferIndex() const { return current_; }

private:
    DxgiSwapChain12(Ref<DxgiFactory> factory, D3d12CommandQueue& queue, const DxgiSwapChainDesc& desc, Window& window);

    bool deviceRemoved() const override;
    // The pictures still pending on the device are let go of with the old buffers.
    Result makeBuffers(std::string& reason) override;
    std::vector<uint32_t> bufferReferences() const override;
    void showBackBuffer() override;
    void giveRoomBack() override;
    // Hands the back buffer's copy to the executor and shows the picture due; false when the
    // device cannot copy it (the host then reads the back buffer itself).
    bool presentLate(D3d12Executor& executor);

    Ref<D3d12CommandQueue> queue_;
    std::vector<Ref<D3d12Resource>> buffers_;
    uint32_t current_ = 0;
    // One a buffer: a chain whose buffers take turns converts none of them again while
    // none is written.
    std::vector<ShownPicture> pictures_;
    // The pictures copied on the device: a read-back buffer a slot, the pictures pending, and
    // the one shown, laid out as a buffer's memory is.
    std::vector<Ref<D3d12Resource>> lateCopies_;
    std::shared_ptr<LatePictures> late_ = std::make_shared<LatePictures>();
    std::unique_ptr<Resource> lateShown_;
    ShownPicture latePicture_;
};

} // namespace qv::plat::gfx
