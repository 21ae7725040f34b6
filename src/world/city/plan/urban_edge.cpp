#include "world/city/plan/urban_edge.h"

#include "world/city/plan/city_set.h"
#include "world/grid/distance_field.h"
#include "world/grid/grid_ops.h"
#include "world/terrain/forest_border.h"
#include "world/terrain/ground_meadow.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

float smooth(float t)
{
    return t * t * (3 - 2 * t);
}

float latticeNoise(float p, float q, uint32_t octave, uint32_t offset)
{
    const float x0 = std::floor(p), z0 = std::floor(q);
    const float sx = smooth(p - x0), sz = smooth(q - z0);
    const auto corner = [&](float x, float z) {
        uint32_t h = uint32_t(int32_t(x)) * 374761393u + uint32_t(int32_t(z)) * 668265263u - octave * 1461979367u -
                     offset;
        h ^= h >> 13;
        h *= 1274126177u;
        h ^= h >> 16;
        return float(h & 0xFFFFFFu) / 16777216.0f;
    };
    const float top = corner(x0, z0) + (corner(x0 + 1, z0) - corner(x0, z0)) * sx;
    const float bottom = corner(x0, z0 + 1) + (corner(x0 + 1, z0 + 1) - corner(x0, z0 + 1)) * sx;
    return top + (bottom - top) * sz;
}

// The warped fractal noise of one scale: the point moved by two value noises first.
float warpedUrbanNoise(float p, float q, uint32_t seedX, uint32_t seedZ, uint32_t offset)
{
    const float pw = p + 1.7f * valueNoise(0.42f * p + 3.1f, 0.42f * q + 7.7f, seedX);
    const float qw = q + 1.7f * valueNoise(0.42f * p + 9.3f, 0.42f * q + 1.9f, seedZ);
    return urbanNoise(pw, qw, offset);
}

uint8_t byteOfShare(float v)
{
    return uint8_t(std::clamp(v * 255 + 0.5f, 0.0f, 255.0f));
}

// A grid index of a value truncated toward zero, or -1 when it falls off a side of n.
int64_t truncatedIndex(float v, uint32_t n)
{
    if (!std::isfinite(v))
        return -1;
    const double t = std::trunc(double(v));
    return t >= 0 && t < n ? int64_t(t) : -1;
}

} // namespace

float urbanNoise(float p, float q, uint32_t offset)
{
    float sum = 0, amplitudes = 0, f = 1, a = 1;
    for (uint32_t k = 0; k < 4; ++k) {
        sum += a * (latticeNoise(f * p, f * q, k, offset) - 0.5f);
        amplitudes += a;
        f *= 2.03f;
        a *= 0.5f;
    }
    return 2 * sum / std::max(amplitudes, 0.000001f);
}

