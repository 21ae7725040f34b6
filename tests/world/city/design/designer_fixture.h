#pragma once

#include "world/city/design/city_designer.h"
#include "world/city/plan/city_design_params.h"
#include "world/city/plan/city_set.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>

namespace qv::test {

// A designer over a terrain and a city of the test's own, with the default parameters.
struct DesignerFixture {
    TerrainSet terrain;
    CitySet city;
    CityDesignParams params;
    CityDesigner designer{&terrain, &city, &params};
};

// A deck of the title from (x0, z0) to (x1, z1) about a cell's centre, at heights y0 and y1
// (the title's, down), 30 m wide unless told.
inline CityRoad titleDeck(float x0, float z0, float x1, float z1, float y0 = 0, float y1 = 0, float width = 30)
{
    CityRoad road;
    road.deck = 1;
    road.width = width;
    road.x0 = x0;
    road.z0 = z0;
    road.y0 = y0;
    road.x1 = x1;
    road.z1 = z1;
    road.y1 = y1;
    return road;
}

// Two pages: page (3, 0) all texel 1, page (4, 0) all texel 2. Palette rows of 16 colours
// from stored row 8 on: row 0 texel 1 pure red (31), texel 2 transparent; row 1 texel 1
// green (31 << 5); row 2 texel 1 blue (31 << 10).
inline void paintTitlePages(TerrainSet& terrain)
{
    terrain.pages = {{3, 0}, {4, 0}};
    terrain.page_texels.assign(2 * 65536, 1);
    std::fill(terrain.page_texels.begin() + 65536, terrain.page_texels.end(), 2);
    terrain.palette_rows = 3;
    terrain.palette_row_base = 8;
    terrain.palettes.assign(3 * 16, 0);
    terrain.palettes[1] = 31;
    terrain.palettes[16 + 1] = 31 << 5;
    terrain.palettes[32 + 1] = 31 << 10;
}

// The brightest a palette channel reads.
constexpr float kFullChannel = 248.0f / 255.0f;

// A face of the four vertices from `first` on, on a page and palette row, textured unless told.
inline TerrainQuad titleFace(uint8_t first, uint8_t page, uint16_t row, uint8_t raise = kRaiseWall)
{
    TerrainQuad quad;
    quad.corners = {first, uint8_t(first + 1), uint8_t(first + 2), uint8_t(first + 3)};
    quad.page = page;
    quad.paletteRow = row;
    quad.raise = raise;
    quad.uv = {0, 0, 50, 0, 0, 50, 50, 50};
    return quad;
}

} // namespace qv::test
