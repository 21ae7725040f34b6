#include "render/pass_prep/stand_layout.h"

#include "world/ground/terrain_constants.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qv {

namespace {

// The first channel of the canopy raster sampled between its four nearest texels.
float canopyAt(const StandGround& ground, float u, float v)
{
    const auto texel = [&](int64_t x, int64_t y) {
        x = std::clamp<int64_t>(x, 0, int64_t(ground.canopyWidth) - 1);
        y = std::clamp<int64_t>(y, 0, int64_t(ground.canopyHeight) - 1);
        return float(ground.canopy[(size_t(y) * ground.canopyWidth + size_t(x)) * 4]) / 255.0f;
    };
    const float fx = std::floor(u), fy = std::floor(v);
    const float ax = u - fx, ay = v - fy;
    const int64_t x0 = int64_t(fx), y0 = int64_t(fy);
    const float top = texel(x0, y0) * (1 - ax) + texel(x0 + 1, y0) * ax;
    const float bottom = texel(x0, y0 + 1) * (1 - ax) + texel(x0 + 1, y0 + 1) * ax;
    return top * (1 - ay) + bottom * ay;
}

uint64_t fnvWord(uint64_t h, uint32_t word)
{
    return (h ^ word) * 1099511628211ull;
}

uint32_t bits(float value)
{
    uint32_t word;
    std::memcpy(&word, &value, 4);
    return word;
}

struct Species {
    float colour[3];
    float weight, share;
};
constexpr Species kSpecies[3] = {
    {{1.02f, 1.10f, 0.74f}, 1.06f, 0.40f}, // beech
    {{0.72f, 0.92f, 0.94f}, 0.80f, 0.25f}, // fir
    {{0.78f, 0.90f, 0.80f}, 0.74f, 0.35f}, // spruce
};

} // namespace

void makeStandGround(const TerrainSet& set, const TerrainGround& ground, StandGround& out)
{
    out = StandGround{};
    const uint32_t kinds = uint32_t(set.kinds.size());
    const size_t cells = size_t(set.grid_width) * set.grid_height;
    if (kinds == 0 || ground.placementRanges.size() < kinds || set.map.size() < cells)
        return;
    out.count = kinds;
    out.trees.assign(ground.placementRanges.begin(), ground.placementRanges.begin() + kinds);
    // A cell's kind as the forest takes it: the built ground's own where it names one.
    out.map.resize(cells);
    const bool own = ground.cellKinds.size() >= cells;
    for (size_t i = 0; i < cells; ++i) {
        uint32_t kind = set.map[i] & 0x1FFu;
        if (own && ground.cellKinds[i] != 0 && ground.cellKinds[i] <= kinds)
            kind = ground.cellKinds[i];
        out.map[i] = uint16_t(kind <= kinds ? kind : 0);
    }
    if (ground.forestTexelsPerCell > 0 &&
        ground.forestMap.size() >= size_t(ground.forestAcross) * ground.forestDown * 4) {
        out.canopy = ground.forestMap;
        out.canopyWidth = ground.forestAcross;
        out.canopyHeight = ground.forestDown;
        out.texelsPerCell = ground.forestTexelsPerCell;
    }
}

float standRandom(int32_t x, int32_t y)
{
    uint32_t h = (uint32_t(x) * 0x466F45Du) ^ (uint32_t(y) * 0x127409Fu);
    h = (h ^ (h >> 13)) * 1540483477u;
    return float((h ^ (h >> 15)) & 0xFFFFu) / 65536.0f;
}

void StandLayout::refresh(const TerrainSet& grid, const StandGround& ground, const TerrainConstants& block,
                          uint32_t atmosphere)
{
    const uint32_t n = ground.count;
    const size_t cells = size_t(grid.grid_width) * grid.grid_height;
    if (stands.empty() && n > 0 && ground.map.size() >= cells) {
        stands.assign(n, {});
        const bool raster = !ground.canopy.empty() && ground.texelsPerCell > 0 &&
                            ground.canopy.size() >= size_t(ground.canopyWidth) * ground.canopyHeight * 4;
        const float r = float(ground.texelsPerCell);
        const auto canopy = [&](int32_t X, int32_t Y) {
            if (!raster || !(grid.cell > 0))
                return 0.0f;
            const float u = ((float(X) + 0.5f) * grid.cell - block.tOrigin[0]) / grid.cell * r - 0.5f;
            const float v = ((float(Y) + 0.5f) * grid.cell - block.tOrigin[1]) / grid.cell * r - 0.5f;
            return canopyAt(ground, u, v);
        };
        // Calls `visit` with each cell's stand, its world column and row, skipping cells of no
        // stand or of a number past the stands.
        const auto eachCell = [&](auto&& visit) {
            for (uint32_t x = 0; x < grid.grid_width; ++x)
                for (uint32_t y = 0; y < grid.grid_height; ++y) {
                    const uint32_t number = ground.map[size_t(y) * grid.grid_width + x];
                    if (number != 0 && number <= n)
                        visit(number - 1, grid.origin_x + int32_t(x), grid.origin_z + int32_t(y));
                }
        };
        std::vector<uint32_t> counted(n, 0);
        eachCell([&](uint32_t s, int32_t X, int32_t Y) {
            stands[s][0] += canopy(X, Y);
            ++counted[s];
        });
        for (uint32_t s = 0; s < n; ++s)
            if (counted[s] != 0)
                stands[s][0] /= float(counted[s]);
        std::vector<float> best(n, std::numeric_limits<float>::max());
        eachCell([&](uint32_t s, int32_t X, int32_t Y) {
            const float difference = std::fabs(canopy(X, Y) - stands[s][0]);
            if (difference < best[s]) {
                best[s] = difference;
                stands[s][1] = (float(X) + 0.5f) * grid.cell;
                stands[s][2] = (float(Y) + 0.5f) * grid.cell;
                stands[s][3] = standRandom(X, Y);
            }
        });
    }
    uint64_t h = 14695981039346656037ull;
    h = fnvWord(h, groundGeneration);
    h = fnvWord(h, atmosphere);
    for (float value : block.tSun)
        h = fnvWord(h, bits(value));
    for (const auto& row : block.tSH)
        for (float value : row)
            h = fnvWord(h, bits(value));
    for (float value : {block.tAtmo[0], block.tAtmo[1], block.tLight[3], block.tFoliage[3], block.tFoliage2[2],
                        block.tFoliage2[3], block.tFoliage5[0], block.tFoliage5[1], block.tForest[2]})
        h = fnvWord(h, bits(value));
    key = h;
    constexpr float kCos8 = 0.99026805f, kSin8 = 0.13917311f;
    for (int i = 0; i < 3; ++i) {
        const float angle = float(i) * 2.0943951f; // 120 degrees
        directions[i] = {std::sin(angle) * kCos8, kSin8, std::cos(angle) * kCos8, 0};
    }
    top = {0, 1, 0, 0};
    sun = {block.tSun[0], -block.tSun[1], block.tSun[2], 0};
    const float half = block.tFoliage2[2] * 0.5f;
    const float t = std::clamp((block.tLight[3] * 0.95f - half) / std::max(half, 1.0f), 0.0f, 1.0f);
    const float s = (3 - 2 * t) * t * t;
    for (int c = 0; c < 3; ++c) {
        float f = 0;
        for (const Species& species : kSpecies)
            f += species.colour[c] * species.weight * species.share;
        tint[c] = std::pow(((0.95f - f) * s + f) * 0.49f, block.tAtmo[1]) * 0.38f;
    }
    tint[3] = 1.0f;
}

} // namespace qv
