// The targets of a picture of the frame's own and its two slots, made when the frame's
// picture step asks for them and kept while their size and sample count stay.
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/device/d3d11_device_door.h"

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr const char* kNoTargets = "the device would not give us the picture's targets";
constexpr const char* kNoSlot = "the device would not give us a slot for the picture";

gfx::D3d11ViewDimension planeDimension(uint32_t samples)
{
    return samples > 1 ? gfx::D3d11ViewDimension::Texture2DMs : gfx::D3d11ViewDimension::Texture2D;
}

bool fail(std::string* reason, const std::string& status)
{
    if (reason)
        *reason = status;
    return false;
}

} // namespace

bool D3D11Renderer::Impl::makePictureTargets(uint32_t width, uint32_t height)
{
    PictureTargetSet& set = pictureTargets;
    const uint32_t samples = std::max(options.msaa, 1u);
    if (width == 0 || height == 0)
        return false;
    if (set.depth && set.width == width && set.height == height && set.samples == samples)
        return true;
    set = PictureTargetSet{};
    const auto refuse = [&] {
        set = PictureTargetSet{};
        set.status = kNoTargets;
        return false;
    };
    if (!device)
        return refuse();
    if (samples > 1 && (!makeTargetTexture(device.get(), width, height, DXGI_FORMAT_R8_UNORM, set.layer,
                                           set.layerTarget, nullptr, samples) ||
                        !makeTargetTexture(device.get(), width, height, DXGI_FORMAT_B8G8R8A8_UNORM, set.colour,
                                           set.colourTarget, nullptr, samples)))
        return refuse();

    const DepthFormats& row = kDepthRows[depthPlaneFormat == DXGI_FORMAT_D24_UNORM_S8_UINT ? 1 : 0];
    gfx::D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = row.texture;
    desc.sampleCount = samples;
    desc.bindFlags = gfx::kBindDepthStencil | gfx::kBindShaderResource;
    gfx::D3d11ViewDesc depthDesc;
    depthDesc.format = row.depth;
    depthDesc.dimension = planeDimension(samples);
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
        readDesc.dimension = planeDimension(samples);
        readDesc.mipCount = 1;
        if (gfx::failed(device->createShaderResourceView(*set.depth, &readDesc, set.depthRead)))
            set.depthRead.reset();
    }
    set.width = width;
    set.height = height;
    set.samples = samples;
    set.status.clear();
    return true;
}

bool D3D11Renderer::Impl::makePictureSlot(unsigned slot, uint32_t width, uint32_t height)
{
    PictureSlotTargets& target = pictureSlots[slot];
    const uint32_t samples = std::max(options.msaa, 1u);
    if (target.colour && target.width == width && target.height == height && target.samples == samples)
        return true;
    target = PictureSlotTargets{};
    if (!makeTargetTexture(device.get(), width, height, DXGI_FORMAT_R8_UNORM, target.layer, target.layerTarget,
                           &target.layerRead, 1) ||
        !makeTargetTexture(device.get(), width, height, DXGI_FORMAT_B8G8R8A8_UNORM, target.colour, target.colourTarget,
                           &target.colourRead, 1)) {
        target = PictureSlotTargets{};
        pictureTargets.status = kNoSlot;
        return false;
    }
    // Without it the slot keeps no depth of its picture.
    if (pictureTargets.depthRead &&
        !makeTargetTexture(device.get(), width, height, DXGI_FORMAT_R32_FLOAT, target.depthCopy, target.depthCopyTarget,
                           &target.depthCopyRead, 1)) {
        target.depthCopy.reset();
        target.depthCopyTarget.reset();
        target.depthCopyRead.reset();
    }
    target.width = width;
    target.height = height;
    target.samples = samples;
    return true;
}

bool D3D11Renderer::Impl::ensureTarget(const TargetSize& size, std::string* reason)
{
    return makePictureTargets(size.width, size.height) || fail(reason, pictureTargets.status);
}

bool D3D11Renderer::Impl::ensureTargetAt(unsigned index, const TargetSize& size, std::string* reason)
{
    return (index < pictureSlots.size() && makePictureSlot(index, size.width, size.height)) ||
           fail(reason, pictureTargets.status);
}

bool D3D11Renderer::Impl::copyTarget(int from, int to, std::string* reason)
{
    if (from < 0 || from > 1 || to < 0 || to > 1 || from == to)
        return fail(reason, pictureTargets.status);
    const PictureSlotTargets& source = pictureSlots[size_t(from)];
    if (!source.colour || !makePictureSlot(unsigned(to), source.width, source.height))
        return fail(reason, pictureTargets.status);
    PictureSlotTargets& target = pictureSlots[size_t(to)];
    context->copyResource(*target.colour, *source.colour);
    context->copyResource(*target.layer, *source.layer);
    return true;
}

} // namespace qv
