// The impostors: every full tree model drawn from four elevations and eight bearings into
// small colour and normal pictures, which the renderers show on the far single-card levels.

#include "world/trees/tree_assets.h"
#include "world/trees/tree_sample.h"
#include "world/trees/tree_vector.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

constexpr uint32_t kUncoveredNormal = 0x807FFF7Fu; // an upward normal at middle depth

uint32_t byteOf(float value)
{
    return uint32_t(std::clamp(value * 255.0f + 0.5f, 0.0f, 255.0f));
}

struct Projected {
    float column, row, depth;
};

// Spreads the covered texels' colours (with no coverage) and normals into their uncovered
// neighbours, eight texels deep, so that filtering at the edges reads the tree's colours.
void dilate(uint32_t* colour, uint32_t* normal, uint32_t n)
{
    std::vector<uint8_t> covered(size_t(n) * n);
    for (size_t i = 0; i < covered.size(); ++i)
        covered[i] = (colour[i] >> 24) > 0;
    std::vector<uint8_t> next = covered;
    for (int pass = 0; pass < 8; ++pass) {
        for (uint32_t y = 1; y + 1 < n; ++y) {
            for (uint32_t x = 1; x + 1 < n; ++x) {
                const size_t i = size_t(y) * n + x;
                if (covered[i])
                    continue;
                for (const size_t from : {i - 1, i + 1, i - n, i + n}) {
                    if (!covered[from])
                        continue;
                    colour[i] = colour[from] & 0x00FFFFFFu;
                    normal[i] = normal[from];
                    next[i] = 1;
                    break;
                }
            }
        }
        covered = next;
    }
    for (size_t i = 0; i < covered.size(); ++i) {
        if (!covered[i])
            normal[i] = kUncoveredNormal;
    }
}

} // namespace

void bakeImpostors(const TreeAssets& assets, const std::vector<uint32_t>& branches, uint32_t side,
                   TreeImpostors& impostors, uint32_t n)
{
    impostors.frames = kImpostorFrames;
    const size_t frameTexels = size_t(n) * n;
    impostors.colourTexels.assign(kImpostorFrames * frameTexels, 0);
    impostors.normalTexels.assign(kImpostorFrames * frameTexels, 0);
    const std::vector<uint16_t>& indices = assets.levelIndices[0];
    const uint32_t perModel = assets.modelVertices[0];
    std::vector<Projected> projected(perModel);
    std::vector<float> depth(frameTexels);
    constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
    for (uint32_t model = 0; model < kTreeModels && perModel; ++model) {
        const TreeVertex* v = &assets.vertices[assets.baseVertex[0] + model * perModel];
        const float radius = kTreeSpecies[model % 3].crownRadius;
        for (uint32_t e = 0; e < 4; ++e) {
            const float ce = std::cos(float(e) * 30 * kDegrees), se = std::sin(float(e) * 30 * kDegrees);
            for (uint32_t h = 0; h < 8; ++h) {
                const float ca = std::cos(float(h) * 45 * kDegrees), sa = std::sin(float(h) * 45 * kDegrees);
                const size_t frame = (size_t(model) * 4 + e) * 8 + h;
                uint32_t* colour = &impostors.colourTexels[frame * frameTexels];
                uint32_t* normal = &impostors.normalTexels[frame * frameTexels];
                for (uint32_t i = 0; i < perModel; ++i) {
                    const float x = radius * v[i].position[0], w = v[i].position[1] - 0.5f,
                                z = radius * v[i].position[2];
                    projected[i] = {((x * ca - z * sa) / 1.2f + 0.5f) * float(n),
                                    (0.5f - (-sa * se * x + w * ce - ca * se * z) / 1.2f) * float(n),
                                    ce * sa * x + w * se + ce * ca * z};
                }
                std::fill(depth.begin(), depth.end(), -FLT_MAX); // a larger depth is nearer
                for (size_t t = 0; t + 2 < indices.size(); t += 3) {
                    const uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
                    if (i0 >= perModel || i1 >= perModel || i2 >= perModel)
                        continue;
                    const Projected &a = projected[i0], &b = projected[i1], &c = projected[i2];
                    const float area = (b.column - a.column) * (c.row - a.row) -
                                       (c.column - a.column) * (b.row - a.row);
                    if (std::abs(area) < 1e-8f)
                        continue;
                    const auto range = [n](float lo, float hi, int& from, int& to) {
                        from = std::clamp(int(std::floor(lo)), 0, int(n) - 1);
                        to = std::clamp(int(std::ceil(hi)), 0, int(n) - 1);
                    };
                    int x0, x1, y0, y1;
                    range(std::min({a.column, b.column, c.column}), std::max({a.column, b.column, c.column}), x0, x1);
                    range(std::min({a.row, b.row, c.row}), std::max({a.row, b.row, c.row}), y0, y1);
                    const bool leaf = v[i0].leaf > 0.5f;
                    for (int py = y0; py <= y1; ++py) {
                        for (int px = x0; px <= x1; ++px) {
                            const float cx = float(px) + 0.5f, cy = float(py) + 0.5f;
                            const float w0 = ((b.column - cx) * (c.row - cy) - (c.column - cx) * (b.row - cy)) / area;
                            const float w1 = ((c.column - cx) * (a.row - cy) - (a.column - cx) * (c.row - cy)) / area;
                            const float w2 = 1 - w0 - w1;
                            if (w0 < 0 || w1 < 0 || w2 < 0)
                                continue;
                            const size_t pixel = size_t(py) * n + size_t(px);
                            const float d = w0 * a.depth + w1 * b.depth + w2 * c.depth;
                            if (depth[pixel] >= d)
                                continue;
                            TreeTexel seen{0.5f, 0.5f, 0.5f, 1.0f};
                            if (leaf) {
                                const float u = w0 * v[i0].uv[0] + w1 * v[i1].uv[0] + w2 * v[i2].uv[0];
                                const float vv = w0 * v[i0].uv[1] + w1 * v[i1].uv[1] + w2 * v[i2].uv[1];
                                seen = sampleBranches(branches, side, u, vv);
                                if (seen.alpha < 0.2f)
                                    continue;
                            }
                            depth[pixel] = d;
                            // Shaded as the full model's programs shade it: a leaf by its shade, the
                            // wood by a fifth of it.
                            const float shade = w0 * v[i0].shade + w1 * v[i1].shade + w2 * v[i2].shade;
                            const float grey = (0.2126f * seen.red + 0.7152f * seen.green + 0.0722f * seen.blue) *
                                               (leaf ? shade : 0.8f + 0.2f * shade);
                            colour[pixel] = (leaf ? 0u : 0xFFu << 8) | byteOf(grey) << 16 | byteOf(seen.alpha) << 24;
                            TreeVec nn{w0 * v[i0].normal[0] + w1 * v[i1].normal[0] + w2 * v[i2].normal[0],
                                       w0 * v[i0].normal[1] + w1 * v[i1].normal[1] + w2 * v[i2].normal[1],
                                       w0 * v[i0].normal[2] + w1 * v[i1].normal[2] + w2 * v[i2].normal[2]};
                            if (length(nn) > 1e-6f)
                                nn = normalised(nn);
                            normal[pixel] = byteOf(nn.x * 0.5f + 0.5f) | byteOf(nn.y * 0.5f + 0.5f) << 8 |
                                            byteOf(nn.z * 0.5f + 0.5f) << 16 | byteOf(d / 1.2f + 0.5f) << 24;
                        }
                    }
                }
                dilate(colour, normal, n);
            }
        }
    }
}

} // namespace qv
