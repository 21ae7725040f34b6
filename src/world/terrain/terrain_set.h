#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TileKindTriangles;
struct TerrainGround;
struct TileRegion;

// A quad's flags byte ANDed with `mask` equal to `value` gives the quad the class `cover`.
struct CoverFlagRule {
    uint32_t mask = 0;
    uint32_t value = 0;
    uint32_t cover = 0;
};

// Palette rows firstRow..lastRow (as the quad stores them) give the class `cover`; a quad
// found green stays green when `limit` is not 0 and its samples are no brighter than it.
struct CoverPaletteRule {
    int32_t firstRow = 0;
    int32_t lastRow = 0;
    uint8_t cover = 0;
    int32_t limit = 0;
};

// Cover classes of the ground's quads and texels.
constexpr uint8_t kCoverBare = 0;
constexpr uint8_t kCoverWater = 1;
constexpr uint8_t kCoverVegetation = 2;
constexpr uint8_t kCoverUrban = 3;

// What a quad is besides plain ground.
constexpr uint8_t kRaisePlain = 0;
constexpr uint8_t kRaiseWall = 1;
constexpr uint8_t kRaiseRaised = 2;

// One quad of a tile kind, stored byte for byte as kinds.bin holds it.
struct TerrainQuad {
    std::array<uint8_t, 4> corners{}; // vertex indexes; triangles (0, 1, 2) and (2, 1, 3)
    std::array<uint8_t, 8> uv{};      // a (u, v) texel pair per corner
    uint8_t page = 0;
    uint8_t pageY = 0;
    uint16_t paletteRow = 0; // as the title numbers its rows
    uint8_t colourMode = 0;  // '<' or '>': a colour per corner, else corner 0's for all
    uint8_t flags = 0;
    std::array<uint8_t, 12> colours{}; // a (red, green, blue) triple per corner
    uint8_t raise = kRaisePlain;
    uint8_t cover = kCoverBare;
};
static_assert(sizeof(TerrainQuad) == 32);

// One tile kind: a small mesh about the centre of the cell it fills.
struct TerrainKind {
    std::vector<std::array<int16_t, 3>> vertices; // x, y, z in the title's units
    std::vector<TerrainQuad> quads;
    std::array<int16_t, 2> headerWords{}; // carried unchanged
    float minY = 0;                       // the lowest and highest vertex, larger always higher
    float maxY = 0;
    bool marked = false; // some quad is a wall or raised
};

// A rectangle of a page whose texture coordinates move from src to dst along one axis.
struct AlignKnot {
    float src = 0;
    float dst = 0;
};

struct AlignRule {
    uint8_t page = 0;
    uint8_t pageY = 0;
    uint8_t uMin = 0;
    uint8_t vMin = 0;
    uint8_t uMax = 0;
    uint8_t vMax = 0;
    bool alongV = false;
    std::vector<AlignKnot> knots; // by src, both src and dst rising

    // Whether the region lies on the rule's page, inside its rectangle.
    bool holds(const TileRegion& region) const;
};

// The title's ground as its tile map describes it: a ground folder's terrain.txt, its
// data files and align.txt.
struct TerrainSet {
    uint32_t grid_width = 0;  // cells along x
    uint32_t grid_height = 0; // cells along z
    float cell = 0;           // side of one cell in the title's units
    int32_t origin_x = 0;     // the grid's first column and row in cells of the title's world
    int32_t origin_z = 0;
    float units = 0;   // metres per unit of the title's coordinates; 0 when not given
    bool ydown = true; // the title's y points down: a smaller y is higher
    uint32_t palette_rows = 0;
    uint32_t palette_row_base = 0;
    bool palette_vram = false;
    uint32_t palette_vram_x = 0;
    uint32_t palette_vram_y = 0;
    int32_t edge_repeat = 0;
    float weld_units = 0;
    std::vector<CoverFlagRule> cover_flags;
    std::vector<CoverPaletteRule> cover_palette;
    bool bare_ground = false;
    float shadow_skim = 0; // metres
    float bare_relief = 0;
    bool upland = false;
    std::string ground_look;
    float canopy_aspect = 0;
    bool structure_ground = false;
    std::string relief;
    float relief_built_margin = 0; // metres
    std::vector<uint8_t> relief_data;
    std::vector<std::array<uint8_t, 2>> pages; // (page, pageY) in pages.bin's order
    std::vector<uint8_t> page_texels;          // 256 x 256 palette indexes a page
    std::vector<uint16_t> palettes;            // palette_rows x 16 colours of 15 bits
    std::vector<TerrainKind> kinds;            // kind 1 first
    std::vector<uint16_t> map;                 // grid_width x grid_height cells, bits 0 to 8 the kind
    std::vector<AlignRule> align;
    std::string folder;

    // The position of (page, pageY) in `pages`, or -1.
    int32_t pageIndex(uint8_t page, uint8_t pageY) const;
    // The palette row a quad's stored row stands for, within the rows palettes.bin holds.
    uint32_t paletteRowOf(uint32_t stored) const;
    // The 15-bit colour of a page texel (its low four bits) under a palette row; 0 (no colour)
    // past the palettes.
    uint16_t texelColour(int32_t pageIndex, uint32_t row, uint32_t u, uint32_t v) const;
    // The kind number of a map cell (0 none), and whether a number names one of the kinds.
    uint32_t mapKind(uint32_t column, uint32_t row) const { return map[size_t(row) * grid_width + column] & 0x1FFu; }
    // The kind number at a column and row of the title's world, past the map's edges as the
    // title repeats it (edgeCell); 0 for a map that holds no cells.
    uint32_t kindAt(int32_t worldColumn, int32_t worldRow) const;
    bool validKind(uint32_t kind) const { return kind >= 1 && kind <= kinds.size(); }
    // The colour (R, G, B, A bytes; 0xFF000000 none) and cover class of texel (column, row)
    // of a grid of m texels a cell, from the kinds' triangles; false where no triangle is.
    bool sampleTexel(const std::vector<TileKindTriangles>& triangles, uint32_t m, uint32_t column, uint32_t row,
                     uint32_t& colour, uint8_t& cover) const;
    // The map's cells whose kind has building vertices, row by row, into the ground.
    void listBuildingCells(TerrainGround& ground) const;
    // Widens a cell's height range in the ground by its relief brick and its detail block.
    void addCellMargins(TerrainGround& ground, uint32_t cell) const;
    // The eight texels on the line from a quad's corner 0 to its corner 3 in the page it
    // names (its position in `pages`): how many have a colour, with their colours' red,
    // green and blue (0 to 248) summed.
    int quadLineColours(const TerrainQuad& quad, int32_t pageIndex, std::array<int32_t, 3>& sums) const;
    // Whether the outermost `edge_repeat` cells repeat past the map: only a power of two no
    // larger than either side of the grid repeats; any other value is taken as none.
    bool repeatsEdge() const;
    // A column (or row) past the map's edge brought onto the map: the outermost
    // `edge_repeat` cells repeat when they do, else the edge cell holds.
    int32_t edgeCell(int64_t index, uint32_t side) const;
};

} // namespace qv
