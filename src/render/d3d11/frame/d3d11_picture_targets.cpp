// The targets of a picture of the frame's own and its two slots, made on the device.
#include "render/d3d11/frame/d3d11_picture_targets.h"

#include "render/d3d11/device/d3d11_target_texture.h"
#include "render/d3d11/device/depth_formats.h"
#include "render/d3d11/frame/d3d11_depth_texture.h"

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr const char* kNoTargets = "the device would not give us the picture's targets";
constexpr const char* kNoSlot = "the device would not give us a slot for the picture";

gfx::D3d11ViewDimension pictureDimension(uint32_t samples)
{
    return samples > 1 ? gfx::D3d11ViewDimension::Texture2DMs : gfx::D3d11ViewDimension::Texture2D;
}

} // namespace

bool D3D11PictureTargets::makePictureTargets(gfx::D3d11Device* device, uint32_t width, uint32_t height,
                                             uint32_t samples, bool depth24)
{
    Set& set = set_;
    if (width == 0 || height == 0)
        return false;
    if (set.depth && set.width == width && set.height == height && set.samples == samples)
        return true;
    set = Set{};
    const auto refuse = [&] {
        set = Set{};
        status_ = kNoTargets;
        return false;
    };
    if (!device)
        return refuse();
    if (samples > 1 && (!makeTargetTexture(device, width, height, DXGI_FORMAT_R8_UNORM, set.layer, set.layerTarget,
                                           nullptr, samples) ||
                        !makeTargetTexture(device, width, height, DXGI_FORMAT_B8G8R8A8_UNORM, set.colour,
                                           set.colourTarget, nullptr, samples)))
        return refuse();

    const DepthFormats& row = kDepthRows[depth24 ? 1 : 0];
    gfx::D3d11Texture2DDesc desc = depthTextureDesc(width, height, row.texture, samples);
    gfx::D3d11ViewDesc depthDesc;
    depthDesc.format = row.depth;
    depthDesc.dimension = pictureDimension(samples);
    bool readable = !gfx::failed(device->createTexture2D(desc, nullptr, set.depth)) &&
                    !gfx::failed(device->createDepthStencilView(*set.depth, &depthDesc, set.depthView));
    if (!readable) {
        // A depth the device will not let be read: its own depth format, drawn into only.
        set.depth.reset();
        set.depthView.reset();
        desc.format = row.depth;
        desc.bindFlags = gfx::kBindDepthStencil;
        if (gfx::failed(device->createTexture2D(desc, nullptr, set.depth)) ||
            gfx::failed(device->createDepthStencilView(*set.depth, nullptr, set.depthView)))
            return refuse();
    } else {
        gfx::D3d11ViewDesc readDesc;
        readDesc.format = row.read;
        readDesc.dimension = pictureDimension(samples);
        readDesc.mipCount = 1;
        if (gfx::failed(device->createShaderResourceView(*set.depth, &readDesc, set.depthRead)))
            set.depthRead.reset();
    }
    set.width = width;
    set.height = height;
    set.samples = samples;
    status_.clear();
    return true;
}

bool D3D11PictureTargets::makePictureSlot(gfx::D3d11Device* device, size_t index, uint32_t width, uint32_t height,
                                          uint32_t samples)
{
    if (index >= kSlots)
        return false;
    Slot& target = slots_[index];
    if (target.colour && target.width == width && target.height == height && target.samples == samples)
        return true;
    target = Slot{};
    if (!makeTargetTexture(device, width, height, DXGI_FORMAT_R8_UNORM, target.layer, target.layerTarget,
                           &target.layerRead, 1) ||
        !makeTargetTexture(device, width, height, DXGI_FORMAT_B8G8R8A8_UNORM, target.colour, target.colourTarget,
                           &target.colourRead, 1)) {
        target = Slot{};
        status_ = kNoSlot;
        return false;
    }
    // Without it the slot keeps no depth of its picture.
    if (set_.depthRead && !makeTargetTexture(device, width, height, DXGI_FORMAT_R32_FLOAT, target.depthCopy,
                                             target.depthCopyTarget, &target.depthCopyRead, 1)) {
        target.depthCopy.reset();
        target.depthCopyTarget.reset();
        target.depthCopyRead.reset();
    }
    target.width = width;
    target.height = height;
    target.samples = samples;
    return true;
}

bool D3D11PictureTargets::copySlot(gfx::D3d11Device* device, gfx::D3d11Context& context, size_t from, size_t to,
                                   uint32_t samples)
{
    if (from >= kSlots || to >= kSlots || from == to)
        return false;
    const Slot& source = slots_[from];
    if (!source.colour || !makePictureSlot(device, to, source.width, source.height, samples))
        return false;
    const Slot& target = slots_[to];
    context.copyResource(*target.colour, *source.colour);
    context.copyResource(*target.layer, *source.layer);
    return true;
}

void D3D11PictureTargets::release()
{
    set_ = Set{};
    slots_ = {};
    status_.clear();
}

} // namespace qv
