#include "render/city_design/distance_field.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace qv {

namespace {

constexpr unsigned kMostThreads = 16;

// The lower envelope of the parabolas rooted at each sample of one line, f holding the
// line's values in and out.
void envelopeLine(std::vector<float>& f, std::vector<float>& d, std::vector<int>& v, std::vector<float>& z)
{
    const int n = int(f.size());
    int k = 0;
    v[0] = 0;
    z[0] = -1e30f;
    z[1] = 1e30f;
    const auto meet = [&](int q, int p) {
        return ((f[size_t(q)] + float(q) * float(q)) - (f[size_t(p)] + float(p) * float(p))) / float(2 * q - 2 * p);
    };
    for (int q = 1; q < n; ++q) {
        float s = meet(q, v[size_t(k)]);
        while (k > 0 && s <= z[size_t(k)]) {
            --k;
            s = meet(q, v[size_t(k)]);
        }
        ++k;
        v[size_t(k)] = q;
        z[size_t(k)] = s;
        z[size_t(k) + 1] = 1e30f;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[size_t(k) + 1] < float(q))
            ++k;
        const float diff = float(q - v[size_t(k)]);
        d[size_t(q)] = diff * diff + f[size_t(v[size_t(k)])];
    }
    f.swap(d);
}

} // namespace

void distanceTransformPass(std::vector<float>& grid, uint32_t width, uint32_t height, int axis)
{
    if (width == 0 || height == 0 || grid.size() < size_t(width) * height)
        return;
    const uint32_t lines = axis == 0 ? height : width;
    const uint32_t length = axis == 0 ? width : height;
    const size_t step = axis == 0 ? 1 : width;
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back([&, t] {
            std::vector<float> f(length), d(length), z(size_t(length) + 1);
            std::vector<int> v(length);
            for (uint32_t line = t; line < lines; line += count) {
                const size_t start = axis == 0 ? size_t(line) * width : line;
                for (uint32_t i = 0; i < length; ++i)
                    f[i] = grid[start + i * step];
                envelopeLine(f, d, v, z);
                for (uint32_t i = 0; i < length; ++i)
                    grid[start + i * step] = f[i];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
}

void distanceField(const std::vector<uint8_t>& mask, uint32_t width, uint32_t height, std::vector<float>& distances)
{
    const size_t cells = size_t(width) * height;
    distances.assign(cells, 1e20f);
    for (size_t i = 0; i < cells && i < mask.size(); ++i)
        if (mask[i])
            distances[i] = 0;
    distanceTransformPass(distances, width, height, 0);
    distanceTransformPass(distances, width, height, 1);
    for (float& d : distances)
        d = std::sqrt(d);
}

} // namespace qv
