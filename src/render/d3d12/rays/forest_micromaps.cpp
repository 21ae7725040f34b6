#include "render/d3d12/rays/forest_micromaps.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Coverage rectangles above this many texels are not summed: they say unknown-opaque.
constexpr double kLargestRectangle = 16777216.0;

uint32_t parity(uint32_t x)
{
    x ^= x >> 1;
    x ^= x >> 2;
    x ^= x >> 4;
    x ^= x >> 8;
    return x;
}

} // namespace

void AlphaCoverage::makeTable()
{
    const size_t w = width;
    // A mask shorter than its size gets no table, so every triangle stays unknown-opaque.
    summed.clear();
    if (alpha.size() < w * height)
        return;
    summed.assign((size_t(height) + 1) * (w + 1), 0);
    const float floor = threshold * 255.0f;
    for (size_t i = 0; i < height; ++i) {
        uint32_t row = 0;
        for (size_t j = 0; j < w; ++j) {
            row += floor <= float(alpha[i * w + j]) ? 1 : 0;
            summed[(i + 1) * (w + 1) + j + 1] = summed[i * (w + 1) + j + 1] + row;
        }
    }
}

uint32_t AlphaCoverage::classify(const std::array<float, 2>& a, const std::array<float, 2>& b,
                                 const std::array<float, 2>& c) const
{
    if (alpha.empty() || width == 0 || height == 0 || summed.size() != (size_t(height) + 1) * (width + 1))
        return unknownOpaque;
    const double x0 = double(width) * std::min({a[0], b[0], c[0]}) - 0.501;
    const double x1 = double(width) * std::max({a[0], b[0], c[0]}) - 0.499;
    const double y0 = double(height) * std::min({a[1], b[1], c[1]}) - 0.501;
    const double y1 = double(height) * std::max({a[1], b[1], c[1]}) - 0.499;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1) ||
        (y1 - y0) * (x1 - x0) > kLargestRectangle)
        return unknownOpaque;
    const auto clampTo = [](double v, uint32_t n) { return int64_t(std::clamp(v, 0.0, double(n - 1))); };
    // Columns floor(x0) to floor(x1) + 1 and rows alike, held to the mask, as half-open
    // ranges of the table.
    const int64_t j0 = clampTo(std::floor(x0), width);
    const int64_t j1 = clampTo(std::floor(x1) + 1, width) + 1;
    const int64_t i0 = clampTo(std::floor(y0), height);
    const int64_t i1 = clampTo(std::floor(y1) + 1, height) + 1;
    if (j1 <= j0 || i1 <= i0)
        return unknownOpaque;
    const size_t pitch = size_t(width) + 1;
    const uint64_t covered = uint64_t(summed[i1 * pitch + j1]) + summed[i0 * pitch + j0] - summed[i0 * pitch + j1] -
                             summed[i1 * pitch + j0];
    const uint64_t all = uint64_t(j1 - j0) * uint64_t(i1 - i0);
    return covered == all ? opaque : covered == 0 ? transparent : unknownOpaque;
}

uint32_t microTriangleIndex(float u, float v, uint32_t level)
{
    const uint32_t n = 1u << level;
    const float su = float(n) * std::clamp(u, 0.0f, 1.0f);
    const float sv = float(n) * std::clamp(v, 0.0f, 1.0f);
    uint32_t iu = std::min(uint32_t(su), n - 1);
    const uint32_t iv = std::min(uint32_t(sv), n - 1);
    const uint32_t s = iu + iv;
    if (s >= n)
        iu = n - 1 - iv;
    uint32_t iw = ~(iu + iv);
    if ((su - std::floor(su)) + (sv - std::floor(sv)) >= 1.0f && s < n - 1)
        iw -= 1;
    const uint32_t b0 = ~(iu ^ iw) & (n - 1);
    const uint32_t t = (iu ^ iv) & b0;
    const uint32_t f = parity(t) ^ iu;
    const uint32_t b1 = (f & ~b0) | t;
    uint32_t index = 0;
    for (uint32_t k = 0; k < 16; ++k)
        index |= ((b0 >> k) & 1u) << (2 * k) | ((b1 >> k) & 1u) << (2 * k + 1);
    return index;
}

