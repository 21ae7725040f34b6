#include "render/d3d12/model/d3d12_model_targets.h"

#include "render/d3d12/device/d3d12_device_door.h"

#include <algorithm>

namespace qv {

bool ensureTarget(D3D12Gpu& gpu, uint32_t width, uint32_t height, DXGI_FORMAT format, D3D12KeptTarget& kept,
                  bool unordered, const float* clearColour)
{
    if (kept.texture.resource && kept.width == width && kept.height == height && kept.unordered == unordered)
        return true;
    kept.texture.reset();
    kept.width = 0;
    kept.height = 0;
    kept.unordered = false;
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.renderTarget = true;
    desc.shaderView = true;
    desc.unordered = unordered;
    desc.clearColour = clearColour;
    if (!gpu.createCommittedTexture(desc, kept.texture, nullptr)) {
        kept.texture.reset();
        return false;
    }
    kept.width = width;
    kept.height = height;
    kept.unordered = unordered;
    return true;
}

D3D12_RECT screenDepthScissor(const std::array<int32_t, 4>& scissor, const std::array<float, 4>& viewport)
{
    const auto clampTo = [](int32_t value, int32_t limit) { return std::min(std::max(value, 0), limit); };
    const int32_t x = int32_t(viewport[0]);
    const int32_t y = int32_t(viewport[1]);
    const int32_t width = int32_t(viewport[2]);
    const int32_t height = int32_t(viewport[3]);
    return {clampTo(scissor[0] - x, width), clampTo(scissor[1] - y, height), clampTo(scissor[2] - x, width),
            clampTo(scissor[3] - y, height)};
}

} // namespace qv
