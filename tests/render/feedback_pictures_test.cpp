#include "console/draw_cmd.h"
#include "render/feedback_pictures.h"

#include <gtest/gtest.h>

#include <vector>

#include <array>

namespace qv {
namespace {

DrawCmd directSprite()
{
    DrawCmd cmd;
    cmd.kind = DrawCmd::rectangle;
    cmd.depth = 3;
    cmd.vertexCount = 1;
    cmd.pageX = 640;
    cmd.pageY = 256;
    cmd.vertices[0].x = -6;
    cmd.vertices[0].y = 30;
    cmd.vertices[0].u = 16;
    cmd.vertices[0].v = 8;
    cmd.width = 32;
    cmd.height = 20;
    cmd.areaX2 = 319;
    cmd.areaY2 = 239;
    return cmd;
}

std::array<int32_t, 7> fields(const PictureSource& source)
{
    return {source.known, source.x0, source.y0, source.x1, source.y1, source.dx, source.dy};
}

TEST(FeedbackPicturesTest, SpriteSources)
{
    FeedbackPictures pictures;
    const DrawCmd sprite = directSprite();
    EXPECT_EQ(fields(pictures.spriteSource(sprite, false)), (std::array<int32_t, 7>{}));
    pictures.readsOwn = true;
    pictures.named = 0;
    EXPECT_EQ(fields(pictures.spriteSource(sprite, false)), (std::array<int32_t, 7>{}));
    pictures.named = 2;
    EXPECT_EQ(fields(pictures.spriteSource(sprite, true)), (std::array<int32_t, 7>{})) << "held draws";

    // Cut at x = 0: texels from u 22; the texel-minus-screen move stays the sprite's.
    EXPECT_EQ(fields(pictures.spriteSource(sprite, false)), (std::array<int32_t, 7>{1, 662, 264, 688, 284, 662, 234}));

    DrawCmd paletted = sprite;
    paletted.depth = 1;
    EXPECT_EQ(pictures.spriteSource(paletted, false).known, 0);
    DrawCmd polygon = sprite;
    polygon.kind = DrawCmd::quad;
    EXPECT_EQ(pictures.spriteSource(polygon, false).known, 0);
}

TEST(FeedbackPicturesTest, NoteKeepsTheTitlesCountNewestFirst)
{
    FeedbackPictures pictures;
    pictures.named = 2;
    pictures.note({0, 0, 320, 240});
    pictures.note({320, 0, 640, 240});
    pictures.note({0, 256, 320, 496});
    EXPECT_EQ(pictures.pictures, (std::vector<LedgerRect>{{0, 256, 320, 496}, {320, 0, 640, 240}}));
    // A rectangle over a held one replaces it, even at a corner.
    pictures.note({600, 200, 700, 300});
    EXPECT_EQ(pictures.pictures, (std::vector<LedgerRect>{{600, 200, 700, 300}, {0, 256, 320, 496}}));
}

} // namespace
} // namespace qv
