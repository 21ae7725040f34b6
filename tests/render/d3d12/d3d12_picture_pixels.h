// Pictures read back after the recorded work has run: a rectangle of a B8G8R8A8 picture as
// 0xRRGGBB words, or one pixel (0xDEAD when it cannot be read).
#pragma once

#include "render/d3d12/d3d12_hub_probe.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace qv::test {

inline std::vector<uint32_t> picturePixels(D3D12Renderer::Impl& impl, D3D12Texture& picture, uint32_t x, uint32_t y,
                                           uint32_t width, uint32_t height)
{
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    std::vector<uint32_t> out(size_t(width) * height);
    if (!D3D12HubProbe::gpu(impl).readPlaneRect(picture, x, y, width, height, bytes, pitch))
        return {};
    for (uint32_t j = 0; j < height; ++j)
        for (uint32_t i = 0; i < width; ++i) {
            uint32_t p = 0;
            std::memcpy(&p, &bytes[size_t(j) * pitch + i * 4], 4);
            out[size_t(j) * width + i] = p & 0xFFFFFF;
        }
    return out;
}

inline uint32_t picturePixelAt(D3D12Renderer::Impl& impl, D3D12Texture& picture, uint32_t x, uint32_t y)
{
    const std::vector<uint32_t> one = picturePixels(impl, picture, x, y, 1, 1);
    return one.empty() ? 0xDEADu : one[0];
}

} // namespace qv::test
