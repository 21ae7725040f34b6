#include "render/image/byte_map2.h"

#include <algorithm>
#include <cmath>

namespace qv {

ByteMap2::Pair ByteMap2::sample(float x, float y) const
{
    if (width == 0 || height == 0 || !(cellsPerUnit > 0.0f) || cells.size() < uint64_t(width) * height * 2)
        return {};
    const float fx = (x - originX) * cellsPerUnit;
    const float fy = (y - originY) * cellsPerUnit;
    // Written so that a coordinate that is not a number is off the map too.
    if (!(fx >= 0.0f && fx <= float(width) && fy >= 0.0f && fy <= float(height)))
        return {};
    const float cx = fx - 0.5f;
    const float cy = fy - 0.5f;
    const float x0f = std::floor(cx);
    const float y0f = std::floor(cy);
    const float tx = cx - x0f;
    const float ty = cy - y0f;
    const auto column = [this](float c) { return size_t(std::clamp(c, 0.0f, float(width - 1))); };
    const auto row = [this](float r) { return size_t(std::clamp(r, 0.0f, float(height - 1))); };
    const size_t xs[2] = {column(x0f), column(x0f + 1.0f)};
    const size_t ys[2] = {row(y0f), row(y0f + 1.0f)};
    float channel[2];
    for (size_t c = 0; c < 2; ++c) {
        const auto at = [&](size_t i, size_t j) { return float(cells[(ys[j] * width + xs[i]) * 2 + c]); };
        const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * tx;
        const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * tx;
        channel[c] = (top + (bottom - top) * ty) / 255.0f;
    }
    return {channel[0], channel[1]};
}

} // namespace qv
