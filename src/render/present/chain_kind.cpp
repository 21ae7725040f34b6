#include "render/present/chain_kind.h"

#include "platform/log.h"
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

void remakeChainOfKind(const char* tag, PresentState& state, int32_t& asked,
                       const std::function<bool(int32_t kind, bool fallback)>& make)
{
    const int32_t old = state.mode;
    if (make(asked, false)) {
        ++state.remakes;
        return;
    }
    logStatus(tag, "cannot make the %s swap chain; the %s one made again", chainKindName(asked), chainKindName(old));
    asked = old;
    if (!make(old, true))
        logStatus(tag, "cannot make a swap chain again; nothing is presented");
}

} // namespace qv
