#include "world/city/plan/city_ground_queries.h"

#include "world/terrain/ground_meadow.h"
#include "world/terrain/ground_queries.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {

namespace {

// A grid coordinate held inside [0, most]; a value that is no number takes 0.
float clampCoordinate(float value, float most)
{
    return value >= 0 ? std::min(value, most) : 0.0f;
}

} // namespace

std::function<float(float, float)> edgeFieldQuery(const GroundMeadow& meadow, float units, int channel)
{
    return [&meadow, units, channel](float x, float z) {
        // Held just outside the field before the conversion: the corners past its edge read
        // the border texels either way, and a far or broken point cannot overflow an index.
        const auto texelCoordinate = [](float value, uint32_t size) {
            return std::isfinite(value) ? std::clamp(value, -1.0f, float(size)) : 0.0f;
        };
        const float u = texelCoordinate((x / units - meadow.originX) * meadow.zoneTexelsPerUnit - 0.5f,
                                        meadow.zoneAcross);
        const float v = texelCoordinate((z / units - meadow.originZ) * meadow.zoneTexelsPerUnit - 0.5f,
                                        meadow.zoneDown);
        const float i0 = std::floor(u), j0 = std::floor(v);
        const float fu = u - i0, fv = v - j0;
        const auto texel = [&](float i, float j) {
            const auto column = uint32_t(std::clamp(i, 0.0f, float(meadow.zoneAcross - 1)));
            const auto row = uint32_t(std::clamp(j, 0.0f, float(meadow.zoneDown - 1)));
            return float(meadow.urban[(size_t(row) * meadow.zoneAcross + column) * 2 + size_t(channel)]) / 255.0f;
        };
        const float top = texel(i0, j0) * (1 - fu) + texel(i0 + 1, j0) * fu;
        const float bottom = texel(i0, j0 + 1) * (1 - fu) + texel(i0 + 1, j0 + 1) * fu;
        return top * (1 - fv) + bottom * fv;
    };
}

std::function<float(float, float)> groundHeightQuery(const TerrainSet& terrain, const TerrainGround& ground,
                                                     float units)
{
    return [&terrain, &ground, units](float x, float z) {
        const uint32_t w = ground.heightsAcross, h = ground.heightsDown;
        if (w < 2 || h < 2 || ground.heights.size() < size_t(w) * h)
            return 0.0f;
        const float nx = clampCoordinate(
            (x / units / terrain.cell - float(terrain.origin_x)) * float(ground.heightsPerCell), float(w) - 1.001f);
        const float nz = clampCoordinate(
            (z / units / terrain.cell - float(terrain.origin_z)) * float(ground.heightsPerCell), float(h) - 1.001f);
        const auto i = uint32_t(nx), j = uint32_t(nz);
        const float fx = nx - float(i), fz = nz - float(j);
        const auto node = [&](uint32_t c, uint32_t r) {
            return float(ground.heights[size_t(r) * w + c]) * ground.heightStep + ground.heightBase;
        };
        const float top = node(i, j) * (1 - fx) + node(i + 1, j) * fx;
        const float bottom = node(i, j + 1) * (1 - fx) + node(i + 1, j + 1) * fx;
        return (top * (1 - fz) + bottom * fz) * units;
    };
}

std::function<bool(float, float)> waterQuery(const TerrainSet& terrain, const TerrainGround& ground, float units)
{
    return [&terrain, &ground, units](float x, float z) { return isWaterAt(terrain, ground, x / units, z / units); };
}

} // namespace qv
