// `renderer info dumpmask PATH`: the mask bit of a depth-stencil plane drawn into a bit
// plane through the carry's stencil pass, resolved when multi-sampled, read back and
// written as a PGM picture, with how many pixels held the bit in every, some or no sample.
#include "render/d3d12/d3d12_impl.h"

#include "base/format_text.h"
#include "render/image/dump_files.h"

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
    if (!makeUpscalePrograms(&reason))
        return "the carry's programs could not be made: " + reason;

    // The frame's own picture when it has one, else the mirror's depth.
    const bool own = pictureTargets.set.depth.resource != nullptr;
    D3D12Texture& plane = own ? pictureTargets.set.depth : planes.depthPlane;
    const char* planeName = own ? "frame's own picture's depth" : "mirror's depth";
    if (!plane.resource || plane.depthViewSlot == 0)
        return kPlaneMissing;
    DisplayMap::TargetRect region{0, 0, int32_t(plane.width), int32_t(plane.height)};
    if (!own) {
        region = frameMap.toTargetRect(display.x, display.y, display.x + display.width, display.y + display.height)
                     .within(plane.width, plane.height);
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
    std::vector<uint8_t> bytes;
    const std::string failed = readRect(read, 1, region, bytes);
    if (!failed.empty())
        return failed;
    unsigned long long every = 0, some = 0, none = 0;
    for (const uint8_t bit : bytes)
        ++(bit == 255 ? every : bit == 0 ? none : some);
    if (!writeGreyPgm(path, width, height, bytes))
        return "cannot write " + path + "\n";
    return strprintf("wrote %s: %ux%u from (%ld, %ld) of the %s, %u sample(s) a pixel; the bit in every sample of "
                     "%llu pixels, in some of %llu, in none of %llu\n",
                     path.c_str(), width, height, long(region.left), long(region.top), planeName, plane.samples, every,
                     some, none);
}

} // namespace qv
