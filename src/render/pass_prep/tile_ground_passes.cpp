#include "render/pass_prep/tile_ground_passes.h"

#include "world/terrain/tile_ground.h"

#include <algorithm>
#include <bit>

namespace qv {

uint32_t smallestTileSide(const TileGround& tiles)
{
    uint32_t side = 0;
    for (const TileRegion& region : tiles.regions) {
        const uint32_t least = std::min(region.width(), region.height());
        side = side == 0 ? least : std::min(side, least);
    }
    return side;
}

TileSamplerChoice tileSamplerChoice(uint32_t anisotropySetting, bool mipLevels, uint32_t side)
{
    TileSamplerChoice c;
    c.anisotropy = std::clamp(anisotropySetting, 1u, 16u);
    if (!mipLevels)
        return c;
    c.filterClass = c.anisotropy < 2 ? 1 : 2;
    c.largestLevel = side == 0 ? 0 : uint32_t(std::bit_width(side) - 1);
    return c;
}

std::vector<TileGroundPass> tileGroundPasses(bool fogPrePass, bool depth, bool fogBlend, bool marksView,
                                             bool colourMarks)
{
    std::vector<TileGroundPass> passes;
    const int32_t stencil = marksView ? 1 : 0;
    const bool prePass = fogPrePass && depth;
    const bool markPass = depth && !marksView;
    if (prePass)
        passes.push_back({0, 1, 2, stencil});
    passes.push_back({0, prePass ? 2u : depth ? 1u : 0u, fogBlend ? 1u : 0u, markPass && colourMarks ? 1 : stencil});
    if (markPass && !colourMarks)
        passes.push_back({1, 2, 2, 1});
    return passes;
}

} // namespace qv
