#include "console/draw_cmd.h"
#include "render/frame/feedback_pictures.h"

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

// A 4-bit sprite whose palette the capture placed reads its palette row while pictures
// are tracked, even under held draws; everything else takes the sprite source.
TEST(FeedbackPicturesTest, PalettedSpritesReadTheirPaletteRow)
{
    FeedbackPictures pictures;
    DrawCmd paletted = directSprite();
    paletted.depth = 1;
    paletted.clutX = 320;
    paletted.clutY = 480;
    paletted.paletteUpload = 3;
    const auto all = [](const PictureSource& s) {
        return std::array<int32_t, 8>{s.known, s.x0, s.y0, s.x1, s.y1, s.dx, s.dy, s.mustFind};
    };
    EXPECT_EQ(all(pictures.pictureSource(paletted, false)), (std::array<int32_t, 8>{})) << "not tracked";
    pictures.readsOwn = true;
    pictures.named = 1;
    const std::array<int32_t, 8> row{1, 320, 480, 336, 481, 0, 0, 1};
    EXPECT_EQ(all(pictures.pictureSource(paletted, false)), row);
    EXPECT_EQ(all(pictures.pictureSource(paletted, true)), row) << "held draws";

    DrawCmd unplaced = paletted;
    unplaced.paletteUpload = 0;
    EXPECT_EQ(all(pictures.pictureSource(unplaced, false)), (std::array<int32_t, 8>{}));
    DrawCmd eightBit = paletted;
    eightBit.depth = 2;
    EXPECT_EQ(all(pictures.pictureSource(eightBit, false)), (std::array<int32_t, 8>{}));
    DrawCmd polygon = paletted;
    polygon.kind = DrawCmd::quad;
    EXPECT_EQ(all(pictures.pictureSource(polygon, false)), (std::array<int32_t, 8>{}));
    EXPECT_EQ(all(pictures.pictureSource(directSprite(), false)),
              (std::array<int32_t, 8>{1, 662, 264, 688, 284, 662, 234, 0}));
}

// Only a batch that need not find a picture is drawn without one; plain passes are counted.
TEST(FeedbackPicturesTest, BatchesThatMustReadAPictureAreNotDrawnWithoutOne)
{
    struct Case {
        bool matched, mustFind, found, plain, drawn;
        std::array<uint64_t, 3> counts; // from a picture, from the console, skipped
    };
    const Case cases[] = {
        {false, false, true, true, true, {1, 0, 0}},  {false, false, false, true, true, {0, 1, 0}},
        {true, false, false, true, false, {0, 0, 1}}, {false, true, false, true, false, {0, 0, 1}},
        {false, true, true, true, true, {1, 0, 0}},   {true, false, false, false, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        FeedbackPictures pictures;
        ConsoleBatch batch;
        batch.feedbackSource.known = 1;
        batch.feedbackSource.mustFind = c.mustFind;
        batch.insetMatched = c.matched;
        EXPECT_EQ(pictures.countRead(batch, c.found, c.plain), c.drawn) << c.matched << c.mustFind << c.found;
        EXPECT_EQ((std::array{pictures.fromPicture, pictures.fromConsole, pictures.skipped}), c.counts);
    }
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

// The main view at 0..320 x 0..240; the title's pictures newest first: one over the view's
// corner, one of the view's size below it, a small one beside it and one of the view's size
// beside that.
TEST(FeedbackPicturesTest, BatchesFindTheirPictures)
{
    const LedgerRect view{0, 0, 320, 240};
    const std::vector<LedgerRect> held{{300, 200, 400, 300}, {0, 256, 320, 496}, {640, 0, 700, 64}, {320, 0, 640, 240}};
    struct Case {
        const char* what;
        std::vector<LedgerRect> pictures;
        std::array<int32_t, 7> source;
        uint8_t matched;
        std::array<int32_t, 4> inset;
        std::array<int32_t, 7> after;
        uint32_t vertexCount;
        uint64_t moved;
    };
    const Case cases[] = {
        {"inside the view: moved into the first picture of its size that keeps off the view",
         held,
         {1, 100, 50, 140, 70, 60, 20},
         1,
         {0, 256, 320, 496},
         {1, 100, 306, 140, 326, 60, 276},
         6,
         1},
        {"outside: the first picture that covers it away from the view",
         held,
         {1, 650, 10, 690, 30, 600, 0},
         1,
         {640, 0, 700, 64},
         {1, 650, 10, 690, 30, 600, 0},
         6,
         0},
        {"inside with no picture of the view's size: not drawn",
         {{300, 200, 400, 300}, {640, 0, 700, 64}},
         {1, 100, 50, 140, 70, 60, 20},
         0,
         {},
         {1, 100, 50, 140, 70, 60, 20},
         0,
         0},
        {"outside with no covering picture: drawn as it is",
         {{0, 256, 320, 496}},
         {1, 650, 10, 690, 30, 600, 0},
         0,
         {},
         {1, 650, 10, 690, 30, 600, 0},
         6,
         0},
        {"across the view's edge: no picture covers it away from the view",
         held,
         {1, 300, 10, 340, 30, 0, 0},
         0,
         {},
         {1, 300, 10, 340, 30, 0, 0},
         6,
         0},
    };
    for (const Case& c : cases) {
        FeedbackPictures pictures;
        pictures.pictures = c.pictures;
        ConsoleBatch batch;
        batch.vertexCount = 6;
        const auto [known, x0, y0, x1, y1, dx, dy] = c.source;
        batch.feedbackSource = {uint8_t(known), x0, y0, x1, y1, dx, dy};
        EXPECT_EQ(pictures.matchBatch(batch, view), c.matched != 0) << c.what;
        EXPECT_EQ(batch.insetMatched, c.matched) << c.what;
        EXPECT_EQ((std::array{batch.insetRect[0], batch.insetRect[1], batch.insetRect[2], batch.insetRect[3]}), c.inset)
            << c.what;
        EXPECT_EQ(fields(batch.feedbackSource), c.after) << c.what;
        EXPECT_EQ(batch.vertexCount, c.vertexCount) << c.what;
        EXPECT_EQ(pictures.matched, c.matched) << c.what;
        EXPECT_EQ(pictures.moved, c.moved) << c.what;
    }
}

} // namespace
} // namespace qv
