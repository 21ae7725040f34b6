#include "render/terrain/terrain_set.h"

#include <algorithm>

namespace qv {

int32_t TerrainSet::pageIndex(uint8_t page, uint8_t pageY) const
{
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i][0] == page && pages[i][1] == pageY)
            return int32_t(i);
    return -1;
}

uint32_t TerrainSet::paletteRowOf(uint32_t stored) const
{
    const uint32_t row = stored < palette_row_base ? stored : stored - palette_row_base;
    return palette_rows == 0 ? 0 : std::min(row, palette_rows - 1);
}

uint16_t TerrainSet::texelColour(int32_t pageIndex, uint32_t row, uint32_t u, uint32_t v) const
{
    if (pageIndex < 0)
        return 0;
    const size_t texel = size_t(pageIndex) * 65536 + size_t(v & 255) * 256 + (u & 255);
    if (texel >= page_texels.size())
        return 0;
    // The texels are the title's 4-bit indexes: the high bits of a larger byte are dropped,
    // so a texel never reads another row's colours.
    const size_t entry = size_t(row) * 16 + (page_texels[texel] & 15);
    return entry < palettes.size() ? palettes[entry] : 0;
}

int TerrainSet::quadLineColours(const TerrainQuad& quad, int32_t pageIndex, std::array<int32_t, 3>& sums) const
{
    sums = {};
    const uint32_t row = paletteRowOf(quad.paletteRow);
    int samples = 0;
    for (int k = 0; k < 8; ++k) {
        const float t = (float(k) + 0.5f) * 0.125f;
        const auto along = [&](size_t axis) {
            const float from = quad.uv[axis], to = quad.uv[6 + axis];
            return uint32_t(int32_t((to - from) * t + from)) % 256;
        };
        const uint16_t c = texelColour(pageIndex, row, along(0), along(1));
        if (c == 0)
            continue;
        ++samples;
        sums[0] += 8 * (c & 31);
        sums[1] += 8 * ((c >> 5) & 31);
        sums[2] += 8 * ((c >> 10) & 31);
    }
    return samples;
}

int32_t TerrainSet::edgeCell(int32_t index, uint32_t side) const
{
    if (side == 0)
        return 0;
    const int32_t last = int32_t(side - 1);
    if (edge_repeat > 0) {
        const int32_t n = edge_repeat;
        if (index < 0)
            index = index & (n - 1);
        else if (index > last)
            index = (index & (n - 1)) + int32_t(side) - n;
    }
    // The rule holds for a power of two no larger than the grid; other values are held on it.
    return std::clamp(index, 0, last);
}

} // namespace qv
