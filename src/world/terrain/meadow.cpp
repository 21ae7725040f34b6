#include "world/terrain/meadow.h"

#include "world/terrain/periodic_noise.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace qv {

namespace {

constexpr float kDark[3] = {0.23f, 0.28f, 0.14f};
constexpr float kBase[3] = {0.28f, 0.31f, 0.17f};
constexpr float kLight[3] = {0.38f, 0.36f, 0.23f};
constexpr float kStraw[3] = {0.46f, 0.42f, 0.29f};
constexpr unsigned kMostWorkers = 24;

void lerpTowards(float c[3], const float target[3], float t)
{
    for (int i = 0; i < 3; ++i)
        c[i] = c[i] + (target[i] - c[i]) * t;
}

uint8_t unitByte(float v)
{
    return uint8_t(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f));
}

} // namespace

void meadowColour(float u, float v, float metres, float colour[3], float& bump)
{
    const float a = periodicFbm(u, v, metres / 200, 453328);
    std::copy(kBase, kBase + 3, colour);
    lerpTowards(colour, kLight, smoothstep(0, 0.3f, a) * 0.85f);
    lerpTowards(colour, kDark, 1 - smoothstep(-0.4f, -0.12f, a));
    lerpTowards(colour, kStraw, smoothstep(0.22f, 0.45f, periodicFbm(u, v, metres / 110, 358960)) * 0.75f);
    const float m = periodicFbm(u, v, metres / 38, 61920);
    lerpTowards(colour, kDark, smoothstep(0.05f, 0.3f, -m) * 0.4f);
    lerpTowards(colour, kLight, smoothstep(0.1f, 0.35f, m) * 0.28f);

    const int p1 = latticeCells(metres / 18), p2 = latticeCells(metres / 10);
    bump = periodicValueNoise(float(p2) * u, float(p2) * v, 27154, p2) * 0.6f +
           periodicValueNoise(float(p1) * u, float(p1) * v, 27153, p1);
    const float f = bump * 0.16f + 1;
    colour[0] *= (bump * 0.05f + 1) * f;
    colour[1] *= f;
    colour[2] *= (1 - bump * 0.04f) * f;
}

void MeadowRowWorker::run()
{
    const uint32_t n = work_.side;
    const float m = work_.metres;
    for (uint32_t row = work_.nextRow->fetch_add(1); row < n; row = work_.nextRow->fetch_add(1)) {
        for (uint32_t column = 0; column < n; ++column) {
            const float u = (float(column) + 0.5f) / float(n), v = (float(row) + 0.5f) / float(n);
            const size_t texel = size_t(row) * n + column;
            float bump = 0;
            meadowColour(u, v, m, work_.colours + texel * 3, bump);
            const float s1 = smoothstep(-0.15f, 0.3f, periodicFbm(u, v, m / 150, 23627));
            const float s2 = smoothstep(-0.05f, 0.45f, periodicFbm(u, v, m / 26, 49577));
            const float g = s2 * (s1 * 0.8f);
            work_.colourLayer[texel * 4 + 3] = unitByte(g);
            work_.heights[texel] = bump * 0.35f + g * 0.9f;
        }
    }
}

void bakeMeadow(uint32_t side, float metres, uint8_t* colourLayer, uint8_t* normalLayer, float averageColour[3])
{
    const size_t texels = size_t(side) * side;
    std::vector<float> colours(texels * 3), heights(texels);
    std::atomic<uint32_t> nextRow{0};
    const MeadowWork work{&nextRow, side, metres, colours.data(), colourLayer, heights.data()};
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < count; ++i)
        workers.emplace_back([work] { MeadowRowWorker(work).run(); });
    for (std::thread& worker : workers)
        worker.join();

    double sums[3] = {};
    for (size_t i = 0; i < texels; ++i)
        for (int c = 0; c < 3; ++c) {
            colourLayer[i * 4 + c] = unitByte(colours[i * 3 + c]);
            sums[c] += colours[i * 3 + c];
        }
    for (int c = 0; c < 3; ++c)
        averageColour[c] = texels ? float(sums[c] / double(texels)) : 0.0f;

    // Normals by central differences that wrap, over a texel of metres / side.
    const float texel = side ? metres / float(side) : 1.0f;
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const auto h = [&](uint32_t cx, uint32_t cy) { return heights[size_t(cy % side) * side + cx % side]; };
            const float dx = (h(x + 1, y) - h(x + side - 1, y)) / (2 * texel);
            const float dy = (h(x, y + 1) - h(x, y + side - 1)) / (2 * texel);
            const float length = std::sqrt(dx * dx + dy * dy + 1);
            uint8_t* out = normalLayer + (size_t(y) * side + x) * 4;
            out[0] = unitByte((-dx / length + 1) * 0.5f);
            out[1] = unitByte((-dy / length + 1) * 0.5f);
            // Blue keeps the grass's patches: the more grass, the less the flat ground shows.
            out[2] = unitByte(1 - 0.35f * float(colourLayer[(size_t(y) * side + x) * 4 + 3]) / 255);
            out[3] = 255;
        }
}

} // namespace qv
