#include "model/palette_recolour.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

namespace {

using Linear = std::array<float, 3>;

float decodeSrgb(double x)
{
    return float(x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4));
}

// Linear light of every 8-bit level, made once.
const std::array<float, 256>& linearTable()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> out{};
        for (int c = 0; c < 256; ++c)
            out[size_t(c)] = decodeSrgb(c / 255.0);
        return out;
    }();
    return table;
}

uint8_t encodeSrgb(float linear)
{
    const double x = std::clamp(double(linear), 0.0, 1.0);
    const double s = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
    return uint8_t(std::clamp(std::round(s * 255.0), 0.0, 255.0));
}

// A CLUT word's colour in linear light; an index past the CLUT is black.
Linear wordColour(const std::vector<uint16_t>& clut, size_t index)
{
    const uint16_t word = index < clut.size() ? clut[index] : 0;
    const std::array<float, 256>& table = linearTable();
    Linear out;
    for (int channel = 0; channel < 3; ++channel) {
        const int c5 = word >> (5 * channel) & 31;
        out[size_t(channel)] = table[size_t(c5 << 3 | c5 >> 2)];
    }
    return out;
}

int32_t placeOnAxis(int64_t at, int32_t size, bool wrap)
{
    if (wrap)
        return int32_t(((at % size) + size) % size);
    return int32_t(std::clamp<int64_t>(at, 0, size - 1));
}

float dot(const Linear& a, const Linear& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

std::vector<uint8_t> bleedIndices(const std::vector<uint8_t>& indices, const std::vector<uint16_t>& clut, int32_t w,
                                  int32_t h, bool wrapU, bool wrapV)
{
    std::vector<uint8_t> out = indices;
    if (w <= 0 || h <= 0 || indices.size() != size_t(w) * size_t(h))
        return out;
    std::vector<uint8_t> marked(indices.size(), 0);
    std::vector<size_t> frontier;
    for (size_t p = 0; p < indices.size(); ++p) {
        if (indices[p] < clut.size() && clut[indices[p]] != 0) {
            marked[p] = 1;
            frontier.push_back(p);
        }
    }
    std::vector<size_t> next;
    while (!frontier.empty()) {
        next.clear();
        for (size_t p : frontier) {
            const int64_t x = int64_t(p % size_t(w)), y = int64_t(p / size_t(w));
            const int64_t steps[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto& step : steps) {
                int64_t nx = step[0], ny = step[1];
                if (wrapU)
                    nx = ((nx % w) + w) % w;
                if (wrapV)
                    ny = ((ny % h) + h) % h;
                if (nx < 0 || nx >= w || ny < 0 || ny >= h)
                    continue;
                const size_t q = size_t(ny) * size_t(w) + size_t(nx);
                if (marked[q])
                    continue;
                marked[q] = 1;
                out[q] = out[p];
                next.push_back(q);
            }
        }
        frontier.swap(next);
    }
    return out;
}

std::vector<uint8_t> recolourUpscale(const std::vector<uint8_t>& upscale, int32_t width, int32_t height,
                                     const std::vector<uint8_t>& indices, int32_t w, int32_t h, bool wrapU, bool wrapV,
                                     const std::vector<uint16_t>& packageClut, const std::vector<uint16_t>& sampledClut)
{
    std::vector<uint8_t> out = upscale;
    if (width <= 0 || height <= 0 || upscale.size() < size_t(width) * size_t(height) * 4 || w <= 0 || h <= 0 ||
        indices.size() != size_t(w) * size_t(h))
        return out;
    const std::vector<uint8_t> bled = bleedIndices(indices, packageClut, w, h, wrapU, wrapV);
    std::array<Linear, 256> package, sampled;
    for (size_t k = 0; k < 256; ++k) {
        package[k] = wordColour(packageClut, k);
        sampled[k] = wordColour(sampledClut, k);
    }
    const std::array<float, 256>& table = linearTable();
    for (int32_t j = 0; j < height; ++j) {
        const int64_t fy = int64_t(std::floor((j + 0.5) * h / height - 0.5));
        const int32_t rows[2] = {placeOnAxis(fy, h, wrapV), placeOnAxis(fy + 1, h, wrapV)};
        for (int32_t i = 0; i < width; ++i) {
            const int64_t fx = int64_t(std::floor((i + 0.5) * w / width - 0.5));
            const int32_t columns[2] = {placeOnAxis(fx, w, wrapU), placeOnAxis(fx + 1, w, wrapU)};
            uint8_t candidates[4];
            int count = 0;
            for (int corner = 0; corner < 4; ++corner) {
                const uint8_t index = bled[size_t(rows[corner / 2]) * size_t(w) + size_t(columns[corner % 2])];
                if (std::find(candidates, candidates + count, index) == candidates + count)
                    candidates[count++] = index;
            }
            uint8_t* pixel = &out[(size_t(j) * size_t(width) + size_t(i)) * 4];
            const Linear c = {table[pixel[0]], table[pixel[1]], table[pixel[2]]};
            float best = 1e30f, bestT = 0;
            uint8_t bestA = candidates[0], bestB = candidates[0];
            for (int a = 0; a < count; ++a) {
                for (int b = a; b < count; ++b) {
                    const Linear& pa = package[candidates[a]];
                    const Linear& pb = package[candidates[b]];
                    const Linear d = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
                    const Linear toC = {c[0] - pa[0], c[1] - pa[1], c[2] - pa[2]};
                    const float dd = dot(d, d);
                    const float t = dd < 1e-9f ? 0.0f : std::clamp(dot(toC, d) / dd, 0.0f, 1.0f);
                    const Linear miss = {pa[0] + t * d[0] - c[0], pa[1] + t * d[1] - c[1], pa[2] + t * d[2] - c[2]};
                    const float distance = dot(miss, miss);
                    if (distance < best) {
                        best = distance;
                        bestT = t;
                        bestA = candidates[a];
                        bestB = candidates[b];
                    }
                }
            }
            for (size_t channel = 0; channel < 3; ++channel) {
                const float sa = sampled[bestA][channel], sb = sampled[bestB][channel];
                pixel[channel] = encodeSrgb(sa + (sb - sa) * bestT);
            }
        }
    }
    return out;
}

} // namespace qv
