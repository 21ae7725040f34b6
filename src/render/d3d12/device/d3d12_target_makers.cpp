#include "render/d3d12/device/d3d12_target_makers.h"

#include "render/d3d12/device/d3d12_gpu.h"

#include <algorithm>

namespace qv {

namespace {

D3D12TextureDesc targetDesc(uint32_t width, uint32_t height, DXGI_FORMAT format, const float* clearColour)
{
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.renderTarget = true;
    desc.shaderView = true;
    desc.clearColour = clearColour;
    return desc;
}

} // namespace

bool makeHalfFloatTarget(D3D12Gpu& gpu, uint32_t width, uint32_t height, D3D12Texture& texture)
{
    static constexpr float kZero[4] = {0, 0, 0, 0};
    return gpu.createCommittedTexture(
        targetDesc(std::max(width, 1u), std::max(height, 1u), DXGI_FORMAT_R16G16B16A16_FLOAT, kZero), texture, nullptr);
}

bool makeTargetOfFormat(D3D12Gpu& gpu, uint32_t width, uint32_t height, D3D12Texture& texture, DXGI_FORMAT format,
                        const float clearColour[4], std::string* error)
{
    return gpu.createCommittedTexture(targetDesc(width, height, format, clearColour), texture, error);
}

bool makeSampledTarget(D3D12Gpu& gpu, uint32_t width, uint32_t height, uint32_t samples, D3D12Texture& texture)
{
    texture.reset();
    D3D12TextureDesc desc = targetDesc(width, height, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr);
    desc.samples = std::max(samples, 1u);
    return gpu.createCommittedTexture(desc, texture, nullptr);
}

} // namespace qv
