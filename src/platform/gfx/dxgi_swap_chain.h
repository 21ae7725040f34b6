#pragma once
// The swap chain a Direct3D 11 device presents through. Its buffers are real textures of the
// device; a present shows the back buffer's pixels in the window, counts, and signals the
// frame-latency object (the frame is done at once). When the device's work runs on an
// executor, the window shows each picture late: the present hands the frame to the device
// and shows the newest earlier one whose work is done, waiting only when more pictures than
// the chain's frame latency would be pending, so that the device draws while the host makes
// the next frames; the frame-latency object gets the frame's room back once its work is
// done; showPresented shows the last one without waiting for another present. As Direct3D
// 11 has it, buffer 0 is the back buffer for the chain's whole life: a view made of it once
// draws every frame shown.

#include "platform/gfx/d3d11_objects.h"
#include "platform/gfx/dxgi_swap_chain_base.h"

#include <string>
#include <vector>

namespace qv::plat::gfx {

class D3d11Device;

class DxgiSwapChain : public DxgiSwapChainBase {
public:
    // Made by DxgiFactory::createSwapChain; the reason tells a refusal.
    static Result make(Ref<DxgiFactory> factory, D3d11Device& device, const DxgiSwapChainDesc& desc, Window& window,
                       Ref<DxgiSwapChain>& out, std::string& reason);
    ~DxgiSwapChain() override;

    // Buffer 0 is the back buffer every present shows.
    Result getBuffer(uint32_t index, Ref<D3d11Texture2D>& out);
    // Waits for the last present's picture, when the window does not show it yet, and shows it.
    void showPresented();

private:
    DxgiSwapChain(Ref<DxgiFactory> factory, D3d11Device& device, const DxgiSwapChainDesc& desc, Window& window);

    bool deviceRemoved() const override;
    Result makeBuffers(std::string& reason) override;
    std::vector<uint32_t> bufferReferences() const override;
    // The last picture presented is shown before its buffer goes, and the device forgets
    // what it recorded of the buffers.
    void beforeResize() override;
    void showBackBuffer() override;
    void giveRoomBack() override;

    Ref<D3d11Device> device_;
    std::vector<Ref<D3d11Texture2D>> buffers_;
    // The back buffer's picture for the window, converted again only once it is written
    // (a late read back's bytes, when an executor draws, are always new).
    ShownPicture picture_;
};

} // namespace qv::plat::gfx
