// The main picture targets, the two picture slots and the linear depths: made on the
// frame's ask and made again only when size, sample count or the linear flag no longer
// fit. Nothing half-made survives a refusal.
#include "render/d3d12/frame/d3d12_picture_targets.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/frame/d3d12_planes.h"

#include <algorithm>

namespace qv {

namespace {

constexpr float kZero[4] = {0, 0, 0, 0};

DXGI_FORMAT typelessDepth(DXGI_FORMAT depthView)
{
    return depthView == DXGI_FORMAT_D24_UNORM_S8_UINT ? DXGI_FORMAT_R24G8_TYPELESS : DXGI_FORMAT_R32G8X24_TYPELESS;
}

} // namespace

void PictureTargetSet::release()
{
    linearColour.reset();
    layer.reset();
    colour.reset();
    depth.reset();
}

D3D12PictureSlot& D3D12PictureSlot::operator=(D3D12PictureSlot&& other) noexcept
{
    if (this == &other)
        return *this;
    linearColour = std::move(other.linearColour);
    layer = std::move(other.layer);
    colour = std::move(other.colour);
    linearDepth = std::move(other.linearDepth);
    flag = other.flag;
    world = other.world;
    width = other.width;
    height = other.height;
    samples = other.samples;
    return *this;
}

void D3D12PictureSlot::release()
{
    linearColour.reset();
    layer.reset();
    colour.reset();
    linearDepth.reset();
    world = false;
}

void KeptFrameRecords::dropPicture(uint32_t picture)
{
    std::erase_if(records, [picture](const Record& r) { return r.picture == picture; });
}

uint32_t D3D12PictureTargets::msaa() const
{
    return planes_.options().msaa;
}

bool D3D12PictureTargets::makeColour(D3D12Texture& out, uint32_t width, uint32_t height, DXGI_FORMAT format,
                                     uint32_t samples, bool shaderView, std::string* reason, const float* clear)
{
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.samples = samples;
    desc.format = format;
    desc.renderTarget = true;
    desc.shaderView = shaderView;
    desc.clearColour = clear;
    return gpu_.createCommittedTexture(desc, out, reason);
}

bool D3D12PictureTargets::makeLinearDepth(D3D12Texture& out, uint32_t width, uint32_t height)
{
    return makeColour(out, width, height, DXGI_FORMAT_R32_FLOAT, 1, true, nullptr, kZero);
}

void D3D12PictureTargets::clearTarget(D3D12Texture& texture, const float colour[4])
{
    clearColourTarget(gpu_, texture, colour);
}

bool D3D12PictureTargets::ensurePictureTargets(uint32_t width, uint32_t height, bool linear)
{
    if (width == 0 || height == 0)
        return false;
    if (set.depth.resource && set.width == width && set.height == height && set.samples == msaa() &&
        (set.linear || !linear)) {
        set.error.clear();
        return true;
    }
    set.release();
    set.width = set.height = set.samples = 0;
    set.linear = false;

    const uint32_t samples = std::max(msaa(), 1u);
    std::string reason;
    const auto refuse = [&] {
        set.release();
        set.error = "the device would not give us the picture's targets: " + reason;
        return false;
    };
    if (samples > 1 && ((linear && !makeColour(set.linearColour, width, height, DXGI_FORMAT_R16G16B16A16_FLOAT, samples,
                                               false, &reason)) ||
                        !makeColour(set.layer, width, height, DXGI_FORMAT_R8_UNORM, samples, false, &reason) ||
                        !makeColour(set.colour, width, height, DXGI_FORMAT_B8G8R8A8_UNORM, samples, false, &reason)))
        return refuse();

    D3D12TextureDesc depth;
    depth.width = width;
    depth.height = height;
    depth.samples = samples;
    depth.format = typelessDepth(planes_.depthViewFormat());
    depth.depth = true;
    depth.depthViewFormat = planes_.depthViewFormat();
    depth.shaderView = true;
    depth.shaderViewFormat = planes_.depthShaderFormat();
    if (depth.shaderViewFormat == DXGI_FORMAT_UNKNOWN || !gpu_.createCommittedTexture(depth, set.depth, &reason)) {
        // A depth the device will not let be read is drawn into only.
        depth.shaderView = false;
        depth.shaderViewFormat = DXGI_FORMAT_UNKNOWN;
        if (!gpu_.createCommittedTexture(depth, set.depth, &reason))
            return refuse();
    }
    set.width = width;
    set.height = height;
    set.samples = msaa();
    set.linear = linear;
    set.error.clear();
    return true;
}

bool D3D12PictureTargets::ensurePictureSlot(uint32_t index, uint32_t width, uint32_t height, bool linear)
{
    D3D12PictureSlot& slot = slots[index];
    if (slot.colour.resource && slot.width == width && slot.height == height && slot.samples == msaa() &&
        (slot.linearColour.resource || !linear))
        return true;
    if (slot.linearDepth.resource)
        kept.dropPicture(index + 1);
    slot.release();

    std::string reason;
    if ((linear && !makeColour(slot.linearColour, width, height, DXGI_FORMAT_R16G16B16A16_FLOAT, 1, true, &reason)) ||
        !makeColour(slot.layer, width, height, DXGI_FORMAT_R8_UNORM, 1, true, &reason) ||
        !makeColour(slot.colour, width, height, DXGI_FORMAT_B8G8R8A8_UNORM, 1, true, &reason)) {
        slot.release();
        set.error = "the device would not give us a slot for the picture: " + reason;
        return false;
    }
    // Without it the slot works on, and the motion pass does without a depth of its own.
    if (set.depth.shaderViewSlot != 0 && !makeLinearDepth(slot.linearDepth, width, height))
        slot.linearDepth.reset();
    slot.width = width;
    slot.height = height;
    slot.samples = msaa();
    return true;
}

D3D12Texture* D3D12PictureTargets::slotLinearDepth(uint32_t index, uint32_t width, uint32_t height)
{
    D3D12PictureSlot& slot = slots[std::min<uint32_t>(index, 1)];
    if (!slot.linearDepth.resource)
        return nullptr;
    if (slot.linearDepth.width != width || slot.linearDepth.height != height) {
        kept.dropPicture(index + 1);
        D3D12Texture made;
        if (!makeLinearDepth(made, width, height))
            return nullptr;
        slot.linearDepth.reset();
        slot.linearDepth = std::move(made);
        clearTarget(slot.linearDepth, kZero);
        ++linearDepthGeneration;
    }
    return &slot.linearDepth;
}

bool D3D12PictureTargets::ensureLinearDepth(uint32_t width, uint32_t height)
{
    if (frameLinearDepth.resource) {
        if (frameLinearDepth.width == width && frameLinearDepth.height == height)
            return true;
        frameLinearDepth.reset();
        linearDepthRefused = false;
        kept.clear();
        ++linearDepthGeneration;
    }
    if (planes_.depthPlane.shaderViewSlot == 0 || linearDepthRefused)
        return false;
    linearDepthRefused = true;
    if (!makeLinearDepth(frameLinearDepth, width, height))
        return false;
    clearTarget(frameLinearDepth, kZero);
    return true;
}

bool D3D12PictureTargets::copyTarget(uint32_t from, uint32_t to)
{
    D3D12PictureSlot& source = slots[from];
    if (!source.colour.resource)
        return false;
    const bool linear = source.flag && source.linearColour.resource;
    if (!ensurePictureSlot(to, source.width, source.height, linear))
        return false;
    D3D12PictureSlot& target = slots[to];
    gpu_.openCommandList();
    gpu_.copyTexture(target.colour, 0, 0, source.colour, nullptr);
    gpu_.copyTexture(target.layer, 0, 0, source.layer, nullptr);
    if (linear)
        gpu_.copyTexture(target.linearColour, 0, 0, source.linearColour, nullptr);
    target.flag = linear;
    target.world = source.world;
    return true;
}

void D3D12PictureTargets::planesRemade()
{
    linearDepthRefused = false;
    kept.clear();
}

} // namespace qv
