#include "world/terrain/terrain_set.h"

#include "world/terrain/tile_ground.h"

#include <algorithm>

namespace qv {

bool AlignRule::holds(const TileRegion& region) const
{
    return region.page == page && region.pageY == pageY && region.uMin >= uMin && region.uMax <= uMax &&
           region.vMin >= vMin && region.vMax <= vMax;
}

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

bool TerrainSet::repeatsEdge() const
{
    const int64_t n = edge_repeat;
    return n > 0 && (n & (n - 1)) == 0 && n <= int64_t(std::min(grid_width, grid_height));
}

int32_t TerrainSet::edgeCell(int64_t index, uint32_t side) const
{
    if (side == 0)
        return 0;
    const int64_t last = int64_t(side) - 1;
    if (repeatsEdge()) {
        const int64_t n = edge_repeat;
        if (index < 0)
            index = index & (n - 1);
        else if (index > last)
            index = (index & (n - 1)) + int64_t(side) - n;
    }
    return int32_t(std::clamp<int64_t>(index, 0, last));
}

uint32_t TerrainSet::kindAt(int32_t worldColumn, int32_t worldRow) const
{
    if (grid_width == 0 || grid_height == 0 || map.size() < size_t(grid_width) * grid_height)
        return 0;
    return mapKind(uint32_t(edgeCell(int64_t(worldColumn) - origin_x, grid_width)),
                   uint32_t(edgeCell(int64_t(worldRow) - origin_z, grid_height)));
}

} // namespace qv
