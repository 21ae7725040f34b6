#include "world/terrain/ground_meadow.h"

#include "world/grid/parallel_for.h"
#include "world/terrain/forest_border.h"
#include "world/terrain/ground_step.h"
#include "world/terrain/periodic_noise.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/value_noise.h"

#include <algorithm>

namespace qv {

namespace {

// The colour and the scrub bake at most this many threads.
constexpr unsigned kMeadowThreads = 24;

// Metres a unit for the meadow: the terrain's, or 1 when it names none.
float meadowUnits(const TerrainSet& set)
{
    return set.units > 0 ? set.units : 1.0f;
}

void moveToward(float c[3], float r, float g, float b, float t)
{
    c[0] += (r - c[0]) * t;
    c[1] += (g - c[1]) * t;
    c[2] += (b - c[2]) * t;
}

bool fieldFits(const TerrainGround& ground, const ForestBorder& border)
{
    return !border.meadow.empty() && border.meadowAcross == ground.forestAcross &&
           border.meadowDown == ground.forestDown &&
           border.meadow.size() == size_t(ground.forestAcross) * ground.forestDown;
}

void bakeRow(const GroundMeadow& m, float units, uint32_t j, uint8_t* row)
{
    for (uint32_t i = 0; i < m.colourAcross; ++i) {
        const float x = ((float(i) + 0.5f) / m.colourTexelsPerUnit + m.originX) * units;
        const float z = ((float(j) + 0.5f) / m.colourTexelsPerUnit + m.originZ) * units;
        float c[3], detail = 0;
        meadowColourAt(x, z, c, detail);
        const float a = std::clamp(valueNoise(x / 900, z / 900, 11873) * 1.4f + 0.5f, 0.0f, 1.0f);
        c[0] *= 0.97f + 0.07f * a;
        c[1] *= 1.02f - 0.02f * a;
        c[2] *= 0.96f - 0.03f * a;
        const float scrub = smoothstep(-0.15f, 0.3f, warpedNoise(x / 150, z / 150, 23627)) * 0.8f *
                            smoothstep(0.1f, 0.2f, warpedNoise(x / 26, z / 26, 49577));
        uint8_t* texel = row + 4 * size_t(i);
        for (int k = 0; k < 3; ++k)
            texel[k] = byteOf(double(c[k]) * 255);
        texel[3] = byteOf(double(scrub) * 255);
    }
}

// The next level of a four-byte image: each texel the rounded mean of a 2 x 2 block.
std::vector<uint8_t> halve(const std::vector<uint8_t>& from, uint32_t w, uint32_t h, uint32_t& nw, uint32_t& nh)
{
    nw = w > 3 ? w / 2 : 1;
    nh = h > 3 ? h / 2 : 1;
    std::vector<uint8_t> to(size_t(nw) * nh * 4);
    for (uint32_t y = 0; y < nh; ++y)
        for (uint32_t x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c) {
                uint32_t sum = 2;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx) {
                        const uint32_t sx = std::min(2 * x + dx, w - 1), sy = std::min(2 * y + dy, h - 1);
                        sum += from[(size_t(sy) * w + sx) * 4 + size_t(c)];
                    }
                to[(size_t(y) * nw + x) * 4 + size_t(c)] = uint8_t(sum / 4);
            }
    return to;
}

} // namespace

void meadowColourAt(float x, float z, float colour[3], float& detail)
{
    const float a = warpedNoise(x / 200, z / 200, 453328);
    const float b = smoothstep(0, 0.3f, a) * 0.85f;
    colour[0] = 0.28f + 0.1f * b;
    colour[1] = 0.31f + 0.05f * b;
    colour[2] = 0.17f + 0.06f * b;
    moveToward(colour, 0.23f, 0.28f, 0.14f, 1 - smoothstep(-0.4f, -0.12f, a));
    moveToward(colour, 0.46f, 0.42f, 0.29f, smoothstep(0.22f, 0.45f, warpedNoise(x / 110, z / 110, 358960)) * 0.75f);
    const float n = warpedNoise(x / 38, z / 38, 61920);
    moveToward(colour, 0.23f, 0.28f, 0.14f, smoothstep(0.05f, 0.3f, -n) * 0.4f);
    moveToward(colour, 0.38f, 0.36f, 0.23f, smoothstep(0.1f, 0.35f, n) * 0.28f);
    detail = valueNoise(x / 10, z / 10, 27154) * 0.6f + valueNoise(x / 18, z / 18, 27153);
    const float u = 1 + 0.16f * detail;
    colour[0] *= (1 + 0.05f * detail) * u;
    colour[1] *= u;
    colour[2] *= (1 - 0.04f * detail) * u;
}