void buildUrbanEdge(const TerrainSet& terrain, const TerrainGround& ground, ForestBorder& landUse, const CitySet& city,
                    GroundMeadow& meadow)
{
    meadow.urban.clear();
    meadow.cityTexels = meadow.thinTexels = meadow.faintTexels = 0;
    meadow.closedPocketsKm2 = 0;
    std::vector<uint16_t>().swap(landUse.townDistance);
    const uint32_t sitePer = ground.forestTexelsPerCell;
    if (meadow.colour.empty() || landUse.meadow.empty() || ground.forestAcross == 0 || ground.forestDown == 0 ||
        sitePer == 0 || !(meadow.zoneTexelsPerUnit > 0) || meadow.zoneAcross == 0 || meadow.zoneDown == 0)
        return;
    const float mpu = terrain.units > 0 ? terrain.units : 1.0f;
    const float m = mpu / meadow.zoneTexelsPerUnit;
    const uint32_t W = meadow.zoneAcross, H = meadow.zoneDown;
    const size_t texels = size_t(W) * H;
    std::vector<uint8_t> inCity(texels, 0), closed(texels, 0), free(texels, 0);
    const auto centre = [&](uint32_t i, uint32_t j, float& x, float& z) {
        x = (float(i) + 0.5f) / meadow.zoneTexelsPerUnit + meadow.originX;
        z = (float(j) + 0.5f) / meadow.zoneTexelsPerUnit + meadow.originZ;
    };
    for (uint32_t j = 0; j < H; ++j)
        for (uint32_t i = 0; i < W; ++i) {
            float x = 0, z = 0;
            centre(i, j, x, z);
            const float cx = x / terrain.cell - float(terrain.origin_x);
            const float cz = z / terrain.cell - float(terrain.origin_z);
            const size_t t = size_t(j) * W + i;
            const double column = std::floor(double(cx)), row = std::floor(double(cz));
            if (column >= 0 && row >= 0 && column < terrain.grid_width && row < terrain.grid_height &&
                terrain.map.size() >= size_t(terrain.grid_width) * terrain.grid_height) {
                const uint32_t k = terrain.mapKind(uint32_t(column), uint32_t(row));
                inCity[t] = k != 0 && k < city.kindMap.size() && city.kindMap[k] >= 0;
            }
            const int64_t u = truncatedIndex(cx * float(ground.texelsPerCell), ground.texelsAcross);
            const int64_t v = truncatedIndex(cz * float(ground.texelsPerCell), ground.texelsDown);
            const size_t cover = size_t(v) * ground.texelsAcross + size_t(u);
            closed[t] = u < 0 || v < 0 || cover >= ground.cover.size() || ground.cover[cover] == kCoverWater;
            free[t] = !inCity[t] && !closed[t];
        }
    // Free land that does not reach the grid's border is a pocket the town encloses.
    std::vector<int32_t> labels;
    const uint32_t count = labelRegions(free, W, H, labels);
    std::vector<uint8_t> open(size_t(count) + 1, 0);
    for (uint32_t i = 0; i < W; ++i)
        open[size_t(labels[i])] = open[size_t(labels[size_t(H - 1) * W + i])] = 1;
    for (uint32_t j = 0; j < H; ++j)
        open[size_t(labels[size_t(j) * W])] = open[size_t(labels[size_t(j) * W + W - 1])] = 1;
    uint64_t pockets = 0;
    for (size_t t = 0; t < texels; ++t)
        if (free[t] && !open[size_t(labels[t])]) {
            free[t] = 0;
            ++pockets;
        }
    meadow.closedPocketsKm2 = m * (float(pockets) * m) / 1000000;

    std::vector<float> dFree, dCity;
    distanceField(free, W, H, dFree);
    distanceField(inCity, W, H, dCity);
    std::vector<float> sd(texels);
    for (size_t t = 0; t < texels; ++t)
        sd[t] = inCity[t] ? std::min(2000.0f, m * dFree[t]) : -std::min(2000.0f, m * dCity[t]);
    boxBlur(sd, W, H, int(std::max(1L, std::lround(200 / m))));

    const uint32_t siteAcross = ground.forestAcross, siteDown = ground.forestDown;
    meadow.urban.assign(texels * 2, 0);
    for (uint32_t j = 0; j < H; ++j)
        for (uint32_t i = 0; i < W; ++i) {
            const size_t t = size_t(j) * W + i;
            float x = 0, z = 0;
            centre(i, j, x, z);
            const float X = x * mpu, Z = z * mpu;
            const float F = warpedUrbanNoise(X / 1400, Z / 1400, 60735, 60877, 708761054u);
            const float G = warpedUrbanNoise(X / 380, Z / 380, 60734, 60876, 2756905831u);
            const float value = 900 * F + sd[t] + 315 * G + 150;
            float presence = smooth(std::clamp(value / 300, 0.0f, 1.0f));
            float intensity = smooth(std::clamp(value / 850, 0.0f, 1.0f));
            if (!inCity[t]) {
                if (closed[t]) {
                    presence = intensity = 0;
                } else {
                    const float cx = x / terrain.cell - float(terrain.origin_x);
                    const float cz = z / terrain.cell - float(terrain.origin_z);
                    const auto held = [](float v, uint32_t n) {
                        const double d = std::isfinite(v) ? std::trunc(double(v)) : 0.0;
                        return size_t(std::clamp(d, 0.0, double(n) - 1));
                    };
                    const size_t site = held(cz * float(sitePer), siteDown) * siteAcross +
                                        held(cx * float(sitePer), siteAcross);
                    const float b = site < landUse.meadow.size() ? float(landUse.meadow[site]) : 0.0f;
                    const float s = std::min(1.0f, b * 1.4f / 255);
                    presence *= s;
                    intensity *= s;
                }
            }
            meadow.urban[2 * t] = byteOfShare(presence);
            meadow.urban[2 * t + 1] = byteOfShare(intensity);
            if (inCity[t] && !closed[t]) {
                ++meadow.cityTexels;
                meadow.thinTexels += intensity < 0.98f;
                meadow.faintTexels += presence < 0.5f;
            }
        }
}

} // namespace qv
