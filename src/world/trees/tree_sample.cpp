#include "world/trees/tree_sample.h"

#include <algorithm>
#include <cmath>

namespace qv {

TreeTexel sampleBranches(const std::vector<uint32_t>& texels, uint32_t side, float u, float v)
{
    if (side == 0 || texels.size() < size_t(side) * side)
        return {};
    const float x = std::clamp(u * float(side) - 0.5f, 0.0f, float(side - 1));
    const float y = std::clamp(v * float(side) - 0.5f, 0.0f, float(side - 1));
    const uint32_t x0 = uint32_t(x), y0 = uint32_t(y);
    const uint32_t x1 = std::min(x0 + 1, side - 1), y1 = std::min(y0 + 1, side - 1);
    const float fx = x - float(x0), fy = y - float(y0);
    TreeTexel out;
    const auto add = [&](uint32_t tx, uint32_t ty, float weight) {
        const uint32_t t = texels[size_t(ty) * side + tx];
        out.blue += weight * float(t & 0xFF) / 255.0f;
        out.green += weight * float((t >> 8) & 0xFF) / 255.0f;
        out.red += weight * float((t >> 16) & 0xFF) / 255.0f;
        out.alpha += weight * float(t >> 24) / 255.0f;
    };
    add(x0, y0, (1 - fx) * (1 - fy));
    add(x1, y0, fx * (1 - fy));
    add(x0, y1, (1 - fx) * fy);
    add(x1, y1, fx * fy);
    return out;
}

} // namespace qv