void layMeadows(const TerrainSet& set, TerrainGround& ground, const ForestBorder& border, GroundMeadow& out)
{
    out = GroundMeadow();
    const uint32_t b = ground.forestTexelsPerCell;
    if (!fieldFits(ground, border) || b == 0)
        return;
    uint32_t c0 = UINT32_MAX, c1 = 0, r0 = UINT32_MAX, r1 = 0;
    for (uint32_t row = 0; row < border.meadowDown; ++row)
        for (uint32_t column = 0; column < border.meadowAcross; ++column)
            if (border.meadow[size_t(row) * border.meadowAcross + column] != 0) {
                c0 = std::min(c0, column), c1 = std::max(c1, column);
                r0 = std::min(r0, row), r1 = std::max(r1, row);
            }
    if (c0 == UINT32_MAX)
        return;
    const StepClock::time_point start = StepClock::now();
    const uint32_t cellsAcross = c1 / b - c0 / b + 3, cellsDown = r1 / b - r0 / b + 3;
    out.originX = (float(set.origin_x) + float(c0 / b) - 1) * set.cell;
    out.originZ = (float(set.origin_z) + float(r0 / b) - 1) * set.cell;
    out.zoneTexelsPerUnit = 8 / set.cell;
    out.zoneAcross = 8 * cellsAcross;
    out.zoneDown = 8 * cellsDown;
    out.colourTexelsPerUnit = 48 / set.cell;
    out.colourAcross = 48 * cellsAcross;
    out.colourDown = 48 * cellsDown;
    out.colour.assign(size_t(out.colourAcross) * out.colourDown * 4, 0);
    const float units = meadowUnits(set);
    const size_t rowBytes = size_t(out.colourAcross) * 4;
    parallelFor(
        out.colourDown, [&](size_t j) { bakeRow(out, units, uint32_t(j), out.colour.data() + j * rowBytes); },
        std::min(kMeadowThreads, hardwareThreads()));
    uint32_t w = out.colourAcross, h = out.colourDown;
    const std::vector<uint8_t>* level = &out.colour;
    while (w > 1 || h > 1) {
        uint32_t nw = 0, nh = 0;
        out.mips.push_back(halve(*level, w, h, nw, nh));
        level = &out.mips.back();
        w = nw, h = nh;
    }
    out.seconds = secondsSince(start);
}

void blendMeadows(const TerrainSet& set, TerrainGround& ground, const ForestBorder& border, const GroundMeadow& meadow)
{
    const uint32_t b = ground.forestTexelsPerCell;
    if (!fieldFits(ground, border) || ground.forestMap.empty() || b == 0 || ground.forestAcross == 0)
        return;
    const uint32_t r = ground.texelsAcross / ground.forestAcross;
    if (r == 0)
        return;
    const float units = meadowUnits(set);
    const float share = 1.0f / float(r * r);
    const bool bare = ground.bareMap.size() == ground.forestMap.size();
    for (uint32_t row = 0; row < ground.forestDown; ++row)
        for (uint32_t column = 0; column < ground.forestAcross; ++column) {
            const size_t i = size_t(row) * ground.forestAcross + column;
            const float d = float(border.meadow[i]) / 255;
            if (!(d > 0) || (bare && ground.bareMap[4 * i] >= 128))
                continue;
            uint32_t k = 0;
            for (uint32_t a = 0; a < r; ++a)
                for (uint32_t c = 0; c < r; ++c) {
                    const size_t y = size_t(row) * r + a, x = size_t(column) * r + c;
                    if (y >= ground.texelsDown || x >= ground.texelsAcross)
                        continue;
                    const uint8_t cover = ground.cover[y * ground.texelsAcross + x];
                    k += cover == kCoverBare || cover == kCoverVegetation;
                }
            if (k == 0)
                continue;
            const float x = ((float(column) + 0.5f) / float(b) + float(set.origin_x)) * set.cell;
            const float z = ((float(row) + 0.5f) / float(b) + float(set.origin_z)) * set.cell;
            const float o = smoothstep(0.5f, 0.68f, warpedNoise(x * units / 260, z * units / 260, 12622174)) * 0.75f;
            const float grown = float(k) * share;
            float t = std::max(o, 0.005f) * grown * d;
            if (!meadow.urban.empty()) {
                const int64_t zx = int64_t((x - meadow.originX) * meadow.zoneTexelsPerUnit);
                const int64_t zz = int64_t((z - meadow.originZ) * meadow.zoneTexelsPerUnit);
                if (zx >= 0 && zz >= 0 && zx < int64_t(meadow.zoneAcross) && zz < int64_t(meadow.zoneDown) &&
                    2 * (size_t(zz) * meadow.zoneAcross + size_t(zx)) < meadow.urban.size()) {
                    const float a = smoothstep(
                        0.04f, 0.3f, float(meadow.urban[2 * (size_t(zz) * meadow.zoneAcross + size_t(zx))]) / 255);
                    t = a * d * grown * 0.03f + (1 - a) * t;
                }
            }
            uint8_t& density = ground.forestMap[4 * i];
            density = std::max(density, byteOf(double(t) * 255));
        }
}

bool hasMeadowSites(const ForestBorder& border)
{
    return border.built && border.siteCount > 0 && border.meadowTexels > 0;
}

void layMeadowsWithoutCity(const TerrainSet& set, TerrainGround& ground, const ForestBorder& border, GroundMeadow& out)
{
    layMeadows(set, ground, border, out);
    blendMeadows(set, ground, border, out);
}

} // namespace qv
