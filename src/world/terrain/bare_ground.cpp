#include "world/grid/distance_field.h"
#include "world/terrain/ground_step.h"
#include "world/terrain/periodic_noise.h"
#include "world/terrain/stand_density.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Per forest texel the share of bare cover texels in a window about it.
std::vector<float> bareShares(const TerrainGround& g, uint32_t r)
{
    const uint32_t w = g.forestAcross, h = g.forestDown;
    std::vector<uint32_t> counts(size_t(w) * h, 0);
    for (uint32_t row = 0; row < h; ++row)
        for (uint32_t column = 0; column < w; ++column) {
            uint32_t n = 0;
            for (uint32_t a = 0; a < r; ++a)
                for (uint32_t b = 0; b < r; ++b) {
                    const size_t y = size_t(row) * r + a, x = size_t(column) * r + b;
                    if (y < g.texelsDown && x < g.texelsAcross && g.cover[y * g.texelsAcross + x] == kCoverBare)
                        ++n;
                }
            counts[size_t(row) * w + column] = n;
        }
    const int64_t v = std::max<int64_t>(1, g.forestTexelsPerCell / 4);
    const double window = double(2 * v + 1) * double(2 * v + 1) * double(r) * double(r);
    std::vector<float> shares(counts.size());
    for (int64_t row = 0; row < int64_t(h); ++row)
        for (int64_t column = 0; column < int64_t(w); ++column) {
            uint64_t sum = 0;
            for (int64_t a = -v; a <= v; ++a)
                for (int64_t b = -v; b <= v; ++b) {
                    const int64_t y = std::clamp<int64_t>(row + a, 0, int64_t(h) - 1);
                    const int64_t x = std::clamp<int64_t>(column + b, 0, int64_t(w) - 1);
                    sum += counts[size_t(y) * w + size_t(x)];
                }
            shares[size_t(row) * w + size_t(column)] = float(double(sum) / window);
        }
    return shares;
}

} // namespace

void bareGroundAndTreeLine(const TerrainSet& set, TerrainGround& g, const TreeLine& line,
                           const std::atomic<bool>* cancel)
{
    g.bareMap.clear();
    g.bareNodes = g.treeLineNodes = 0;
    g.bareSeconds = 0;
    if (!set.bare_ground || g.forestMap.empty() || g.cover.empty() || g.forestTexelsPerCell == 0 || g.forestAcross == 0)
        return;
    const uint32_t r = g.texelsAcross / g.forestAcross;
    if (r == 0)
        return;
    const StepClock::time_point start = StepClock::now();
    const size_t texels = size_t(g.forestAcross) * g.forestDown;
    const std::vector<float> shares = bareShares(g, r);
    std::vector<uint8_t> mostlyBare(texels);
    for (size_t i = 0; i < texels; ++i) {
        mostlyBare[i] = shares[i] > 0.5f;
        g.bareNodes += mostlyBare[i];
    }
    std::vector<float> distance;
    distanceField(mostlyBare, g.forestAcross, g.forestDown, distance);
    if (cancelRequested(cancel))
        return;
    const bool reliefGrids = g.reliefLand.size() == texels;
    const bool hillGrid = g.reliefHill.size() == texels;
    const float units = metresPerUnit(set.units);
    const float perTexel = units * set.cell / float(g.forestTexelsPerCell);
    g.bareMap.assign(texels * 4, 0);
    for (uint32_t row = 0; row < g.forestDown; ++row)
        for (uint32_t column = 0; column < g.forestAcross; ++column) {
            const size_t i = size_t(row) * g.forestAcross + column;
            const float x = ((float(column) + 0.5f) / float(g.forestTexelsPerCell) + float(set.origin_x)) * set.cell *
                            units;
            const float z = ((float(row) + 0.5f) / float(g.forestTexelsPerCell) + float(set.origin_z)) * set.cell *
                            units;
            float width = std::max(0.25f,
                                   warpedNoise(x / line.wanderScale, z / line.wanderScale, line.seed) * line.wander +
                                       1) *
                          line.band;
            if (reliefGrids)
                width *= 1 - float(g.reliefLand[i]) * 0.75f / 255;
            const float t = smoothstep(0, width, distance[i] * perTexel);
            const uint8_t bandByte = byteOf((1 - t) * 255.0);
            const float f = float(bandByte) / 255;
            if (f > 0) {
                if (!mostlyBare[i])
                    ++g.treeLineNodes;
                const float n = warpedNoise(x / line.scrubScale, z / line.scrubScale, line.seed ^ 0xC1u);
                const float k = std::clamp((n + 0.15f) * 2, 0.0f, 1.0f);
                uint8_t& density = g.forestMap[4 * i];
                const double kept = (1 - std::pow(double(f), 0.8) * (1 - line.keep)) *
                                    (1 - (1 - (k * k * (3 - 2 * k) * 0.75 + 0.25)) * f);
                density = uint8_t(std::clamp(std::round(double(density) * kept), 0.0, double(density)));
            }
            uint8_t* bare = &g.bareMap[4 * i];
            bare[0] = byteOf(double(shares[i]) * 255);
            bare[1] = bandByte;
            bare[2] = reliefGrids ? g.reliefLand[i] : 0;
            bare[3] = hillGrid ? g.reliefHill[i] : 0;
        }
    g.bareSeconds = secondsSince(start);
}

} // namespace qv
