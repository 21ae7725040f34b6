#include "platform/surface.h"

#include "platform/window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::plat {

namespace {

// The source pixels under one destination pixel and how much each counts.
struct Taps {
    int32_t first = 0;
    std::vector<float> weights;
};

std::vector<Taps> tentTaps(int32_t sourceSize, int32_t targetSize)
{
    std::vector<Taps> taps(static_cast<size_t>(targetSize));
    const double scale = double(sourceSize) / double(targetSize);
    const double radius = std::max(1.0, scale);
    for (int32_t d = 0; d < targetSize; ++d) {
        const double centre = (d + 0.5) * scale - 0.5;
        const int32_t low = int32_t(std::ceil(centre - radius));
        const int32_t high = int32_t(std::floor(centre + radius));
        const int32_t first = std::clamp(low, 0, sourceSize - 1);
        const int32_t last = std::clamp(high, 0, sourceSize - 1);
        Taps& t = taps[size_t(d)];
        t.first = first;
        t.weights.assign(size_t(last - first + 1), 0.0f);
        double total = 0.0;
        for (int32_t s = low; s <= high; ++s) {
            const double w = std::max(0.0, 1.0 - std::abs(s - centre) / radius);
            // Taps beyond an edge count for the edge pixel.
            t.weights[size_t(std::clamp(s, 0, sourceSize - 1) - first)] += float(w);
            total += w;
        }
        if (total <= 0.0) {
            t.weights.assign(1, 1.0f);
            t.first = std::clamp(int32_t(std::lround(centre)), 0, sourceSize - 1);
            continue;
        }
        for (float& w : t.weights)
            w = float(w / total);
    }
    return taps;
}

} // namespace

Surface::Surface(int32_t width, int32_t height)
{
    resize(width, height);
}

void Surface::resize(int32_t width, int32_t height)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(size_t(width_) * size_t(height_), 0u);
}

void Surface::release()
{
    width_ = 0;
    height_ = 0;
    std::vector<uint32_t>().swap(pixels_);
}

void Surface::fill(uint32_t colour)
{
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

void Surface::fillRect(const Rect& rect, uint32_t colour)
{
    const int32_t left = std::max(0, rect.left);
    const int32_t right = std::min(width_, rect.right);
    for (int32_t y = std::max(0, rect.top); y < std::min(height_, rect.bottom); ++y)
        if (left < right)
            std::fill(row(y) + left, row(y) + right, colour);
}

void Surface::copy(const Surface& source, int32_t x, int32_t y)
{
    const int32_t left = std::max(0, x);
    const int32_t right = std::min(width_, x + source.width());
    if (left >= right)
        return;
    for (int32_t sy = 0; sy < source.height(); ++sy) {
        const int32_t ty = y + sy;
        if (ty < 0 || ty >= height_)
            continue;
        std::memcpy(row(ty) + left, source.row(sy) + (left - x), size_t(right - left) * 4);
    }
}

void Surface::stretch(const Surface& source)
{
    if (empty() || source.empty())
        return;
    const std::vector<Taps> across = tentTaps(source.width(), width_);
    const std::vector<Taps> down = tentTaps(source.height(), height_);

    // Across first, into four float channels a pixel, then down.
    std::vector<float> middle(size_t(width_) * size_t(source.height()) * 4);
    for (int32_t sy = 0; sy < source.height(); ++sy) {
        const uint32_t* in = source.row(sy);
        float* out = middle.data() + size_t(sy) * size_t(width_) * 4;
        for (int32_t x = 0; x < width_; ++x) {
            const Taps& t = across[size_t(x)];
            float c[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < t.weights.size(); ++i) {
                const uint32_t p = in[size_t(t.first) + i];
                for (int k = 0; k < 4; ++k)
                    c[k] += t.weights[i] * float((p >> (8 * k)) & 0xFF);
            }
            std::memcpy(out + size_t(x) * 4, c, sizeof c);
        }
    }
    for (int32_t y = 0; y < height_; ++y) {
        const Taps& t = down[size_t(y)];
        uint32_t* out = row(y);
        for (int32_t x = 0; x < width_; ++x) {
            float c[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < t.weights.size(); ++i) {
                const float* m = middle.data() + ((size_t(t.first) + i) * size_t(width_) + size_t(x)) * 4;
                for (int k = 0; k < 4; ++k)
                    c[k] += t.weights[i] * m[k];
            }
            uint32_t p = 0;
            for (int k = 0; k < 4; ++k)
                p |= uint32_t(std::clamp(int32_t(c[k] + 0.5f), 0, 255)) << (8 * k);
            out[x] = p;
        }
    }
}

void Surface::blend(const uint8_t* coverage, int32_t maskWidth, int32_t maskHeight, int32_t pitch, int32_t x, int32_t y,
                    uint32_t colour)
{
    for (int32_t my = 0; my < maskHeight; ++my) {
        const int32_t ty = y + my;
        if (ty < 0 || ty >= height_)
            continue;
        const uint8_t* cover = coverage + size_t(my) * size_t(pitch);
        uint32_t* out = row(ty);
        for (int32_t mx = 0; mx < maskWidth; ++mx) {
            const int32_t tx = x + mx;
            const uint32_t a = cover[mx];
            if (tx < 0 || tx >= width_ || a == 0)
                continue;
            uint32_t p = 0;
            for (int k = 0; k < 4; ++k) {
                const uint32_t under = (out[tx] >> (8 * k)) & 0xFF;
                const uint32_t over = k == 3 ? 0xFF : (colour >> (8 * k)) & 0xFF;
                p |= ((over * a + under * (255 - a) + 127) / 255) << (8 * k);
            }
            out[tx] = p;
        }
    }
}

} // namespace qv::plat
