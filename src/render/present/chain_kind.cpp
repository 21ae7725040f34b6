#include "render/present/chain_kind.h"

#include "render/present/present_state.h"

namespace qv {

namespace gfx = plat::gfx;

const char* chainKindName(int32_t kind)
{
    return kind == PresentState::kPaced ? "paced" : "blocking";
}

uint32_t chainKindFlags(int32_t kind, bool tearing)
{
    if (kind != PresentState::kPaced)
        return 0;
    return gfx::kSwapChainFrameLatencyWaitable | (tearing ? gfx::kSwapChainAllowTearing : 0u);
}

gfx::DxgiSwapChainDesc chainKindDesc(int32_t kind, bool tearing)
{
    gfx::DxgiSwapChainDesc desc;
    desc.width = 0;
    desc.height = 0;
    desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.sampleCount = 1;
    desc.bufferUsage = gfx::kUsageRenderTargetOutput;
    desc.windowed = true;
    desc.swapEffect = gfx::DxgiSwapEffect::FlipDiscard;
    desc.bufferCount = kind == PresentState::kPaced ? 3 : 2;
    desc.flags = chainKindFlags(kind, tearing);
    return desc;
}

} // namespace qv