bool microTriangleTable(uint32_t level, std::vector<MicroTriangle>& table)
{
    const uint32_t n = 1u << level;
    const float step = 1.0f / float(n);
    table.assign(size_t(n) * n, MicroTriangle{{{-1, -1}, {-1, -1}, {-1, -1}}});
    std::vector<bool> met(table.size(), false);
    const auto place = [&](const MicroTriangle& t) {
        const float cu = (t[0][0] + t[1][0] + t[2][0]) / 3.0f;
        const float cv = (t[0][1] + t[1][1] + t[2][1]) / 3.0f;
        const uint32_t i = microTriangleIndex(cu, cv, level);
        if (i >= table.size() || met[i])
            return false;
        met[i] = true;
        table[i] = t;
        return true;
    };
    for (uint32_t r = 0; r < n; ++r) {
        const float v0 = float(r) * step;
        const float v1 = float(r + 1) * step;
        for (uint32_t c = 0; c + r < n; ++c) {
            const float u0 = float(c) * step;
            const float u1 = float(c + 1) * step;
            if (!place({{{u0, v0}, {u1, v0}, {u0, v1}}}))
                return false;
            if (c + r + 1 < n && !place({{{u1, v0}, {u1, v1}, {u0, v1}}}))
                return false;
        }
    }
    return true;
}

void bakeTree(const AlphaCoverage& coverage, const std::vector<std::vector<MicroTriangle>>& tables,
              const std::vector<float>& leafCoordinates, uint32_t largestLevel, TreeBake& result)
{
    const uint32_t topLevel = std::min<uint32_t>(largestLevel, uint32_t(tables.size()) - 1);
    const double texels = double(coverage.width) * coverage.height;
    for (size_t at = 0; tables.size() != 0 && at + 6 <= leafCoordinates.size(); at += 6) {
        const std::array<float, 2> p{leafCoordinates[at], leafCoordinates[at + 1]};
        const std::array<float, 2> q{leafCoordinates[at + 2], leafCoordinates[at + 3]};
        const std::array<float, 2> r{leafCoordinates[at + 4], leafCoordinates[at + 5]};
        const double area = std::fabs(double(r[1] - p[1]) * (q[0] - p[0]) - double(q[1] - p[1]) * (r[0] - p[0])) * 0.5 *
                            texels;
        uint32_t level = 0;
        if (area > 4)
            level = uint32_t(std::min<double>(std::ceil(std::log(area / 4) / std::log(4.0)), topLevel));
        const std::vector<MicroTriangle>& table = tables[level];
        std::vector<uint8_t> states(table.size());
        uint64_t counts[4] = {};
        for (size_t i = 0; i < table.size(); ++i) {
            std::array<std::array<float, 2>, 3> corners;
            for (size_t k = 0; k < 3; ++k)
                for (size_t a = 0; a < 2; ++a)
                    corners[k][a] = p[a] + (q[a] - p[a]) * table[i][k][0] + (r[a] - p[a]) * table[i][k][1];
            states[i] = uint8_t(coverage.classify(corners[0], corners[1], corners[2]));
            ++counts[states[i]];
        }
        result.microTriangles += table.size();
        for (size_t s = 0; s < 4; ++s)
            result.perState[s] += counts[s];
        const auto wholly = [&](uint32_t state) { return counts[state] == table.size(); };
        if (wholly(AlphaCoverage::transparent)) {
            result.indices.push_back(kWhollyTransparent);
            ++result.wholly[0];
        } else if (wholly(AlphaCoverage::opaque)) {
            result.indices.push_back(kWhollyOpaque);
            ++result.wholly[1];
        } else if (wholly(AlphaCoverage::unknownOpaque)) {
            result.indices.push_back(kWhollyUnknownOpaque);
            ++result.wholly[3];
        } else {
            result.data.resize((result.data.size() + 3) / 4 * 4, 0);
            const size_t offset = result.data.size();
            result.data.resize(offset + (2 * table.size() + 7) / 8, 0);
            for (size_t i = 0; i < states.size(); ++i)
                result.data[offset + i / 4] |= uint8_t(states[i] << (2 * (i % 4)));
            result.indices.push_back(uint32_t(result.descriptions.size()));
            result.descriptions.push_back({uint32_t(offset), level | kMicromapFourStates << 16});
            result.smallestLevel = std::min(result.smallestLevel, level);
            result.largestLevel = std::max(result.largestLevel, level);
        }
    }
}

} // namespace qv
