#include "world/terrain/tile_set.h"

#include "temp_folder.h"
#include "world/terrain/terrain_data.h"
#include "world/terrain/terrain_set.h"
#include "world/terrain/tile_folder.h"
#include "world/terrain/tile_ground.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

namespace qv {
namespace {

TerrainQuad flatQuad(std::array<uint8_t, 4> corners)
{
    TerrainQuad q;
    q.corners = corners;
    q.uv = {0, 0, 7, 0, 0, 7, 7, 7};
    q.page = 5;
    q.pageY = 1;
    return q;
}

// A map of `width` x 1 cells of 64 units at the world's origin, with kind 1 a flat square and
// kind 2 a square in two quads split at its middle row, both at height 0.
TerrainSet twoKinds(std::vector<uint16_t> map)
{
    TerrainSet set;
    set.grid_width = uint32_t(map.size());
    set.grid_height = 1;
    set.cell = 64;
    set.weld_units = 1;
    set.map = std::move(map);
    set.pages = {{5, 1}};
    set.page_texels.assign(65536, 1);
    set.palette_rows = 1;
    set.palettes.assign(16, 0x0421);
    set.kinds.resize(2);
    set.kinds[0].vertices = {{-32, 0, -32}, {32, 0, -32}, {-32, 0, 32}, {32, 0, 32}};
    set.kinds[0].quads = {flatQuad({0, 1, 2, 3})};
    set.kinds[1].vertices = {{-32, 0, -32}, {32, 0, -32}, {-32, 0, 0}, {32, 0, 0}, {-32, 0, 32}, {32, 0, 32}};
    set.kinds[1].quads = {flatQuad({0, 1, 2, 3}), flatQuad({2, 3, 4, 5})};
    return set;
}

TileBuildParams buildParams(bool weld)
{
    TileBuildParams p = test::tileFolderParams();
    p.weld = weld;
    return p;
}

TEST(TileSetTest, RefusesSetsItCannotLay)
{
    struct Case {
        const char* name;
        float cell;
        bool kinds;
        uint32_t width;
        const char* error;
    };
    const Case cases[] = {
        {"no grid", 64, true, 0, "the tile set has no grid or no kinds"},
        {"no kinds", 64, false, 2, "the tile set has no grid or no kinds"},
        {"no cell", 0, true, 2, "the tile set has no grid or no kinds"},
        {"odd cell", 63, true, 2, "the cell size is not an even whole number of units"},
        {"broken cell", 64.5f, true, 2, "the cell size is not an even whole number of units"},
        {"endless cell", 1e12f, true, 2, "the tile set reaches past the positions and cell numbers it can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerrainSet set = twoKinds({1, 1});
        set.cell = c.cell;
        set.grid_width = c.width;
        if (!c.kinds)
            set.kinds.clear();
        TileGround ground;
        EXPECT_FALSE(buildTileSet(set, buildParams(true), ground, nullptr));
        EXPECT_EQ(ground.error, c.error);
        EXPECT_FALSE(ground.built);
    }
    // A ring past any cell number it could count.
    TerrainSet set = twoKinds({1, 1});
    TileBuildParams wide = buildParams(true);
    wide.ring = 1 << 20;
    TileGround ground;
    EXPECT_FALSE(buildTileSet(set, wide, ground, nullptr));
    EXPECT_EQ(ground.error, "the tile set reaches past the positions and cell numbers it can hold");

    std::atomic<bool> cancel{true};
    EXPECT_FALSE(buildTileSet(set, buildParams(true), ground, &cancel));
    EXPECT_EQ(ground.error, "abandoned");
}

TEST(TileSetTest, CellsLieAboutTheirCentres)
{
    // 0x0201 is kind 1; kind 3 is past the kinds and leaves its cell empty.
    TerrainSet set = twoKinds({0x0201, 3});
    set.origin_x = 5;
    TileBuildParams params = buildParams(false);
    params.ring = -3;
    params.chunk = 0;
    TileGround ground;
    ASSERT_TRUE(buildTileSet(set, params, ground, nullptr));
    EXPECT_TRUE(ground.built);
    EXPECT_EQ(ground.error, "");
    EXPECT_EQ(ground.columns, 2u);
    EXPECT_EQ(ground.rows, 1u);
    EXPECT_EQ(ground.firstColumn, 0);
    EXPECT_EQ(ground.chunkCells, 1u);
    EXPECT_EQ(ground.chunksAcross, 2u);
    EXPECT_EQ(ground.cells, 1u);
    EXPECT_EQ(ground.quads, 1u);
    EXPECT_EQ(ground.triangles, 2u);
    ASSERT_EQ(ground.chunks.size(), 1u);
    const TileChunk& chunk = ground.chunks[0];
    EXPECT_EQ(chunk.originX, 5 * 64.0);
    EXPECT_EQ(chunk.extentX, 64.0f);
    EXPECT_EQ(chunk.indexCount, 6u);
    ASSERT_EQ(ground.vertices.size(), 4u); // the shared corners once each
    // The cell's centre is 32 units in: its corners lie on the chunk's sides.
    EXPECT_EQ(ground.vertices[0].x, 0.0f);
    EXPECT_EQ(ground.vertices[1].x, 64.0f);
    EXPECT_EQ(ground.vertices[2].z, 64.0f);
    EXPECT_FLOAT_EQ(ground.vertices[3].u, (ground.regions[0].atlasX + 7.0f) / ground.atlasWidth);
}

TEST(TileSetTest, AnEdgePassingANeighboursCornerIsSplit)
{
    // Cell 0's right side passes cell 1's point at the middle of its left side.
    const TerrainSet set = twoKinds({1, 2});
    TileBuildParams params = buildParams(true);
    params.ring = 0;
    TileGround welded;
    ASSERT_TRUE(buildTileSet(set, params, welded, nullptr));
    EXPECT_EQ(welded.junctionsSplit, 1u);
    EXPECT_EQ(welded.junctionsLeft, 0u);
    EXPECT_EQ(welded.triangles, 7u);
    params.weld = false;
    TileGround plain;
    ASSERT_TRUE(buildTileSet(set, params, plain, nullptr));
    EXPECT_EQ(plain.junctionsSplit, 0u);
    EXPECT_EQ(plain.junctionsLeft, 1u);
    EXPECT_EQ(plain.triangles, 6u);
}

TEST(TileSetTest, TheMapRepeatsItsEdgeCellsPastIt)
{
    // A 4 x 4 map whose cell (x, z) holds kind 1 + x + 4 z (kinds past 2 are empty cells, but
    // kindAt names them all).
    TerrainSet set = twoKinds(std::vector<uint16_t>(16));
    set.grid_width = set.grid_height = 4;
    set.origin_x = 10;
    set.origin_z = -4;
    for (uint16_t i = 0; i < 16; ++i)
        set.map[i] = uint16_t(1 + i);
    struct Case {
        int32_t repeat;
        int32_t column, row;
        uint32_t kind;
    };
    const Case cases[] = {
        {4, -1, 0, 4}, {4, -2, 0, 3}, {4, 5, 0, 2},  {4, 4, 1, 5},    {4, 1, -1, 14}, {0, -2, 0, 1}, {0, 5, 0, 4},
        {0, 2, 7, 15}, {3, -1, 0, 1}, {8, -1, 0, 1}, {-4, -1, 3, 13}, {2, -3, 0, 2},  {2, 6, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.repeat << " " << c.column << "," << c.row);
        set.edge_repeat = c.repeat;
        EXPECT_EQ(set.kindAt(10 + c.column, -4 + c.row), c.kind);
    }
}

// Where a mesh vertex lies in the world, from its chunk.
struct Placed {
    int64_t x, z;
    float height;
};

std::vector<Placed> placedVertices(const TileGround& ground, std::vector<std::array<uint32_t, 3>>& triangles)
{
    std::vector<Placed> out(ground.vertices.size());
    for (const TileChunk& chunk : ground.chunks)
        for (uint32_t i = 0; i < chunk.indexCount; ++i) {
            const uint32_t number = chunk.firstVertex + ground.indices[chunk.firstIndex + i];
            const TileVertex& v = ground.vertices[number];
            out[number] = {std::llround(chunk.originX + v.x), std::llround(chunk.originZ + v.z), v.height};
            if (i % 3 == 2)
                triangles.push_back({chunk.firstVertex + ground.indices[chunk.firstIndex + i - 2],
                                     chunk.firstVertex + ground.indices[chunk.firstIndex + i - 1], number});
        }
    return out;
}

// Counts the mesh's T-junctions afresh: vertices lying inside a triangle's edge along a cell
// side, at the edge's height within the weld's units.
uint32_t junctionsIn(const std::vector<Placed>& placed, const std::vector<std::array<uint32_t, 3>>& triangles,
                     int64_t cell, float weldUnits)
{
    std::map<std::tuple<int64_t, int64_t, float>, bool> points;
    for (const Placed& p : placed)
        points[{p.x, p.z, p.height}] = true;
    uint32_t found = 0;
    for (const auto& t : triangles)
        for (int e = 0; e < 3; ++e) {
            const Placed &a = placed[t[e]], &b = placed[t[(e + 1) % 3]];
            const bool alongZ = a.x == b.x && a.x % cell == 0 && a.z != b.z;
            const bool alongX = a.z == b.z && a.z % cell == 0 && a.x != b.x;
            if (!alongZ && !alongX)
                continue;
            for (const auto& [point, unused] : points) {
                const auto [x, z, height] = point;
                const int64_t along = alongZ ? z : x, from = alongZ ? a.z : a.x, to = alongZ ? b.z : b.x;
                if ((alongZ ? x != a.x : z != a.z) || along <= std::min(from, to) || along >= std::max(from, to))
                    continue;
                const double t = double(along - from) / double(to - from);
                if (std::abs(height - (a.height + (b.height - a.height) * t)) <= weldUnits)
                    ++found;
            }
        }
    return found;
}

// Positions on cell sides where two heights differ by no more than the weld's units.
uint32_t stepsIn(const std::vector<Placed>& placed, int64_t cell, float weldUnits)
{
    std::map<std::pair<int64_t, int64_t>, std::vector<float>> heights;
    for (const Placed& p : placed)
        if (p.x % cell == 0 || p.z % cell == 0)
            heights[{p.x, p.z}].push_back(p.height);
    uint32_t steps = 0;
    for (const auto& [position, list] : heights) {
        bool step = false;
        for (float a : list)
            for (float b : list)
                step = step || (a < b && b - a <= weldUnits);
        steps += step ? 1 : 0;
    }
    return steps;
}

TEST(TileSetTest, AGeneratedTileFolder)
{
    test::TempFolder folder;
    test::writeTileFolder(folder / "ground", 4);
    TerrainSet set;
    std::string reason;
    ASSERT_TRUE(readTerrainTxt(set, folder / "ground", &reason)) << reason;
    TileGround ground;
    ASSERT_TRUE(buildTileSet(set, buildParams(true), ground, nullptr)) << ground.error;

    // Packing: four regions, all 16 texels tall, the widest first in the order met; the 8-wide
    // one on a second shelf.
    ASSERT_EQ(ground.regions.size(), 4u);
    const auto at = [&](uint32_t r) { return std::make_pair(ground.regions[r].atlasX, ground.regions[r].atlasY); };
    EXPECT_EQ(at(0), std::make_pair(2u, 2u));
    EXPECT_EQ(at(1), std::make_pair(22u, 2u));
    EXPECT_EQ(at(3), std::make_pair(42u, 2u));
    EXPECT_EQ(at(2), std::make_pair(2u, 22u));
    EXPECT_EQ(ground.atlasWidth, 64u);
    EXPECT_EQ(ground.atlasHeight, 40u);
    // Planes: (u + v) mod 16 under row 0's greys, row 1's reds; index 0 transparent.
    const auto texel = [&](uint32_t r, int dx, int dy) {
        return size_t(ground.regions[r].atlasY + dy) * 64 + size_t(ground.regions[r].atlasX + dx);
    };
    EXPECT_EQ(ground.colourTexels[texel(0, 1, 0)], 0xFF080808u);
    EXPECT_EQ(ground.paletteEntries[texel(0, 1, 0)], 1);
    EXPECT_EQ(ground.maskTexels[texel(0, 15, 0)], 0xFF);
    EXPECT_EQ(ground.colourTexels[texel(0, 15, 0)], 0xFF000000u);
    EXPECT_EQ(ground.maskTexels[texel(0, 0, 0)], 0x80);
    EXPECT_EQ(ground.colourTexels[texel(0, 0, 0)] >> 24, 0u);
    EXPECT_EQ(ground.colourTexels[texel(1, 1, 0)], 0xFF000088u); // word 17: red 17 << 3
    EXPECT_EQ(ground.paletteEntries[texel(1, 1, 0)], 17);
    EXPECT_EQ(ground.paletteEntries[texel(2, -2, -2)], 0); // the gutter repeats texel (16, 0)
    EXPECT_EQ(ground.paletteEntries[texel(2, 9, 17)], 6);  // and texel (23, 15)
    EXPECT_EQ(ground.transparentTexels, 16u + 16u + 8u + 16u);

    // The ring repeats the map's outer four cells: 12 x 8 built cells, of which the two
    // without a kind come back as six.
    EXPECT_EQ(ground.columns, 12u);
    EXPECT_EQ(ground.rows, 8u);
    EXPECT_EQ(ground.cells, 90u);
    EXPECT_EQ(ground.chunksAcross, 3u);
    EXPECT_EQ(ground.chunksDown, 2u);
    EXPECT_EQ(ground.alignedFaces, 6u); // kind 4's cells, four cuts each
    EXPECT_EQ(ground.alignCuts, 24u);
    EXPECT_EQ(ground.alignRounded, 0u);
    EXPECT_EQ(ground.degenerate, 0u);
    // Kind 2 sits a unit above its neighbours (welded), kind 5 twenty (left standing); kind 3's
    // middle points and kind 4's cuts lie inside their neighbours' sides (split).
    EXPECT_EQ(ground.weldPlaces, 32u);
    EXPECT_EQ(ground.weldedPoints, 118u);
    EXPECT_EQ(ground.junctionsSplit, 25u);
    EXPECT_EQ(ground.stepsLeft, 0u);
    EXPECT_EQ(ground.junctionsLeft, 0u);
    EXPECT_EQ(ground.quads, 90u + 8u); // kind 3's eight cells lay two
    // Two triangles a quad, six for each aligned one, and one more for each point split in.
    EXPECT_EQ(ground.triangles, (98u - 6u) * 2 + 6u * 6 + 25u);

    // Every chunk's vertices lie inside its box, between its lowest and highest heights.
    uint32_t vertices = 0;
    for (size_t i = 0; i < ground.chunks.size(); ++i) {
        const TileChunk& chunk = ground.chunks[i];
        const uint32_t end = i + 1 < ground.chunks.size() ? ground.chunks[i + 1].firstVertex : ground.vertices.size();
        EXPECT_EQ(chunk.firstVertex, vertices);
        vertices = end;
        for (uint32_t n = chunk.firstVertex; n < end; ++n) {
            const TileVertex& v = ground.vertices[n];
            EXPECT_TRUE(v.x >= 0 && v.x <= chunk.extentX && v.z >= 0 && v.z <= chunk.extentZ) << n;
            EXPECT_TRUE(v.height >= chunk.lowest && v.height <= chunk.highest) << n;
            EXPECT_TRUE(v.u >= 0 && v.u <= 1 && v.v >= 0 && v.v <= 1) << n;
        }
        for (uint32_t k = 0; k < chunk.indexCount; ++k)
            EXPECT_LT(ground.indices[chunk.firstIndex + k], end - chunk.firstVertex);
    }
    // Shared edges welded: no step within the weld's units and no point left inside an edge.
    std::vector<std::array<uint32_t, 3>> triangles;
    const std::vector<Placed> placed = placedVertices(ground, triangles);
    EXPECT_EQ(triangles.size(), ground.triangles);
    EXPECT_EQ(stepsIn(placed, 64, set.weld_units), 0u);
    EXPECT_EQ(junctionsIn(placed, triangles, 64, set.weld_units), 0u);

    // Without the clean-up the same steps and junctions are there, and counted.
    TileGround plain;
    ASSERT_TRUE(buildTileSet(set, buildParams(false), plain, nullptr));
    EXPECT_EQ(plain.stepsLeft, ground.weldPlaces);
    EXPECT_EQ(plain.junctionsLeft, ground.junctionsSplit);
    std::vector<std::array<uint32_t, 3>> plainTriangles;
    const std::vector<Placed> plainPlaced = placedVertices(plain, plainTriangles);
    EXPECT_EQ(stepsIn(plainPlaced, 64, set.weld_units), plain.stepsLeft);
    EXPECT_GT(junctionsIn(plainPlaced, plainTriangles, 64, set.weld_units), 0u);
}

TEST(TileSetTest, AnEdgeRepeatThatIsNoPowerOfTwoHoldsTheEdge)
{
    test::TempFolder folder;
    for (const auto& [repeat, cells] : {std::pair{0, 94u}, {3, 94u}, {8, 94u}, {4, 90u}}) {
        SCOPED_TRACE(repeat);
        const std::string path = folder / ("ground" + std::to_string(repeat));
        test::writeTileFolder(path, repeat);
        TerrainSet set;
        ASSERT_TRUE(readTerrainTxt(set, path, nullptr));
        TileGround ground;
        ASSERT_TRUE(buildTileSet(set, buildParams(false), ground, nullptr));
        EXPECT_EQ(ground.cells, cells);
    }
}

} // namespace
} // namespace qv
