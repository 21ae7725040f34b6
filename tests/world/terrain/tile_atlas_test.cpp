#include "world/terrain/tile_atlas.h"

#include "world/terrain/terrain_set.h"
#include "world/terrain/tile_ground.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A quad whose corners span u0..u1 and v0..v1 of page (5, 1) under a palette row.
TerrainQuad quadOver(uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1, uint16_t palette = 0, uint8_t page = 5)
{
    TerrainQuad q;
    q.uv = {u0, v0, u1, v0, u0, v1, u1, v1};
    q.page = page;
    q.pageY = 1;
    q.paletteRow = palette;
    return q;
}

// One page whose texel (u, v) holds index (u + v) mod 16, with one palette row whose entry i
// is the word i x 0x0421 (grey), 0 for entry 0 and 0x8000 for entry 15.
TerrainSet pageSet(std::vector<TerrainQuad> quads)
{
    TerrainSet set;
    set.pages = {{5, 1}};
    set.page_texels.resize(65536);
    for (uint32_t v = 0; v < 256; ++v)
        for (uint32_t u = 0; u < 256; ++u)
            set.page_texels[v * 256 + u] = uint8_t((u + v) % 16);
    set.palette_rows = 1;
    set.palettes.resize(16);
    for (uint16_t i = 0; i < 16; ++i)
        set.palettes[i] = uint16_t(i * 0x0421);
    set.palettes[15] = 0x8000;
    set.kinds.resize(1);
    set.kinds[0].quads = std::move(quads);
    return set;
}

TileBuildParams atlasParams(uint32_t atlas, uint32_t gutter)
{
    TileBuildParams p;
    p.atlas = atlas;
    p.gutter = gutter;
    return p;
}

TEST(TileAtlasTest, PacksRegionsOnShelvesTallestFirst)
{
    // Regions of 4x4, 8x1, 4x4 (again: the same region), 2x6 and 4x4 on another palette.
    const TerrainSet set = pageSet({quadOver(0, 0, 3, 3), quadOver(10, 10, 17, 10), quadOver(0, 0, 3, 3),
                                    quadOver(20, 0, 21, 5), quadOver(0, 0, 3, 3, 1)});
    TileGround ground;
    std::vector<std::vector<QuadTexture>> quads;
    ASSERT_TRUE(buildTileAtlas(set, atlasParams(16, 1), ground, quads));
    ASSERT_EQ(ground.regions.size(), 4u);
    ASSERT_EQ(quads[0].size(), 5u);
    EXPECT_EQ(quads[0][2].region, 0u); // met again
    EXPECT_EQ(quads[0][4].region, 3u);
    // Heights 6, 4, 4, 1: the 2x6 first, then the two 4x4 in the order met, then the 8x1 on
    // a second shelf (8 + 2 gutters would pass 16 after them).
    const auto at = [&](uint32_t r) { return std::make_pair(ground.regions[r].atlasX, ground.regions[r].atlasY); };
    EXPECT_EQ(at(2), std::make_pair(1u, 1u));
    EXPECT_EQ(at(0), std::make_pair(5u, 1u));
    EXPECT_EQ(at(3), std::make_pair(11u, 1u));
    EXPECT_EQ(at(1), std::make_pair(1u, 9u));
    EXPECT_EQ(ground.atlasWidth, 16u);
    EXPECT_EQ(ground.atlasHeight, 12u); // 8 + 3 rounded up to a multiple of 4
    EXPECT_EQ(ground.colourTexels.size(), 16u * 12);
    EXPECT_EQ(ground.maskTexels.size(), 16u * 12);
    EXPECT_EQ(ground.paletteEntries.size(), 16u * 12);
}

TEST(TileAtlasTest, ARegionWiderThanTheAtlasIsRefused)
{
    TileGround ground;
    std::vector<std::vector<QuadTexture>> quads;
    const TerrainSet set = pageSet({quadOver(0, 0, 13, 1)});
    EXPECT_FALSE(buildTileAtlas(set, atlasParams(15, 1), ground, quads));
    EXPECT_EQ(ground.error, "a texture region is wider than the atlas");
    TileGround exact;
    ASSERT_TRUE(buildTileAtlas(set, atlasParams(16, 1), exact, quads));
    EXPECT_EQ(exact.atlasHeight, 4u);
}

