#include "world/terrain/tile_kinds.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TerrainQuad quadOf(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3)
{
    TerrainQuad quad;
    quad.corners = {c0, c1, c2, c3};
    return quad;
}

// A flat square of ground at height `up` (y down) from x0, z0 to x1, z1, its vertices
// appended to the kind.
TerrainQuad flatQuad(TerrainKind& kind, int16_t x0, int16_t z0, int16_t x1, int16_t z1, int16_t up)
{
    const uint8_t first = uint8_t(kind.vertices.size());
    for (int16_t z : {z0, z1})
        for (int16_t x : {x0, x1})
            kind.vertices.push_back({x, int16_t(-up), z});
    return quadOf(first, uint8_t(first + 1), uint8_t(first + 2), uint8_t(first + 3));
}

TEST(KindClassesTest, FindsWallsAndRaisedQuads)
{
    TerrainSet set;
    // A box: its top's corners are the walls' upper corners.
    TerrainKind box;
    box.vertices = {{-4, 0, -4},   {4, 0, -4},   {-4, 0, 4},   {4, 0, 4},
                    {-4, -10, -4}, {4, -10, -4}, {-4, -10, 4}, {4, -10, 4}};
    box.quads = {quadOf(0, 1, 4, 5), quadOf(2, 3, 6, 7), quadOf(0, 2, 4, 6), quadOf(1, 3, 5, 7), quadOf(4, 5, 6, 7)};
    classifyKind(set, box);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(box.quads[size_t(i)].raise, kRaiseWall) << i;
    EXPECT_EQ(box.quads[4].raise, kRaiseRaised);
    EXPECT_TRUE(box.marked);

    // A step standing on one of two ground quads: without walls, one raised quad among two
    // plain ones goes back to plain; on a single ground quad it stays raised.
    TerrainKind step;
    step.quads.push_back(flatQuad(step, -32, -32, 0, 32, 0));
    step.quads.push_back(flatQuad(step, 0, -32, 32, 32, 0));
    step.quads.push_back(flatQuad(step, 8, -8, 24, 8, 5));
    classifyKind(set, step);
    EXPECT_EQ(step.quads[2].raise, kRaisePlain);
    EXPECT_FALSE(step.marked);

    TerrainKind single;
    single.quads.push_back(flatQuad(single, -32, -32, 32, 32, 0));
    single.quads.push_back(flatQuad(single, 8, -8, 24, 8, 5));
    classifyKind(set, single);
    EXPECT_EQ(single.quads[0].raise, kRaisePlain);
    EXPECT_EQ(single.quads[1].raise, kRaiseRaised);

    // Half a unit above the ground is not raised.
    TerrainKind low;
    low.quads.push_back(flatQuad(low, -32, -32, 32, 32, 0));
    low.quads.push_back(flatQuad(low, 8, -8, 24, 8, 0));
    classifyKind(set, low);
    EXPECT_EQ(low.quads[1].raise, kRaisePlain);
}

TEST(KindClassesTest, CoverComesFromColoursThenRules)
{
    TerrainSet set;
    set.pages = {{3, 0}};
    set.palette_rows = 1;
    set.page_texels.assign(65536, 0);
    for (int u = 0; u < 256; ++u) {
        set.page_texels[u] = 1;       // row 0: green
        set.page_texels[256 + u] = 2; // row 1: grey
        set.page_texels[512 + u] = 3; // row 2: dark green
    }
    set.palettes.assign(16, 0);
    set.palettes[1] = 5 | 20 << 5 | 4 << 10;
    set.palettes[2] = 16 | 16 << 5 | 16 << 10;
    set.palettes[3] = 1 | 6 << 5 | 1 << 10;
    const auto quadOn = [](uint8_t v, uint8_t page, uint16_t row, uint8_t flags) {
        TerrainQuad quad;
        quad.uv = {0, v, 0, v, 0, v, 255, v};
        quad.page = page;
        quad.paletteRow = row;
        quad.flags = flags;
        return quad;
    };
    struct Case {
        const char* name;
        TerrainQuad quad;
        std::vector<CoverPaletteRule> palette;
        std::vector<CoverFlagRule> flags;
        uint8_t cover;
    };
    const Case cases[] = {
        {"green", quadOn(0, 3, 0, 0), {}, {}, kCoverVegetation},
        {"grey", quadOn(1, 3, 0, 0), {}, {}, kCoverUrban},
        {"no page", quadOn(0, 4, 0, 0), {}, {}, kCoverBare},
        {"palette rule", quadOn(1, 3, 7, 0), {{5, 9, kCoverWater, 0}}, {}, kCoverWater},
        {"only the first palette rule",
         quadOn(1, 3, 7, 0),
         {{7, 7, kCoverWater, 0}, {7, 7, kCoverBare, 0}},
         {},
         kCoverWater},
        {"dark green under the limit stays", quadOn(2, 3, 0, 0), {{0, 0, kCoverUrban, 60}}, {}, kCoverVegetation},
        {"bright green over the limit goes", quadOn(0, 3, 0, 0), {{0, 0, kCoverUrban, 60}}, {}, kCoverUrban},
        {"flags last", quadOn(0, 3, 0, 0x41), {{0, 0, kCoverUrban, 0}}, {{0x40, 0x40, kCoverWater}}, kCoverWater},
        {"flags not matching", quadOn(0, 3, 0, 0x01), {}, {{0x40, 0x40, kCoverWater}}, kCoverVegetation},
    };
    for (const Case& c : cases) {
        set.cover_palette = c.palette;
        set.cover_flags = c.flags;
        TerrainKind kind;
        kind.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
        kind.quads = {c.quad};
        kind.quads[0].corners = {0, 1, 2, 3};
        classifyKind(set, kind);
        EXPECT_EQ(kind.quads[0].cover, c.cover) << c.name;
    }
}

} // namespace
} // namespace qv
