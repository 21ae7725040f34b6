#include "render/d3d12/rays/radiance_cache_grid.h"

#include "base/lowbias32.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {
constexpr float kLevelBias = 1.0f;
}

uint32_t RadianceCacheGrid::level(const std::array<float, 3>& position) const
{
    const float dx = position[0] - camera[0], dy = position[1] - camera[1], dz = position[2] - camera[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    return uint32_t(std::clamp(std::floor(std::log2(std::max(d, 1.0f))) + kLevelBias, 1.0f, 31.0f));
}

float RadianceCacheGrid::voxelSize(uint32_t l) const
{
    return std::exp2(float(l) - kLevelBias) / scale;
}

std::array<uint32_t, 2> RadianceCacheGrid::key(const std::array<float, 3>& position,
                                               const std::array<float, 3>& normal) const
{
    const uint32_t l = level(position);
    const float size = voxelSize(l);
    std::array<uint32_t, 3> u{};
    for (size_t a = 0; a < 3; ++a)
        u[a] = uint32_t(int32_t(std::floor(position[a] / size))) & 0x1FFFFu;
    const float ax = std::fabs(normal[0]), ay = std::fabs(normal[1]), az = std::fabs(normal[2]);
    const uint32_t axis = ax >= ay && ax >= az ? (normal[0] >= 0 ? 0u : 1u)
                          : ay >= az           ? (normal[1] >= 0 ? 2u : 3u)
                                               : (normal[2] >= 0 ? 4u : 5u);
    return {u[0] | (u[1] << 17), (u[1] >> 15) | (u[2] << 2) | (l << 19) | (axis << 24) | 0x80000000u};
}

uint32_t RadianceCacheGrid::slot(const std::array<uint32_t, 2>& k) const
{
    return lowbias32(k[0] ^ lowbias32(k[1])) % capacity;
}

} // namespace qv
