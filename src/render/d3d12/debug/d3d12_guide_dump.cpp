// `renderer info dumpguides PREFIX`: the guides the frame hands to Ray Reconstruction read
// back over the last frame's display area and written as files, with the pictures around
// them when the frame has them, and a line that tells whether the guides hold what they
// should. Each picture read stalls the GPU until its copy is done.
#include "render/d3d12/d3d12_impl.h"

#include "base/format_text.h"
#include "render/d3d12/model/d3d12_model_door.h"
#include "render/d3d12/upscale/d3d12_upscale_door.h"
#include "render/image/dump_files.h"
#include "render/reports/info_files.h"

namespace qv {

namespace {

constexpr uint32_t kHalfFour = DXGI_FORMAT_R16G16B16A16_FLOAT; // 10

} // namespace

std::string D3D12Renderer::Impl::dumpGuides(const std::string& prefix)
{
    std::array<D3D12Texture, 4>& guides = rrGuides.targets();
    if (!guides[0].resource)
        return "no guides (renderer.dlss_rr)\n";
    const DisplayMap::TargetRect region = frameMap
                                              .toTargetRect(display.x, display.y, display.x + display.width,
                                                            display.y + display.height)
                                              .within(guides[0].width, guides[0].height);
    if (region.right <= region.left || region.bottom <= region.top)
        return "the last frame drew no rectangle\n";

    std::vector<uint8_t> albedo, specular, normal, hit;
    const struct {
        D3D12Texture& guide;
        uint32_t bytes;
        std::vector<uint8_t>& out;
    } needed[] = {{guides[0], 4, albedo}, {guides[1], 4, specular}, {guides[2], 8, normal}};
    for (const auto& read : needed)
        if (const std::string failed = readRect(read.guide, read.bytes, region, read.out); !failed.empty())
            return failed;
    const bool hasHit = guides[3].resource != nullptr;
    if (hasHit)
        if (const std::string failed = readRect(guides[3], 2, region, hit); !failed.empty())
            return failed;

    // The pictures around the guides, each only where it reaches over the whole region.
    const bool ceiling = rrPasses.overValid;
    D3D12Texture* colour = ceiling && rrPasses.capped.resource ? &rrPasses.capped : &worldCarry.colour;
    D3D12Texture* shade = nullptr;
    if (models && planes.options().ptMoverShade) {
        D3D12Texture& held = models->pathTargets().moverHeld[models->pathPasses().holdIndex() % 2].texture;
        shade = held.resource ? &held : nullptr;
    }
    const struct {
        D3D12Texture* picture;
        uint32_t bytes;
        const char* suffix;
        bool halves;
    } optional[] = {
        {colour, 8, guide_ending::colour, true},
        {&sceneDepth.motionTarget, 4, guide_ending::motion, false},
        {shade, 8, guide_ending::shade, false},
        {ceiling ? &rrPasses.over[rrPasses.currentOver % 2] : nullptr, 8, guide_ending::over, false},
    };
    for (const auto& picture : optional) {
        D3D12Texture* t = picture.picture;
        if (!t || !t->resource || t->width < uint32_t(region.right) || t->height < uint32_t(region.bottom) ||
            (picture.halves && t->format != kHalfFour))
            continue;
        std::vector<uint8_t> bytes;
        if (readRect(*t, picture.bytes, region, bytes).empty())
            static_cast<void>(writeRaw(prefix + picture.suffix, bytes));
    }
    D3D12Texture& output = upscalerEval.output();
    if (ceiling && output.resource && output.format == kHalfFour) {
        std::vector<uint8_t> bytes;
        if (readRect(output, 8, {0, 0, int32_t(output.width), int32_t(output.height)}, bytes).empty())
            static_cast<void>(writeRaw(prefix + guide_ending::out, bytes));
    }

    const uint32_t width = uint32_t(region.right - region.left);
    const uint32_t height = uint32_t(region.bottom - region.top);
    if (!writeRgbPpm(prefix + guide_ending::albedo, width, height, albedo) ||
        !writeRgbPpm(prefix + guide_ending::specular, width, height, specular))
        return "cannot write " + prefix + "-*.ppm\n";
    if (!writeRaw(prefix + guide_ending::normal, normal))
        return "cannot write " + prefix + "-normal.rgba16\n";
    if (hasHit && !writeRaw(prefix + guide_ending::hit, hit))
        return "cannot write " + prefix + "-hit.r16\n";

    const GuideCounts c = countGuides(albedo, normal, hit);
    using ull = unsigned long long;
    return strprintf("wrote %s-albedo.ppm, -specular.ppm, -normal.rgba16, -hit.r16: %ux%u from (%ld, %ld); %llu "
                     "pixels the sky's, %llu a unit normal, %llu another length, %llu not finite; roughness "
                     "%.3g-%.3g, albedo's mean of three %.3g-%.3g where drawn; %llu pixels a glossy ray's hit, "
                     "%.4g-%.4g units\n",
                     prefix.c_str(), width, height, long(region.left), long(region.top), ull(c.sky), ull(c.unit),
                     ull(c.otherLength), ull(c.notFinite), c.roughnessLeast, c.roughnessGreatest, c.albedoLeast,
                     c.albedoGreatest, ull(c.hits), c.hitLeast, c.hitGreatest);
}

} // namespace qv
