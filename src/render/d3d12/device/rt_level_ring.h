#pragma once
// Three top-level structures rebuilt one a frame in turn, so that a rebuild never writes a
// structure the GPU may still be reading for one of the two frames before: a slot's old
// buffer is built into again only once the fence has passed the work that last built it.

#include "render/d3d12/device/d3d12_texture.h"

#include <array>
#include <cstdint>

namespace qv {

struct RtLevelRing {
    std::array<D3D12Texture, 3> levels;
    std::array<uint64_t, 3> fences{};
    uint32_t current = 0;

    // Stamps the current slot with the fence value of the work being recorded and moves on
    // to the next; true when the next slot's buffer may be built into again.
    bool advance(uint64_t recordingFence, uint64_t completedFence)
    {
        fences[current] = recordingFence;
        current = (current + 1) % 3;
        return completedFence >= fences[current];
    }
    D3D12Texture& level() { return levels[current]; }
    const D3D12Texture& level() const { return levels[current]; }
};

} // namespace qv
