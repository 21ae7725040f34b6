// The dumps of `renderer info` that read a picture of the last frame back: a region of a
// picture copied into a readback buffer and read out row by row, the upscaler's set and the
// video-memory mirror written as pictures, and the shading-rate image as a grey picture
// with its counts kept for the main report. Each stalls the GPU until its copy is done.
#include "render/d3d12/d3d12_impl.h"

#include "base/format_text.h"
#include "render/image/dump_files.h"
#include "render/image/half_float.h"
#include "render/reports/info_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kSetHalf = DXGI_FORMAT_R16G16B16A16_FLOAT; // 10
constexpr uint32_t kSetBytes = DXGI_FORMAT_B8G8R8A8_UNORM;    // 87

bool emptyRegion(const DisplayMap::TargetRect& region)
{
    return region.right <= region.left || region.bottom <= region.top;
}

// The set's half-float light as a display byte: clamped to 0..1 (a value of all-ones
// exponent, a NaN too, reads as the brightest), to the display's gamma, rounded.
uint8_t displayByte(uint16_t half)
{
    const bool negative = (half & 0x8000) != 0;
    const int exponent = (half >> 10) & 0x1F;
    float value = 1.0f;
    if (exponent != 31)
        value = halfToFloat(half);
    else if (negative)
        value = 0.0f;
    value = std::clamp(value, 0.0f, 1.0f);
    return uint8_t(std::floor(std::pow(value, 0.45454544f) * 255.0f + 0.5f));
}

} // namespace

std::string D3D12Renderer::Impl::readRect(D3D12Texture& picture, uint32_t bytesPerPixel,
                                          const DisplayMap::TargetRect& region, std::vector<uint8_t>& out)
{
    return qv::readRect(gpu, picture, uint32_t(region.left), uint32_t(region.top), uint32_t(region.right),
                        uint32_t(region.bottom), bytesPerPixel, out);
}

std::string D3D12Renderer::Impl::dumpSet(const std::string& path, bool mirror)
{
    D3D12Texture* picture = nullptr;
    DisplayMap map = frameMap;
    if (mirror) {
        // A multi-sampled twin drawn since its resolve is resolved first; its mark is put
        // back, so the frame's own resolve still happens.
        if (planes.msaaMirror.resource && mirrorNeedsResolve && planes.vramMirror.resource) {
            gpu.openCommandList();
            gpu.resolveTexture(planes.vramMirror, planes.msaaMirror, DXGI_FORMAT_B8G8R8A8_UNORM, 0);
        }
        picture = &planes.vramMirror;
        const float scale = float(std::max(1u, planes.vramMirror.width / 1024));
        map = DisplayMap{};
        map.scaleX = map.scaleY = scale;
        map.targetWidth = uint32_t(1024 * scale);
        map.targetHeight = uint32_t(512 * scale);
    } else {
        if (!worldCarry.colour.resource)
            return "no set (renderer.upscaler)\n";
        picture = &worldCarry.colour;
    }
    const uint32_t format = picture->resource ? uint32_t(picture->format) : 0u;
    if (format == kSetHalf && !(upscalePlan.active && upscalePlan.linearWorld))
        return "the set holds the linear world's radiance; dumpset reads the modern world's\n";
    if (format != kSetHalf && format != kSetBytes)
        return "the set holds neither the modern world's display picture nor its light\n";
    const DisplayMap::TargetRect region = map.toTargetRect(display.x, display.y, display.x + display.width,
                                                           display.y + display.height)
                                              .within(picture->width, picture->height);
    if (emptyRegion(region))
        return "the last frame drew no rectangle\n";
    const bool half = format == kSetHalf;
    std::vector<uint8_t> bytes;
    const std::string failed = readRect(*picture, half ? 8 : 4, region, bytes);
    if (!failed.empty())
        return failed;
    const uint32_t width = uint32_t(region.right - region.left);
    const uint32_t height = uint32_t(region.bottom - region.top);
    std::vector<uint8_t> rgb(size_t(width) * height * 4);
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        if (half) {
            for (int c = 0; c < 3; ++c) {
                uint16_t h = 0;
                std::memcpy(&h, bytes.data() + i * 8 + size_t(c) * 2, 2);
                rgb[i * 4 + size_t(c)] = displayByte(h);
            }
        } else {
            rgb[i * 4] = bytes[i * 4 + 2];
            rgb[i * 4 + 1] = bytes[i * 4 + 1];
            rgb[i * 4 + 2] = bytes[i * 4];
        }
    }
    if (half && !writeRaw(path + setDumpHalfEnding, bytes))
        return "cannot write " + path + setDumpHalfEnding + "\n";
    if (!writeRgbPpm(path, width, height, rgb))
        return "cannot write " + path + "\n";
    return strprintf("wrote %s: %ux%u from (%ld, %ld) of the %s\n", path.c_str(), width, height, long(region.left),
                     long(region.top), mirror ? "mirror" : "set");
}

std::string D3D12Renderer::Impl::dumpShadingRates(const std::string& path)
{
    D3D12Texture& image = shadingRates.rateImage();
    if (!image.resource)
        return "no shading rates measured (renderer.vrs, an advanced world drawn)" +
               (rateState.reason.empty() ? std::string() : ": " + rateState.reason) + "\n";
    std::vector<uint8_t> tiles;
    const std::string failed = readRect(image, 1, {0, 0, int32_t(image.width), int32_t(image.height)}, tiles);
    if (!failed.empty())
        return failed;
    uint64_t counts[3] = {}; // 1x1, 2x2, 4x4
    for (uint8_t& tile : tiles) {
        const int kind = tile == 10 ? 2 : tile == 5 ? 1 : 0;
        ++counts[kind];
        tile = kind == 2 ? 0 : kind == 1 ? 128 : 255;
    }
    rateState.tiles1x1 = counts[0];
    rateState.tiles2x2 = counts[1];
    rateState.tiles4x4 = counts[2];
    rateState.readBack = true;
    if (!writeGreyPgm(path, image.width, image.height, tiles))
        return "cannot write " + path + "\n";
    return strprintf("wrote %s: %ux%u tiles of %u px over a world of %ux%u; %llu 1x1, %llu 2x2, %llu 4x4\n",
                     path.c_str(), image.width, image.height, gpu.features().shadingRateTile,
                     shadingRates.measuredWidth(), shadingRates.measuredHeight(),
                     static_cast<unsigned long long>(counts[0]), static_cast<unsigned long long>(counts[1]),
                     static_cast<unsigned long long>(counts[2]));
}

} // namespace qv
