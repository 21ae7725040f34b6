#include "world/terrain/forest_map.h"

#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

float ramp(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

uint8_t unitByte(float v)
{
    return uint8_t(std::clamp(v * 255 + 0.5f, 0.0f, 255.0f));
}

// The height in units of a node, its indexes held on the grid.
float nodeHeight(const TerrainGround& g, int64_t column, int64_t row)
{
    column = std::clamp<int64_t>(column, 0, int64_t(g.heightsAcross) - 1);
    row = std::clamp<int64_t>(row, 0, int64_t(g.heightsDown) - 1);
    const size_t at = size_t(row) * g.heightsAcross + size_t(column);
    return at < g.heights.size() ? float(g.heights[at]) * g.heightStep + g.heightBase : g.heightBase;
}

// clamp(v, 3, last - 3) as the map's slope reads it, and never off the grid.
int64_t slopeNode(int64_t v, uint32_t nodes)
{
    return std::max<int64_t>(3, std::min<int64_t>(v, int64_t(nodes) - 4));
}

} // namespace

void buildForestMap(const TerrainSet& set, TerrainGround& ground, uint32_t n, uint32_t m, std::span<const uint8_t> mask)
{
    const uint32_t b = m > 7 ? m / 4 : 1;
    const uint32_t across = b * set.grid_width, down = b * set.grid_height;
    ground.forestTexelsPerCell = b;
    ground.forestAcross = across;
    ground.forestDown = down;
    ground.forestMap.assign(size_t(across) * down * 4, 0);
    ground.forestTexels = across * down;
    ground.vegetationTexels = ground.clearingTexels = ground.rockTexels = 0;
    if (mask.size() != size_t(across) * down)
        mask = {};

    const uint32_t per = m / b; // cover texels along a forest texel
    std::vector<uint32_t> vegetation(size_t(across) * down), water(size_t(across) * down);
    for (uint32_t t = 0; t < down; ++t)
        for (uint32_t w = 0; w < across; ++w) {
            uint32_t veg = 0, wat = 0;
            for (uint32_t i = 0; i < per; ++i)
                for (uint32_t j = 0; j < per; ++j) {
                    const size_t at = size_t(t * per + i) * ground.texelsAcross + (w * per + j);
                    if (at >= ground.cover.size())
                        continue;
                    veg += ground.cover[at] == kCoverVegetation;
                    wat += ground.cover[at] == kCoverWater;
                }
            vegetation[size_t(t) * across + w] = veg;
            water[size_t(t) * across + w] = wat;
        }

    const int64_t v = b / 2;
    const float e = float((b | 1) * (b | 1)) * float(per * per);
    const int64_t p = b ? n / b : 0;
    const float run = 6 * set.cell / float(n);
    for (uint32_t t = 0; t < down; ++t)
        for (uint32_t w = 0; w < across; ++w) {
            uint32_t veg = 0, wat = 0;
            for (int64_t r = std::max<int64_t>(0, t - v); r <= std::min<int64_t>(down - 1, t + v); ++r)
                for (int64_t c = std::max<int64_t>(0, w - v); c <= std::min<int64_t>(across - 1, w + v); ++c) {
                    veg += vegetation[size_t(r) * across + size_t(c)];
                    wat += water[size_t(r) * across + size_t(c)];
                }
            const float a = float(veg) / e, wet = float(wat) / e;
            const float x = ((float(w) + 0.5f) / float(b) + float(set.origin_x)) * set.cell;
            const float z = ((float(t) + 0.5f) / float(b) + float(set.origin_z)) * set.cell;
            const float n1 = valueNoise(x / 2400, z / 2400, 0);
            const float n2 = valueNoise(x / 900 + 7.3f, z / 900 + 2.1f, 0);
            const float n3 = valueNoise(x / 420 + 3.1f, z / 420 + 9.7f, 0);

            const float clearingShare = std::clamp((n1 * 0.75f + 0.5f + n2 * 0.35f - 0.7f) / 0.14f, 0.0f, 1.0f);
            const float open = clearingShare * clearingShare * (3 - 2 * clearingShare);
            const float richness = std::clamp(n2 * 0.9f + 0.5f + n3 * 0.6f, 0.0f, 1.0f) * 0.38f + 0.62f;
            const int64_t column = slopeNode(int64_t(w) * p + p / 2, ground.heightsAcross);
            const int64_t row = slopeNode(int64_t(t) * p + p / 2, ground.heightsDown);
            const float dx = nodeHeight(ground, column + 3, row) - nodeHeight(ground, column - 3, row);
            const float dz = nodeHeight(ground, column, row + 3) - nodeHeight(ground, column, row - 3);
            const float slope = std::sqrt(dx * dx + dz * dz) / run;
            const float steep = ramp((slope - 0.18f) / 0.22f);
            const float rockNoise = ramp((n3 * 1.3f + 0.5f + n2 * 0.4f - 0.3f) / 0.42f);
            const float bareRock = std::clamp(n3 * 1.1f + 0.25f, 0.0f, 1.0f);
            const float shore = (1 - ramp((wet - 0.45f) / 0.2f)) * ramp((wet - 0.04f) / 0.21f);
            const float growth = ramp((a - 0.1f) / 0.3f);
            float rock = std::max(open * bareRock * 0.6f, rockNoise * steep) * std::max(shore, growth);
            if (!mask.empty())
                rock *= 1 - float(mask[size_t(t) * across + w]) / 255;

            uint8_t* texel = ground.forestMap.data() + (size_t(t) * across + w) * 4;
            texel[0] = unitByte((1 - 0.94f * open) * richness * a * (1 - rock));
            texel[1] = unitByte(rock);
            texel[2] = unitByte(growth * open);
            texel[3] = unitByte(wet);
            if (a > 0.4f) {
                ++ground.vegetationTexels;
                ground.clearingTexels += open > 0.5f;
                ground.rockTexels += rock > 0.5f;
            }
        }
}

} // namespace qv
