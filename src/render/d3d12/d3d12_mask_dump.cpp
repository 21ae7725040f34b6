// `renderer info dumpmask PATH`: the mask bit of a depth-stencil plane drawn into a bit
// plane through the carry's stencil pass, resolved when multi-sampled, read back and
// written as a PGM picture, with how many pixels held the bit in every, some or no sample.
#include "render/d3d12/d3d12_impl.h"

#include "base/format_text.h"
#include "platform/os.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr const char* kPlaneMissing = "no depth-stencil plane\n";

bool makeBitPlane(D3D12Gpu& gpu, const D3D12Texture& plane, uint32_t samples, D3D12Texture& out, std::string& reason)
{
    D3D12TextureDesc desc;
    desc.width = plane.width;
    desc.height = plane.height;
    desc.samples = samples;
    desc.format = DXGI_FORMAT_R8_UNORM;
    desc.renderTarget = true;
    return gpu.createCommittedTexture(desc, out, &reason);
}

} // namespace

std::string D3D12Renderer::Impl::dumpMask(const std::string& path)
{
    std::string reason;
    if (!upscaleSet.make(programSet.setup(), programSet.dxil(), programs, programSet.programLog(), &reason))
        return "the carry's programs could not be made: " + reason;

    // The frame's own picture when it has one, else the mirror's depth.
    const bool own = pictureTargets.set.depth.resource != nullptr;
    D3D12Texture& plane = own ? pictureTargets.set.depth : planes.depthPlane;
    const char* planeName = own ? "frame's own picture's depth" : "mirror's depth";
    if (!plane.resource || plane.depthViewSlot == 0)
        return kPlaneMissing;
    DisplayMap::TargetRect region{0, 0, int32_t(plane.width), int32_t(plane.height)};
    if (!own) {
        region = frameMap.toTargetRect(display.x, display.y, display.x + display.width, display.y + display.height);
        region.left = std::clamp(region.left, 0, int32_t(plane.width));
        region.right = std::clamp(region.right, 0, int32_t(plane.width));
        region.top = std::clamp(region.top, 0, int32_t(plane.height));
        region.bottom = std::clamp(region.bottom, 0, int32_t(plane.height));
    }
    if (region.right <= region.left || region.bottom <= region.top)
        return "the last frame drew no rectangle\n";

    D3D12Texture bits;
    D3D12Texture resolved;
    // The bit planes go to the fence on every path, as the records are emptied.
    if (!makeBitPlane(gpu, plane, plane.samples, bits, reason))
        return "no bit plane: " + reason + "\n";
    if (plane.samples > 1 && !makeBitPlane(gpu, plane, 1, resolved, reason))
        return "no resolved bit plane: " + reason + "\n";
    const D3D12_RECT rect{region.left, region.top, region.right, region.bottom};
    upscaleSet.drawBit(gpu, drawState, copyFixedState(fixedStates), plane, bits, rect);
    D3D12Texture& read = plane.samples > 1 ? resolved : bits;
    if (plane.samples > 1) {
        gpu.openCommandList();
        gpu.resolveTexture(resolved, bits, DXGI_FORMAT_R8_UNORM, 0);
    }

    const uint32_t width = uint32_t(region.right - region.left);
    const uint32_t height = uint32_t(region.bottom - region.top);
    const uint32_t pitch = (width + 255) / 256 * 256;
    D3D12HostBuffer host = gpu.createReadbackBuffer(uint64_t(pitch) * height, &reason);
    if (!host.resource)
        return "no readback buffer: " + reason + "\n";
    gpu.openCommandList();
    gpu.transition(read, d3d12_state::copySource);
    gpu.flushBarriers();
    D3D12_TEXTURE_COPY_LOCATION to{};
    to.pResource = host.resource.Get();
    to.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    to.PlacedFootprint = {0, {DXGI_FORMAT_R8_UNORM, width, height, 1, pitch}};
    D3D12_TEXTURE_COPY_LOCATION from{};
    from.pResource = read.resource.Get();
    from.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    const D3D12_BOX box{uint32_t(region.left),  uint32_t(region.top),    0,
                        uint32_t(region.right), uint32_t(region.bottom), 1};
    gpu.list()->CopyTextureRegion(&to, 0, 0, 0, &from, &box);
    gpu.submit(true);
    gpu.waitForFence(gpu.lastSignaled());
    void* mapped = nullptr;
    const D3D12_RANGE range{0, size_t(pitch) * height};
    if (FAILED(host.resource->Map(0, &range, &mapped)) || !mapped)
        return "the readback would not map\n";
    std::string picture = formatText("P5\n%u %u\n255\n", width, height);
    const size_t head = picture.size();
    picture.resize(head + size_t(width) * height);
    unsigned long long every = 0, some = 0, none = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const auto* row = static_cast<const uint8_t*>(mapped) + size_t(y) * pitch;
        std::memcpy(&picture[head + size_t(y) * width], row, width);
        for (uint32_t x = 0; x < width; ++x)
            ++(row[x] == 255 ? every : row[x] == 0 ? none : some);
    }
    const D3D12_RANGE nothing{0, 0};
    host.resource->Unmap(0, &nothing);
    if (!plat::writeFileAtomic(path, picture, reason))
        return "cannot write " + path + "\n";
    return formatText("wrote %s: %ux%u from (%ld, %ld) of the %s, %u sample(s) a pixel; the bit in every sample of "
                      "%llu pixels, in some of %llu, in none of %llu\n",
                      path.c_str(), width, height, long(region.left), long(region.top), planeName, plane.samples, every,
                      some, none);
}

} // namespace qv
