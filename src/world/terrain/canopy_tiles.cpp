#include "world/terrain/ground_layer_steps.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace qv {

namespace {

constexpr int kTile = 256;
constexpr size_t kTileBytes = size_t(kTile) * kTile * 4;

// The program's three tree species: crown radius, share, brightness and tint.
struct Species {
    float radius;
    float share;
    float brightness;
    float tint[3];
};
constexpr Species kSpecies[3] = {{0.31f, 0.4f, 1.06f, {1.02f, 1.1f, 0.74f}},
                                 {0.138f, 0.25f, 0.8f, {0.72f, 0.92f, 0.94f}},
                                 {0.111f, 0.35f, 0.74f, {0.78f, 0.9f, 0.8f}}};
constexpr float kCumulative[3] = {0.4f, 0.65f, 1.0f};

uint8_t byteOf(float v)
{
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

// The four 256 x 256 buffers one kind's tile is splatted into.
struct CanopyBuffers {
    std::vector<float> height, coverage, colour, weight;

    void clear()
    {
        height.assign(size_t(kTile) * kTile, 0);
        coverage.assign(size_t(kTile) * kTile, 0);
        colour.assign(size_t(kTile) * kTile * 3, 0);
        weight.assign(size_t(kTile) * kTile, 0);
    }
};

void splat(CanopyBuffers& buffers, float cx, float cz, float radius, float share)
{
    const Species* species = &kSpecies[2];
    for (int s = 0; s < 3; ++s)
        if (kCumulative[s] >= share) {
            species = &kSpecies[s];
            break;
        }
    const float r2 = std::max(radius * radius, 1e-6f);
    const int rowFrom = int(std::clamp(std::floor(cz - radius), 0.0f, 255.0f));
    const int rowTo = int(std::clamp(std::ceil(cz + radius), 0.0f, 255.0f));
    const int columnFrom = int(std::clamp(std::floor(cx - radius), 0.0f, 255.0f));
    const int columnTo = int(std::clamp(std::ceil(cx + radius), 0.0f, 255.0f));
    for (int row = rowFrom; row <= rowTo; ++row)
        for (int column = columnFrom; column <= columnTo; ++column) {
            const float dz = float(row) + 0.5f - cz, dx = float(column) + 0.5f - cx;
            const float d2 = (dz * dz + dx * dx) / r2;
            if (d2 >= 1)
                continue;
            const float v = std::sqrt(1 - d2);
            const size_t at = size_t(row) * kTile + size_t(column);
            for (int c = 0; c < 3; ++c)
                buffers.colour[at * 3 + size_t(c)] += species->tint[c] * species->brightness * (0.45f * v + 0.55f) * v;
            buffers.weight[at] += v;
            buffers.height[at] = std::max(buffers.height[at], v);
            buffers.coverage[at] = std::min(1.0f, buffers.coverage[at] + 0.75f * v);
        }
}

void writeTiles(CanopyBuffers& buffers, uint8_t* shape, uint8_t* colour, double& coverageSum, double& heightSum)
{
    const size_t pixels = size_t(kTile) * kTile;
    double lightSum = 0;
    size_t lit = 0;
    for (size_t i = 0; i < pixels; ++i) {
        float* c = &buffers.colour[i * 3];
        if (buffers.weight[i] > 1e-6f)
            for (int k = 0; k < 3; ++k)
                c[k] /= buffers.weight[i];
        for (int k = 0; k < 3; ++k)
            c[k] *= std::min(buffers.coverage[i], 1.0f) * 0.58f + 0.42f;
        if (buffers.height[i] > 0) {
            lightSum += 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
            ++lit;
        }
    }
    const float light = lit ? std::max(float(lightSum / double(lit)), 1e-4f) : 1.0f;
    const auto h = [&](int x, int y) {
        return buffers.height[size_t((y + kTile) % kTile) * kTile + size_t((x + kTile) % kTile)];
    };
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            const size_t i = size_t(y) * kTile + size_t(x);
            const bool crown = buffers.height[i] > 0;
            for (int k = 0; k < 3; ++k)
                colour[i * 4 + size_t(k)] = byteOf(
                    (crown ? buffers.colour[i * 3 + size_t(k)] / light : 0.42f) * 127.5f + 0.5f);
            colour[i * 4 + 3] = 0;
            shape[i * 4] = byteOf((0.5f - (h(x + 1, y) - h(x - 1, y)) * 0.5f) * 255 + 0.5f);
            shape[i * 4 + 1] = byteOf((0.5f - (h(x, y + 1) - h(x, y - 1)) * 0.5f) * 255 + 0.5f);
            shape[i * 4 + 2] = byteOf(buffers.coverage[i] * 255 + 0.5f);
            shape[i * 4 + 3] = byteOf(buffers.height[i] * 255 + 0.5f);
            coverageSum += shape[i * 4 + 2];
            heightSum += shape[i * 4 + 3];
        }
}

} // namespace

void bakeCanopyTiles(const TerrainSet& set, TerrainGround& ground)
{
    const auto start = std::chrono::steady_clock::now();
    const size_t kinds = set.kinds.size();
    ground.canopyKinds = uint32_t(kinds);
    ground.canopyShape.assign(kinds * kTileBytes, 0);
    ground.canopyColour.assign(kinds * kTileBytes, 0);
    float shares = 0, weighted = 0;
    for (const Species& s : kSpecies) {
        shares += s.share;
        weighted += s.share * s.radius;
    }
    const float pixel = set.cell / float(kTile);
    const float radius = (weighted / std::max(shares, 1e-6f)) * 92.92f * 1.1f / pixel;
    CanopyBuffers buffers;
    double coverageSum = 0, heightSum = 0;
    for (size_t k = 0; k < kinds && k < ground.placementRanges.size(); ++k) {
        const auto [first, count] = ground.placementRanges[k];
        if (count == 0)
            continue;
        ++ground.canopyKindsWithTrees;
        buffers.clear();
        for (uint32_t p = first; p < first + count; ++p) {
            const auto& placement = ground.placements[p];
            splat(buffers, (set.cell / 2 + placement[0]) / pixel, (set.cell / 2 + placement[2]) / pixel, radius,
                  placement[3]);
        }
        writeTiles(buffers, ground.canopyShape.data() + k * kTileBytes, ground.canopyColour.data() + k * kTileBytes,
                   coverageSum, heightSum);
    }
    if (ground.canopyKindsWithTrees > 0) {
        const double pixels = double(ground.canopyKindsWithTrees) * kTile * kTile;
        ground.canopyCoverage = float(coverageSum / pixels / 255);
        ground.canopyHeight = float(heightSum / pixels / 255);
    }
    ground.canopySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace qv
