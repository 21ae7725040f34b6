#include "render/d3d12/device/d3d12_chain_buffers.h"

#include "platform/gfx/dxgi_swap_chain12.h"
#include "platform/log.h"
#include "render/d3d12/device/d3d12_gpu.h"
#include "render/present/chain_kind.h"

#include <algorithm>

namespace qv {

namespace gfx = plat::gfx;

bool D3D12ChainBuffers::takeSwapChainBuffers(D3D12Gpu& gpu, gfx::DxgiSwapChain12& chain, std::string* error)
{
    count_ = std::min(chain.desc().bufferCount, maxBuffers);
    for (uint32_t i = 0; i < count_; ++i) {
        D3D12Held<ID3D12Resource> resource;
        if (gfx::failed(chain.getBuffer(i, IID_PPV_ARGS(&resource))) ||
            !gpu.wrapBackBuffer(std::move(resource), buffers_[i])) {
            if (error)
                *error = "cannot take the swap chain's buffers";
            return false;
        }
    }
    width_ = buffers_[0].width;
    height_ = buffers_[0].height;
    return true;
}

void D3D12ChainBuffers::release(D3D12Gpu& gpu)
{
    gpu.finish();
    for (D3D12Texture& buffer : buffers_) {
        gpu.freeViews(buffer);
        buffer.resource.Reset();
    }
}

bool D3D12ChainBuffers::resize(D3D12Gpu& gpu, gfx::DxgiSwapChain12& chain, uint32_t width, uint32_t height,
                               int32_t kind, bool tearing)
{
    release(gpu);
    const gfx::Result result = chain.resizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN,
                                                   chainKindFlags(kind, tearing));
    if (gfx::failed(result))
        logStatus("d3d12", "cannot resize the swap chain to %ux%u (%s)", width, height,
                  gfx::resultText(result).c_str());
    // The old buffers, or the new, are taken again in any case.
    static_cast<void>(takeSwapChainBuffers(gpu, chain, nullptr));
    return gfx::succeeded(result);
}

} // namespace qv
