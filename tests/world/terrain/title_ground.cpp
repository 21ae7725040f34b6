#include "world/terrain/title_ground.h"

#include "world/terrain/ground_layers.h"

#include <algorithm>

namespace qv::test {

namespace {

// One quad over the whole cell, its corners at the four heights given (title's y, up is
// negative), its texels in strip `strip` of the page.
TerrainKind flatKind(int16_t y0, int16_t y1, int16_t y2, int16_t y3, uint8_t strip)
{
    TerrainKind kind;
    kind.vertices = {{-32, y0, -32}, {32, y1, -32}, {-32, y2, 32}, {32, y3, 32}};
    TerrainQuad quad;
    quad.corners = {0, 1, 2, 3};
    const uint8_t u0 = uint8_t(strip * 16), u1 = uint8_t(strip * 16 + 15);
    quad.uv = {u0, 0, u1, 0, u0, 15, u1, 15};
    quad.cover = strip == 2 ? kCoverBare : kCoverVegetation;
    kind.quads = {quad};
    float low = 1e30f, high = -1e30f;
    for (const auto& v : kind.vertices) {
        low = std::min(low, -float(v[1]));
        high = std::max(high, -float(v[1]));
    }
    kind.minY = low;
    kind.maxY = high;
    return kind;
}

} // namespace

TerrainSet titleGroundSet()
{
    TerrainSet set;
    set.grid_width = set.grid_height = kTitleGroundSide;
    set.cell = 64;
    set.units = 0.25f;
    set.ydown = true;
    set.palette_rows = 1;
    set.pages = {{0, 0}};
    set.page_texels.resize(65536);
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t u = 0; u < 256; ++u)
            set.page_texels[v * 256 + u] = uint8_t(u / 16);
    for (uint16_t i = 0; i < 16; ++i)
        set.palettes.push_back(uint16_t((i + 1) * 0x0421 & 0x7FFF));
    set.kinds = {flatKind(0, 0, 0, 0, 1), flatKind(-40, -40, -40, -40, 2), flatKind(0, -64, 0, -64, 3),
                 flatKind(-20, -20, -20, -20, 4)};
    set.map.assign(size_t(kTitleGroundSide) * kTitleGroundSide, 1);
    for (uint32_t row = 0; row < kTitleGroundSide; ++row)
        set.map[row * kTitleGroundSide + kTitleGroundSide - 1] = 3;
    set.map[(kTitleGroundSide - 1) * kTitleGroundSide] = 4;
    return set;
}

const TitleGround& titleGround()
{
    // Built once: the build's canopy and forest steps take a while.
    static const TitleGround built = [] {
        TitleGround out;
        out.set = titleGroundSet();
        terrainBuild(out.set, 2, 2, out.ground, nullptr, 1);
        return out;
    }();
    return built;
}

} // namespace qv::test
