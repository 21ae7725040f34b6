#pragma once
// The swap chain's buffers as the device layer's textures, each with a render-target view:
// taken when the chain is made or resized, and let go of, all at once after the GPU has
// finished with them, before the chain may resize.

#include "render/d3d12/device/d3d12_texture.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

namespace plat::gfx {
class DxgiSwapChain12;
}

class D3D12Gpu;

class D3D12ChainBuffers {
public:
    static constexpr uint32_t maxBuffers = 3;

    // Takes buffers 0 to the chain's count − 1; false, "cannot take the swap chain's
    // buffers", when one cannot be had or given a view.
    [[nodiscard]] bool takeSwapChainBuffers(D3D12Gpu& gpu, plat::gfx::DxgiSwapChain12& chain, std::string* error);
    // Waits for the GPU, then frees the buffers' views and references at once.
    void release(D3D12Gpu& gpu);
    // Resizes the chain, keeping its count and format, and takes its buffers again either
    // way; a chain of the paced kind keeps its frame-latency object and, when allowed,
    // tearing. false, with a line in the log, when the chain would not resize.
    [[nodiscard]] bool resize(D3D12Gpu& gpu, plat::gfx::DxgiSwapChain12& chain, uint32_t width, uint32_t height,
                              int32_t kind, bool tearing);

    D3D12Texture& buffer(uint32_t index) { return buffers_[index]; }
    const D3D12Texture& buffer(uint32_t index) const { return buffers_[index]; }
    uint32_t count() const { return count_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    std::array<D3D12Texture, maxBuffers> buffers_;
    uint32_t count_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

} // namespace qv
