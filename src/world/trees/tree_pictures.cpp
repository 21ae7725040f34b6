// The forest's pictures: raw texel files beside the program, or the leaf sprays painted here.

#include "base/lowbias32.h"
#include "platform/file_read.h"
#include "world/trees/tree_assets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {

namespace {

uint32_t channel(float value)
{
    return uint32_t(std::clamp(std::lround(value), 0l, 255l));
}

// What the leaves covering one texel add up to.
struct Cover {
    float coverage = 0;
    float weights = 0;
    float lit = 0; // the sum of weight x vein x brightness x shade
};

} // namespace

bool readRawTexels(const std::filesystem::path& path, uint32_t side, std::vector<uint32_t>& texels)
{
    const uint64_t bytes = uint64_t(side) * side * 4;
    std::vector<uint8_t> data;
    std::string reason;
    if (!plat::readWholeFile(path, {"a forest picture", bytes}, data, reason) || data.size() != bytes) {
        texels.clear();
        return false;
    }
    texels.resize(size_t(side) * side);
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint8_t* b = &data[i * 4];
        texels[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return true;
}

void makeDefaultBranches(uint32_t side, std::vector<uint32_t>& texels)
{
    texels.assign(size_t(side) * side, 0);
    const uint32_t half = side / 2;
    std::vector<Cover> cover(size_t(side) * side);
    for (uint32_t d = 0; d < 4; ++d) {
        const bool broad = d < 2;
        const uint32_t leaves = broad ? 200 : 300;
        const uint32_t column0 = (d & 1) * half, row0 = (d >> 1) * half;
        for (uint32_t i = 0; i < leaves; ++i) {
            const float o = lowbias01(i * 131u + d * 7919u + 1u) * 0.9f + 0.08f;
            const float u = lowbias01(i * 57u + d * 613u + 3u);
            const float a = lowbias01(i * 97u + d * 449u + 5u);
            const float e = lowbias01(i * 29u + d * 281u + 9u);
            const float cx = 0.5f + (u - 0.5f) * 2 * (broad ? 0.42f : 0.38f) * (o * 1.05f + 0.3f) * (1 - 0.55f * o * o);
            const float cy = o * 0.86f + 0.06f + (a - 0.5f) * 0.1f; // counted upwards
            const float size = e * 0.7f + 0.7f;
            const float width = size * (broad ? 0.058f : 0.021f);
            const float length = size * (broad ? 0.108f : 0.135f);
            const float phi = std::atan2(cy - 0.06f, 2.2f * (cx - 0.5f)) - 1.5708f + (a - 0.5f) * 0.7f;
            const float alongX = -std::sin(phi), alongY = std::cos(phi);
            const float brightness = a * 0.55f + 0.62f;
            // Only texels within the leaf's reach can fall inside its ellipse.
            const float reach = std::max(width, length);
            const auto texel = [half](float at) {
                return uint32_t(std::clamp(int(std::floor(at * float(half))), 0, int(half) - 1));
            };
            const uint32_t xFrom = texel(cx - reach), xTo = texel(cx + reach);
            const uint32_t yFrom = texel(1 - cy - reach), yTo = texel(1 - cy + reach);
            for (uint32_t row = yFrom; row <= yTo; ++row) {
                for (uint32_t column = xFrom; column <= xTo; ++column) {
                    const float dx = (float(column) + 0.5f) / float(half) - cx;
                    const float dy = 1 - (float(row) + 0.5f) / float(half) - cy;
                    const float along = dx * alongX + dy * alongY;
                    const float across = dx * alongY - dy * alongX;
                    const float q = (along / length) * (along / length) + (across / width) * (across / width);
                    if (q >= 1)
                        continue;
                    const float weight = std::min(1.0f, (1 - q) * 6);
                    const float shade = (1 - q) * 0.34f + 0.8f;
                    const float vein = (1 - std::min(1.0f, std::abs(across) / (width * 0.22f))) * 0.3f + 0.86f;
                    Cover& c = cover[size_t(row0 + row) * side + column0 + column];
                    c.coverage = std::max(c.coverage, weight);
                    c.weights += weight;
                    c.lit += weight * vein * brightness * shade;
                }
            }
        }
    }
    double green = 0;
    size_t solid = 0;
    for (size_t i = 0; i < texels.size(); ++i) {
        const Cover& c = cover[i];
        if (c.coverage <= 0.003f)
            continue;
        const float light = (1 - std::min(1.0f, (c.weights - 1) * 0.3f) * 0.26f) * c.lit / std::max(c.weights, 0.001f);
        const uint32_t alpha = channel(c.coverage * 255);
        const uint32_t g = channel(light * 127);
        texels[i] = channel(light * 116) | g << 8 | channel(light * 122) << 16 | alpha << 24;
        if (alpha > 128) {
            green += g / 255.0;
            ++solid;
        }
    }
    // Brought to a mean green of one half, so packs and the default look alike.
    const double mean = solid ? green / double(solid) : 0.5;
    if (mean <= 0.02)
        return;
    const float gain = float(0.5 / mean);
    for (uint32_t& t : texels) {
        if ((t >> 24) == 0)
            continue;
        const uint32_t b = channel(float(t & 0xFF) * gain), g = channel(float((t >> 8) & 0xFF) * gain),
                       r = channel(float((t >> 16) & 0xFF) * gain);
        t = b | g << 8 | r << 16 | (t & 0xFF000000u);
    }
}

} // namespace qv
