#include "world/host/prim_atlas.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qv {
namespace {

using BoxKey = PrimAtlas::BoxKey;

BoxKey boxOf(uint16_t page, uint16_t palette, uint8_t u0, uint8_t v0, uint8_t u1, uint8_t v1)
{
    const std::array<uint8_t, 4> u = {u0, u1, u1, u0}, v = {v0, v0, v1, v1};
    return PrimAtlas::keyOf(page, palette, u.data(), v.data(), 4);
}

TEST(PrimAtlasTest, KeysAndTexelsAreTheConsolesPagesAndPalettes)
{
    // Only the page and colour-mode bits count; 15-bit texels have no palette.
    const std::array<uint8_t, 3> u = {9, 3, 7}, v = {2, 8, 5};
    const BoxKey key = PrimAtlas::keyOf(0xFFFF, 0x1234, u.data(), v.data(), 3);
    EXPECT_EQ(key.page, 0x19F);
    EXPECT_EQ(key.palette, 0x1234);
    EXPECT_EQ(key.width(), 7u);
    EXPECT_EQ(key.height(), 7u);
    EXPECT_EQ(PrimAtlas::keyOf(0x0105, 0x1234, u.data(), v.data(), 3).palette, 0);
    EXPECT_EQ(PrimAtlas::describePage(0x1F, (300 << 6) | 5), "page 960,256 clut 80,300");

    std::vector<uint16_t> video(PrimAtlas::videoWords, 0);
    // A palette at 16,300: index 1 red and see-through, index 2 white, index 0 nothing.
    video[300 * 1024 + 16 + 1] = 0x801F;
    video[300 * 1024 + 16 + 2] = 0x7FFF;
    const uint16_t palette = (300 << 6) | 1;
    // Page 0x11 lies at 64,256: 4-bit indices 1, 2, 0, 2 in the first word of row 256 + 3.
    video[(256 + 3) * 1024 + 64] = 0x2021;
    std::vector<uint8_t> texels;
    sampleAtlasBox(video.data(), boxOf(0x11, palette, 0, 3, 3, 3), texels);
    EXPECT_EQ(texels, (std::vector<uint8_t>{255, 0, 0, 128, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255}));
    // 8-bit indices 2 then 1 at the page's third word, u 4 and 5.
    video[(256 + 3) * 1024 + 64 + 2] = 0x0102;
    sampleAtlasBox(video.data(), boxOf(0x91, palette, 4, 3, 5, 3), texels);
    EXPECT_EQ(texels, (std::vector<uint8_t>{255, 255, 255, 255, 255, 0, 0, 128}));
    // 15-bit texels are their own colour: blue at 8,0 of page 0.
    video[8] = 0x7C00;
    sampleAtlasBox(video.data(), boxOf(0x100, 0, 8, 0, 8, 0), texels);
    EXPECT_EQ(texels, (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(PrimAtlasTest, ShelvesFillLeftToRightThenTopToBottom)
{
    PrimAtlas atlas;
    // A box of 300 x 40 finds no room in the first side, and fits once it is repacked into 512.
    PrimAtlas::Box box300{0, 0, 300, 40, {}, true, false};
    EXPECT_FALSE(atlas.place(box300));
    ASSERT_TRUE(atlas.repack());
    EXPECT_EQ(atlas.side(), 512u);
    EXPECT_TRUE(atlas.place(box300));
    // Grown to 1024.
    while (atlas.side() < 1024)
        ASSERT_TRUE(atlas.repack());
    PrimAtlas::Box wide{0, 0, 600, 30, {}, true, false};
    ASSERT_TRUE(atlas.place(wide));
    EXPECT_EQ(wide.x, 0u);
    PrimAtlas::Box second{0, 0, 600, 10, {}, true, false};
    ASSERT_TRUE(atlas.place(second));
    EXPECT_EQ(second.x, 0u);
    EXPECT_EQ(second.y, 30u);
    PrimAtlas::Box whole{0, 0, 1024, 1, {}, true, false};
    EXPECT_TRUE(atlas.place(whole));
    PrimAtlas::Box past{0, 0, 1025, 1, {}, true, false};
    EXPECT_FALSE(atlas.place(past));
}

TEST(PrimAtlasTest, ABoxTooWideRepacksIntoTheNextSide)
{
    std::vector<uint16_t> video(PrimAtlas::videoWords, 0x7FFF);
    PrimAtlas atlas;
    atlas.beginFrame(video);
    // A primitive's box is at most 256 texels a side (its u and v are bytes): a low box
    // first, then one 40 high that the first side has no room left for.
    ASSERT_TRUE(atlas.use(boxOf(0x100, 0, 0, 0, 255, 19)));
    ASSERT_TRUE(atlas.use(boxOf(0x101, 0, 0, 0, 255, 199)));
    EXPECT_EQ(atlas.side(), 256u);
    const BoxKey wide = boxOf(0x102, 0, 0, 0, 255, 39);
    const PrimAtlas::Box* placed = atlas.use(wide);
    ASSERT_TRUE(placed);
    EXPECT_EQ(atlas.side(), 512u);
    // Tallest first, in rows: 200 high, 40 high, then the 20 high box on the next row.
    EXPECT_EQ(atlas.findBox(boxOf(0x101, 0, 0, 0, 255, 199))->x, 0u);
    EXPECT_EQ(placed->x, 256u);
    EXPECT_EQ(placed->y, 0u);
    EXPECT_EQ(atlas.findBox(boxOf(0x100, 0, 0, 0, 255, 19))->x, 0u);
    EXPECT_EQ(atlas.findBox(boxOf(0x100, 0, 0, 0, 255, 19))->y, 200u);
    auto image = atlas.image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 512u);
    EXPECT_EQ(image->version, 1u);
    EXPECT_EQ(image->texels[3], 255);
    EXPECT_EQ(image->texels[(size_t(40) * 512 + 256) * 4 + 3], 0);
    EXPECT_EQ(image->texels[(size_t(39) * 512 + 511) * 4 + 3], 255);
    EXPECT_EQ(atlas.describe(), "atlas 512x512, 3 boxes kept, 3 sampled this frame, version 1");
}

TEST(PrimAtlasTest, TheImageIsMadeAgainOnlyWhenTexelsChange)
{
    std::vector<uint16_t> video(PrimAtlas::videoWords, 0);
    video[0] = 0x001F;
    PrimAtlas atlas;
    const BoxKey key = boxOf(0x100, 0, 0, 0, 1, 1);
    atlas.beginFrame(video);
    ASSERT_TRUE(atlas.use(key));
    ASSERT_TRUE(atlas.use(key));
    auto first = atlas.image();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->texels[0], 255);
    EXPECT_EQ(atlas.describe(), "atlas 256x256, 1 boxes kept, 1 sampled this frame, version 1");

    atlas.beginFrame(video);
    ASSERT_TRUE(atlas.use(key));
    EXPECT_EQ(atlas.image(), first);

    video[0] = 0x03E0;
    atlas.beginFrame(video);
    ASSERT_TRUE(atlas.use(key));
    auto second = atlas.image();
    EXPECT_EQ(second->version, 2u);
    EXPECT_EQ(second->texels[1], 255);
    EXPECT_EQ(first->texels[1], 0);

    // A frame without video memory keeps the image and draws its primitives untextured.
    atlas.beginFrame({});
    EXPECT_FALSE(atlas.use(key));
    EXPECT_EQ(atlas.image(), second);
    EXPECT_EQ(atlas.describe(), "atlas 256x256, 1 boxes kept, 0 sampled this frame, version 2; 1 primitives' boxes "
                                "not placed this frame (1 over the run: no video memory, or past 2048 texels a side)"
                                " - drawn untextured");
}

TEST(PrimAtlasTest, AFullAtlasDropsTheBoxesNotSampledAndTexturesNewOnesAgain)
{
    std::vector<uint16_t> video(PrimAtlas::videoWords, 0x7FFF);
    PrimAtlas atlas;
    // 64 boxes of 256 x 256 fill the largest atlas.
    auto big = [](uint16_t n) { return boxOf(0x80, n, 0, 0, 255, 255); };
    atlas.beginFrame(video);
    for (uint16_t n = 0; n < 64; ++n)
        ASSERT_TRUE(atlas.use(big(n))) << n;
    EXPECT_EQ(atlas.side(), 2048u);
    // Every box is sampled this frame, so a box past the room has none.
    const BoxKey late = big(100);
    ASSERT_EQ(atlas.image()->width, 2048u);
    EXPECT_FALSE(atlas.use(late));
    EXPECT_EQ(atlas.missesThisFrame(), 1u);
    EXPECT_EQ(atlas.boxes(), 64u);

    // The next frame samples two old boxes: the rest make room and the new box is placed.
    atlas.beginFrame(video);
    ASSERT_TRUE(atlas.use(big(3)));
    ASSERT_TRUE(atlas.use(big(40)));
    const PrimAtlas::Box* placed = atlas.use(late);
    ASSERT_TRUE(placed);
    EXPECT_EQ(atlas.boxes(), 3u);
    EXPECT_EQ(atlas.missesThisFrame(), 0u);
    EXPECT_EQ(atlas.missesOverRun(), 1u);
    auto image = atlas.image();
    EXPECT_EQ(image->version, 2u);
    EXPECT_EQ(image->texels[(size_t(placed->y) * 2048 + placed->x) * 4 + 3], 255);
}

} // namespace
} // namespace qv
