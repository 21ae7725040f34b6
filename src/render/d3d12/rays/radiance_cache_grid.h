#pragma once
// The host's copy of the radiance cache's hash grid (shaders/sharc.hlsl): the level of a
// point by its distance from the camera, the voxel size of a level, the 64-bit key of a
// voxel and a normal's leaning, and the slot its probing starts from.

#include <array>
#include <cstdint>

namespace qv {

struct RadianceCacheGrid {
    std::array<float, 3> camera{}; // metres
    float scale = 25.0f;           // voxels a metre at the nearest level
    uint32_t capacity = 2097152;

    uint32_t level(const std::array<float, 3>& position) const;
    float voxelSize(uint32_t level) const;
    // Low word: x and the low 15 bits of y; high word: the rest of y, z, the level, the
    // normal's axis and a top bit that marks the slot used.
    std::array<uint32_t, 2> key(const std::array<float, 3>& position, const std::array<float, 3>& normal) const;
    uint32_t slot(const std::array<uint32_t, 2>& key) const;
};

} // namespace qv
