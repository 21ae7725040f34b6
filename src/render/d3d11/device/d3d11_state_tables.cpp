#include "render/d3d11/device/d3d11_state_tables.h"

namespace qv {

namespace gfx = plat::gfx;

namespace {

// Target 0 as the console's modes and the alpha-carrying passes share it: every channel
// written, alpha taken from the source.
gfx::D3d11BlendDesc twoTargetBase()
{
    gfx::D3d11BlendDesc desc;
    desc.independentBlend = true;
    desc.targets[0].sourceAlpha = gfx::D3d11Blend::One;
    desc.targets[0].destinationAlpha = gfx::D3d11Blend::Zero;
    desc.targets[0].alphaOp = gfx::D3d11BlendOp::Add;
    desc.targets[1] = gfx::D3d11TargetBlend{};
    return desc;
}

void setColour(gfx::D3d11TargetBlend& target, gfx::D3d11Blend source, gfx::D3d11Blend destination, gfx::D3d11BlendOp op)
{
    target.enable = true;
    target.source = source;
    target.destination = destination;
    target.op = op;
}

} // namespace

gfx::D3d11BlendDesc consoleBlendDesc(uint32_t mode, bool withAlpha)
{
    using B = gfx::D3d11Blend;
    using Op = gfx::D3d11BlendOp;
    gfx::D3d11BlendDesc desc = twoTargetBase();
    gfx::D3d11TargetBlend& target = desc.targets[0];
    if (withAlpha) {
        const bool additive = mode >= 2;
        setColour(target, B::SrcAlpha, additive ? B::One : B::InvSrcAlpha, mode == 3 ? Op::RevSubtract : Op::Add);
        return desc;
    }
    switch (mode) {
    case 1: setColour(target, B::BlendFactor, B::BlendFactor, Op::Add); break;
    case 2: setColour(target, B::One, B::One, Op::Add); break;
    case 3: setColour(target, B::One, B::One, Op::RevSubtract); break;
    case 4: setColour(target, B::BlendFactor, B::One, Op::Add); break;
    default: target.source = B::One, target.destination = B::Zero; break;
    }
    return desc;
}

gfx::D3d11BlendDesc noColourBlendDesc()
{
    gfx::D3d11BlendDesc desc;
    for (gfx::D3d11TargetBlend& target : desc.targets)
        target.writeMask = 0;
    return desc;
}

gfx::D3d11BlendDesc movieOverlayBlendDesc()
{
    gfx::D3d11BlendDesc desc;
    gfx::D3d11TargetBlend& target = desc.targets[0];
    setColour(target, gfx::D3d11Blend::One, gfx::D3d11Blend::InvSrcAlpha, gfx::D3d11BlendOp::Add);
    target.sourceAlpha = gfx::D3d11Blend::One;
    target.destinationAlpha = gfx::D3d11Blend::Zero;
    target.alphaOp = gfx::D3d11BlendOp::Add;
    return desc;
}

gfx::D3d11DepthStencilDesc depthStencilDesc(uint32_t mask, uint32_t variant, uint32_t depth)
{
    using C = gfx::D3d11Comparison;
    gfx::D3d11DepthStencilDesc desc;
    desc.depthTest = depth != 0;
    desc.depthWrite = depth == 1;
    desc.depthFunction = C::GreaterEqual;
    desc.stencil = true;
    desc.stencilReadMask = 0xFF;
    desc.stencilWriteMask = 0xFF;
    gfx::D3d11StencilFace face;
    face.fail = gfx::D3d11StencilOp::Keep;
    face.depthFail = gfx::D3d11StencilOp::Keep;
    face.pass = gfx::D3d11StencilOp::Replace;
    face.test = mask == 0 ? C::Always : (variant == 0 ? C::Equal : C::Greater);
    desc.front = face;
    desc.back = face;
    return desc;
}

gfx::D3d11DepthStencilDesc depthStencilOffDesc()
{
    gfx::D3d11DepthStencilDesc desc;
    desc.depthTest = false;
    desc.depthWrite = false;
    desc.stencil = false;
    return desc;
}

gfx::D3d11SamplerDesc clampSamplerDesc(bool linear)
{
    gfx::D3d11SamplerDesc desc;
    desc.filter = linear ? gfx::D3d11Filter::Linear : gfx::D3d11Filter::Point;
    desc.addressU = desc.addressV = desc.addressW = gfx::D3d11Address::Clamp;
    desc.minLod = 0.0f;
    desc.maxLod = 3.402823466e+38f;
    return desc;
}

gfx::D3d11RasterizerDesc consoleRasterizerDesc()
{
    gfx::D3d11RasterizerDesc desc;
    desc.fill = gfx::D3d11Fill::Solid;
    desc.cull = gfx::D3d11Cull::None;
    desc.frontCounterClockwise = false;
    desc.depthClip = false;
    desc.scissor = true;
    desc.multisample = false;
    desc.antialiasedLines = false;
    return desc;
}

std::vector<gfx::D3d11InputElement> consoleVertexLayout()
{
    auto element = [](const char* semantic, gfx::Format format, uint32_t offset) {
        gfx::D3d11InputElement e;
        e.semantic = semantic;
        e.format = format;
        e.offset = offset;
        return e;
    };
    return {
        element("POSITION", DXGI_FORMAT_R32G32B32_FLOAT, 0), element("OFFSET", DXGI_FORMAT_R32G32_FLOAT, 12),
        element("HEIGHT", DXGI_FORMAT_R32_FLOAT, 20),        element("DEPTH", DXGI_FORMAT_R32_FLOAT, 24),
        element("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, 28),   element("COLOR", DXGI_FORMAT_R8G8B8A8_UNORM, 36),
    };
}

} // namespace qv
