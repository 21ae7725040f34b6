#pragma once
// The exposure meter's resources: a 64×32 float target the metering draws the frame's
// light into, and five readback buffers it reads back in turn. Asked for once; a refusal
// is remembered and the meter goes without.

#include "render/d3d12/d3d12_texture.h"

#include <array>
#include <cstdint>

namespace qv {

class D3D12Gpu;

struct D3D12ExposureMeter {
    static constexpr uint32_t width = 64;
    static constexpr uint32_t height = 32;

    // True when the target and all five buffers were made, on the first call or before.
    bool ensure(D3D12Gpu& gpu);

    D3D12Texture target; // R32G32B32A32_FLOAT, render target and shader view
    D3D12_PLACED_SUBRESOURCE_FOOTPRINT footprint{};
    uint64_t totalBytes = 0;
    std::array<D3D12HostBuffer, 5> readbacks;
    bool tried = false;
    bool made = false;
};

} // namespace qv
