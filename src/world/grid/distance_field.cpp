#include "world/grid/distance_field.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr unsigned kMostThreads = 16;

// The lower envelope of the parabolas rooted at each sample of one line, f holding the
// line's values in and out.
void distanceTransformLines(std::vector<float>& f, std::vector<float>& d, std::vector<int>& v, std::vector<float>& z)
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

void distanceTransformPass(std::vector<float>& grid, uint32_t width, uint32_t height, int axis, unsigned threads)
{
    if (width == 0 || height == 0 || grid.size() < size_t(width) * height)
        return;
    const uint32_t lines = axis == 0 ? height : width;
    const uint32_t length = axis == 0 ? width : height;
    const size_t step = axis == 0 ? 1 : width;
    const size_t across = axis == 0 ? width : 1;
    const size_t runs = std::clamp<size_t>(threads, 1, kMostThreads);
    const size_t chunk = (lines + runs - 1) / runs;
    parallelFor((lines + chunk - 1) / chunk,
                [&](size_t run) {
                    std::vector<float> f(length), d(length), z(size_t(length) + 1);
                    std::vector<int> v(length);
                    const size_t last = std::min(run * chunk + chunk, size_t(lines));
                    for (size_t line = run * chunk; line < last; ++line) {
                        const size_t start = line * across;
                        for (uint32_t i = 0; i < length; ++i)
                            f[i] = grid[start + i * step];
                        distanceTransformLines(f, d, v, z);
                        for (uint32_t i = 0; i < length; ++i)
                            grid[start + i * step] = f[i];
                    }
                },
                unsigned(runs));
}

void distanceField(const std::vector<uint8_t>& mask, uint32_t width, uint32_t height, std::vector<float>& distances,
                   unsigned threads)
{
    const size_t cells = size_t(width) * height;
    distances.assign(cells, 1e20f);
    for (size_t i = 0; i < cells && i < mask.size(); ++i)
        if (mask[i])
            distances[i] = 0;
    distanceTransformPass(distances, width, height, 0, threads);
    distanceTransformPass(distances, width, height, 1, threads);
    for (float& d : distances)
        d = std::sqrt(d);
}

} // namespace qv
