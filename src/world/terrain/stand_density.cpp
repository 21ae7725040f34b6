#include "world/terrain/stand_density.h"

#include "world/terrain/ground_step.h"
#include "world/terrain/periodic_noise.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/value_noise.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qv {

namespace {

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

void forestDensity(const TerrainSet& set, TerrainGround& ground, const ForestDensity& params, StandDensity& out,
                   const std::atomic<bool>* cancel)
{
    out = StandDensity();
    out.params = params;
    const uint32_t perCell = ground.forestTexelsPerCell;
    if (ground.forestMap.empty() || perCell == 0)
        return;
    const StepClock::time_point start = StepClock::now();
    const float units = metresPerUnit(set.units);
    const float d = units * set.cell;
    const float e = d / float(perCell);
    const float s = std::max(params.scale, 150.0f);
    const uint32_t seed = uint32_t(params.seed);
    const bool shapes = params.variation > 0 || params.edge > 0;
    for (uint32_t row = 0; row < ground.forestDown; ++row) {
        if (cancelRequested(cancel))
            return;
        for (uint32_t column = 0; column < ground.forestAcross; ++column) {
            uint8_t& density = ground.forestMap[4 * (size_t(row) * ground.forestAcross + column)];
            const uint8_t g = density;
            out.coverBefore += g;
            if (g != 0 && shapes) {
                const float b = clamp01((float(g) / 255 - 0.1f) / 0.7f);
                const float x = ((float(column) + 0.5f) * e + float(set.origin_x) * d) / s;
                const float z = ((float(row) + 0.5f) * e + float(set.origin_z) * d) / s;
                const float gaps = smoothstep(-0.48f, -0.12f,
                                              warpedNoise(x * 2.31f + 17, z * 2.31f - 9, seed ^ 0x63Du));
                const float grove = gaps * 0.65f + 0.35f;
                const float h = smoothstep(-0.32f, 0.3f, warpedNoise(x, z, seed));
                const float edge = 1 - (1 - b * b * (3 - 2 * b)) * clamp01(params.edge);
                const float variation = 1 + ((h * 0.82f + 0.18f) * grove - 1) * clamp01(params.variation);
                density = uint8_t(std::clamp(std::round(double(edge) * variation * g), 0.0, double(g)));
            }
            out.coverAfter += density;
        }
    }
    out.built = true;
    out.seconds = secondsSince(start);
}

} // namespace qv
