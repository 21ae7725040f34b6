// The world's target set: made to the plan's size and formats, cleared when made, and
// released when a frame no longer carries the world.
#include "render/d3d12/carry/d3d12_world_carry.h"

#include "render/d3d12/carry/d3d12_upscale_set.h"
#include "render/d3d12/device/d3d12_device_door.h"

#include <algorithm>

namespace qv {

namespace {

constexpr float kBlack[4] = {0, 0, 0, 1};
constexpr float kClear[4] = {0, 0, 0, 0};

std::array<float, 4> sizeRow(const D3D12Texture& t)
{
    const float w = float(t.width);
    const float h = float(t.height);
    return {w, h, w > 0 ? 1.0f / w : 0.0f, h > 0 ? 1.0f / h : 0.0f};
}

} // namespace

UpscaleBlock upscaleBlock(const D3D12Texture& source, const D3D12Texture& destination, const int32_t rect[4])
{
    UpscaleBlock block;
    block.source = sizeRow(source);
    block.destination = sizeRow(destination);
    block.clamp = {float(rect[0]), float(rect[1]), float(std::max(rect[0], rect[2] - 1)),
                   float(std::max(rect[1], rect[3] - 1))};
    return block;
}

bool WorldCarry::ensureTargets(D3D12Gpu& gpu, uint32_t w, uint32_t h, uint32_t sampleCount, DXGI_FORMAT colourFmt,
                               DXGI_FORMAT typelessDepth, DXGI_FORMAT depthView, DXGI_FORMAT depthShaderView,
                               std::string* error)
{
    const uint32_t n = std::max(sampleCount, 1u);
    if (colour.resource && width == w && height == h && samples == n && depthViewFormat == depthView &&
        colourFormat == colourFmt)
        return true;
    releaseTargets();

    std::string reason;
    const auto make = [&](D3D12Texture& out, DXGI_FORMAT format, uint32_t count, const float* clear) {
        D3D12TextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.samples = count;
        desc.format = format;
        desc.renderTarget = true;
        desc.shaderView = true;
        desc.clearColour = clear;
        return gpu.createCommittedTexture(desc, out, &reason);
    };
    bool made = make(colour, colourFmt, 1, kBlack) && (n == 1 || make(msaaColour, colourFmt, n, kBlack)) &&
                make(layer, DXGI_FORMAT_R8_UNORM, n, kBlack) && make(worldBit, DXGI_FORMAT_R8_UNORM, n, kClear);
    if (made) {
        D3D12TextureDesc desc;
        desc.width = w;
        desc.height = h;
        desc.samples = n;
        desc.format = typelessDepth;
        desc.depth = true;
        desc.depthViewFormat = depthView;
        desc.shaderView = true;
        desc.shaderViewFormat = depthShaderView;
        made = gpu.createCommittedTexture(desc, depth, &reason);
    }
    if (!made) {
        releaseTargets();
        if (error)
            *error = "the world's set at " + std::to_string(w) + "x" + std::to_string(h) + " was refused: " + reason;
        return false;
    }
    width = w;
    height = h;
    samples = n;
    depthViewFormat = depthView;
    colourFormat = colourFmt;
    clearTargets(gpu, 0.0f, true, true);
    clearColourTarget(gpu, colour, kBlack);
    clearColourTarget(gpu, worldBit, kClear);
    return true;
}

uint64_t worldTargetBytes(const WorldCarry& carry)
{
    const uint64_t n = carry.samples;
    const bool half = carry.colourFormat == DXGI_FORMAT_R16G16B16A16_FLOAT;
    const uint64_t perPixel = 10 * n + 4 + (half ? 4 : 0) + (n >= 2 ? (half ? 8 : 4) * n : 0);
    return uint64_t(carry.width) * carry.height * perPixel;
}

void WorldCarry::releaseTargets()
{
    colour.reset();
    msaaColour.reset();
    layer.reset();
    worldBit.reset();
    depth.reset();
    width = height = 0;
    samples = 1;
    depthViewFormat = colourFormat = DXGI_FORMAT_UNKNOWN;
}

void WorldCarry::clearTargets(D3D12Gpu& gpu, float depthValue, bool colourToo, bool stencilToo)
{
    if (colourToo)
        clearColourTarget(gpu, samples >= 2 ? msaaColour : colour, kBlack);
    clearColourTarget(gpu, layer, kBlack);
    clearDepthTarget(gpu, depth, true, stencilToo, depthValue);
}

void WorldCarry::carryTexture(D3D12Gpu& gpu, D3D12DrawState& state, UpscaleSet& setUp, const FixedState& fixed,
                              D3D12Texture& source, D3D12Texture& target, int32_t first, int32_t second, float value)
{
    const int32_t whole[4] = {0, 0, int32_t(source.width), int32_t(source.height)};
    UpscaleBlock block = upscaleBlock(source, target, whole);
    block.mode = {0.0f, float(first), float(second), value};
    const D3D12_RECT scissor{0, 0, LONG(target.width), LONG(target.height)};
    if (!setUp.drawTexture(gpu, state, fixed, source, target, scissor, block))
        ++drawsRefused;
}

} // namespace qv