TEST(TileAtlasTest, DecodesTheWordsIntoThePlanes)
{
    // u 0..15 at v 0: indexes 0..15. A quad on a page the folder lacks is transparent.
    TerrainSet set = pageSet({quadOver(0, 0, 15, 0), quadOver(0, 0, 1, 1, 0, 9)});
    set.page_texels[3] = 0x13; // past a 4-bit index: entry 3 still
    TileGround ground;
    std::vector<std::vector<QuadTexture>> quads;
    ASSERT_TRUE(buildTileAtlas(set, atlasParams(32, 2), ground, quads));
    const TileRegion& r = ground.regions[0];
    const auto texel = [&](int dx, int dy) {
        return size_t(r.atlasY + dy) * ground.atlasWidth + size_t(r.atlasX + dx);
    };
    // Entry 1: the word 0x0421, red, green and blue 8.
    EXPECT_EQ(ground.colourTexels[texel(1, 0)], 0xFF080808u);
    EXPECT_EQ(ground.paletteEntries[texel(1, 0)], 1);
    EXPECT_EQ(ground.maskTexels[texel(1, 0)], 0);
    EXPECT_EQ(ground.paletteEntries[texel(3, 0)], 3);
    // Entry 15: 0x8000, opaque black that the console blends.
    EXPECT_EQ(ground.colourTexels[texel(15, 0)], 0xFF000000u);
    EXPECT_EQ(ground.maskTexels[texel(15, 0)], 0xFF);
    // Entry 0: the transparent word, bled from its neighbour with alpha 0.
    EXPECT_EQ(ground.maskTexels[texel(0, 0)], 0x80);
    EXPECT_EQ(ground.colourTexels[texel(0, 0)], 0x00080808u);
    // The gutter repeats the edge texels.
    EXPECT_EQ(ground.paletteEntries[texel(-2, 0)], 0);
    EXPECT_EQ(ground.paletteEntries[texel(17, 1)], 15);
    // The missing page: no entries, transparent, counted with the first region's one.
    const TileRegion& missing = ground.regions[1];
    const size_t m = size_t(missing.atlasY) * ground.atlasWidth + missing.atlasX;
    EXPECT_EQ(ground.paletteEntries[m], 0xFFFF);
    EXPECT_EQ(ground.maskTexels[m], 0x80);
    EXPECT_EQ(ground.colourTexels[m] >> 24, 0u);
    EXPECT_EQ(ground.transparentTexels, 1u + 4u);
    EXPECT_EQ(ground.paletteWords, set.palettes);
}

TEST(TileAtlasTest, TheFirstRuleOfEachAxisHoldsARegion)
{
    TerrainSet set = pageSet({quadOver(10, 10, 20, 20), quadOver(100, 100, 120, 120)});
    AlignRule wide{5, 1, 0, 0, 127, 127, false, {}};
    AlignRule second = wide;
    AlignRule alongV = wide;
    alongV.alongV = true;
    AlignRule otherPage = wide;
    otherPage.page = 6;
    set.align = {otherPage, wide, second, alongV};
    TileGround ground;
    std::vector<std::vector<QuadTexture>> quads;
    ASSERT_TRUE(buildTileAtlas(set, atlasParams(64, 0), ground, quads));
    EXPECT_EQ(quads[0][0].alongU, &set.align[1]);
    EXPECT_EQ(quads[0][0].alongV, &set.align[3]);
    EXPECT_EQ(quads[0][1].alongU, &set.align[1]);
    // A region reaching past the rule's rectangle is not held.
    set.align[1].uMax = 110;
    set.align[2].uMax = 110;
    set.align[3].uMax = 110;
    TileGround again;
    ASSERT_TRUE(buildTileAtlas(set, atlasParams(64, 0), again, quads));
    EXPECT_EQ(quads[0][1].alongU, nullptr);
    EXPECT_EQ(quads[0][1].alongV, nullptr);
}

TEST(TileAtlasTest, BleedFillsFromTheNearestOpaqueTexel)
{
    // A 4x1 strip: opaque red at 0, opaque blue at 3.
    uint32_t texels[4] = {0xFF0000FFu, 0, 0, 0xFFFF0000u};
    bleedIntoTransparent(texels, 4, 4, 1);
    EXPECT_EQ(texels[1], 0x000000FFu);
    EXPECT_EQ(texels[2], 0x00FF0000u);
    // With nothing opaque the rectangle stays as it was.
    uint32_t clear[2] = {0x123456u, 0};
    bleedIntoTransparent(clear, 2, 2, 1);
    EXPECT_EQ(clear[0], 0x123456u);
    EXPECT_EQ(clear[1], 0u);
}

} // namespace
} // namespace qv
