// How a 2D batch meets the shown columns of a widened picture, and the maps it is drawn
// through for its rating.
#include "render/display/display_map.h"
#include "render/frame/wide_view.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A 320 x 240 display at (0, 0) on a picture twice as wide: its columns 0..320.
DisplayMap widened()
{
    DisplayMap map;
    map.originX = -160.0f;
    map.originY = 0.0f;
    map.width = 640.0f;
    map.height = 240.0f;
    map.scaleX = 2.0f;
    map.scaleY = 2.0f;
    map.targetWidth = 1280;
    map.targetHeight = 480;
    map.spanLeft = 0.0f;
    map.spanRight = 320.0f;
    return map;
}

TEST(WideViewTest, BatchesAreRatedByHowTheyMeetTheShownColumns)
{
    struct Case {
        const char* what;
        bool extent;
        float left, right, top, bottom;
        bool fillLike, notOwn, readsPicture;
        int rating;
        float outLeft, outRight;
    };
    const Case cases[] = {
        {"no extent", false, 0, 320, 0, 240, false, true, false, 0, 0, 320},
        {"edge to edge", true, 0, 320, 10, 20, false, true, false, 3, 0, 320},
        {"within 8 pixels of both edges, its own extent", true, 4, 324.5f, 0, 240, false, true, false, 3, 4, 324.5f},
        {"a left side bar", true, 0, 16, 0, 240, true, true, false, 1, 0, 320},
        {"a right side bar", true, 304, 320, 0, 240, true, true, false, 2, 0, 320},
        {"a side bar in the own target", true, 0, 16, 0, 240, true, false, false, 0, 0, 320},
        {"a bar not full height", true, 0, 16, 0, 100, true, true, false, 0, 0, 320},
        {"a full-height layer inside both edges", true, 40, 280, 0, 240, true, true, false, 3, 0, 320},
        {"a picture read touching one edge", true, 0, 200, 0, 240, false, true, true, 0, 0, 320},
        {"a sprite in the middle", true, 100, 140, 50, 90, false, true, false, 0, 0, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WideView wide;
        float from = -1.0f, to = -1.0f;
        EXPECT_EQ(wide.classify(c.extent, c.left, c.right, c.top, c.bottom, 0, widened(), c.fillLike, c.notOwn,
                                c.readsPicture, from, to),
                  c.rating);
        EXPECT_FLOAT_EQ(from, c.outLeft);
        EXPECT_FLOAT_EQ(to, c.outRight);
    }

    WideView wide;
    float from = 0.0f, to = 0.0f;
    wide.frame = 7;
    wide.classify(true, 0, 320, 0, 240, 0, widened(), false, true, false, from, to);
    wide.classify(true, 0, 16, 0, 240, 0, widened(), true, true, false, from, to);
    EXPECT_EQ(wide.stretched, 1u);
    EXPECT_EQ(wide.left, 1u);
    EXPECT_EQ(wide.sideBars, 1u);
    EXPECT_EQ(wide.largeTwoDReport(), "    large 2D lately (wide frame: x extent, placed): 7: 0.0..320.0 stretched;\n");

    // A rule of the title's, by size and place, wins over the edges.
    wide.rules.push_back({0, 40, 40, 0, 50, 0, 50, 2});
    EXPECT_EQ(wide.classify(true, 5, 45, 5, 45, 0, widened(), false, true, false, from, to), 2);
    EXPECT_EQ(wide.anchored, 1u);
    EXPECT_EQ(wide.classify(true, 100, 140, 5, 45, 0, widened(), false, true, false, from, to), 0)
        << "its centre outside the rule's box";
}

TEST(WideViewTest, PiecesMoveOrStretchTheMap)
{
    const DisplayMap map = widened();
    // Console x of the picture's first and last columns through a piece.
    const auto columns = [](const DisplayMap& piece, float x) { return (x - piece.originX) * piece.scaleX; };
    ASSERT_EQ(WideView::pieces(0, 0, 320, map).size(), 1u);
    EXPECT_FLOAT_EQ(columns(WideView::pieces(0, 0, 320, map)[0], 0), 320.0f);
    EXPECT_FLOAT_EQ(columns(WideView::pieces(1, 0, 320, map)[0], 0), 0.0f);
    EXPECT_FLOAT_EQ(columns(WideView::pieces(2, 0, 320, map)[0], 320), 1280.0f);
    const DisplayMap stretched = WideView::pieces(3, 0, 320, map)[0];
    EXPECT_FLOAT_EQ(columns(stretched, 0), 0.0f);
    EXPECT_FLOAT_EQ(columns(stretched, 320), 1280.0f);
    EXPECT_FLOAT_EQ(stretched.width, 320.0f);
}

TEST(WideViewTest, ARepeatedDrawIsCopiedAcrossThePictureOutsideTheShownColumns)
{
    // A 40-wide draw at 100..140 on the picture of console x -160..480, shown 0..320.
    const DisplayMap map = widened();
    const std::vector<DisplayMap> pieces = WideView::pieces(4, 100, 140, map);
    // Where each piece puts console x 100, in console x of the unmoved map.
    std::vector<float> lefts;
    for (const DisplayMap& piece : pieces)
        lefts.push_back(100.0f + map.originX - piece.originX);
    // The game's own, then the copies reaching the picture: from -180 (its right edge at -140
    // lies inside the picture) up, and from 300 (past the right edge) up to 460.
    const std::vector<float> expected = {100, -180, -140, -100, -60, -20, 300, 340, 380, 420, 460};
    EXPECT_EQ(lefts, expected);
    for (const DisplayMap& piece : pieces) {
        EXPECT_FLOAT_EQ(piece.scaleX, map.scaleX);
        EXPECT_FLOAT_EQ(piece.originY, map.originY);
    }
    EXPECT_EQ(WideView::pieces(4, 100, 100.5f, map).size(), 1u) << "too narrow to repeat";
    EXPECT_EQ(WideView::pieces(4, 0, 0.01f + 1.0f, map).size(), WideView::kMostCopies) << "held to the most copies";

    // A rule that repeats is counted as repeated, with the batch's own range.
    WideView wide;
    wide.rules.push_back({0, 40, 40, -1, 0, 0, 0, 4});
    float from = 0.0f, to = 0.0f;
    EXPECT_EQ(wide.classify(true, 100, 140, 50, 90, 0, map, false, true, false, from, to), 4);
    EXPECT_FLOAT_EQ(from, 100.0f);
    EXPECT_FLOAT_EQ(to, 140.0f);
    EXPECT_EQ(wide.repeated, 1u);
}

TEST(WideViewTest, ARulesRowsMoveOrStretchTheDrawOverItsRegion)
{
    const DisplayMap map = widened();
    // Target row of console y through a piece.
    const auto row = [](const DisplayMap& piece, float y) { return (y - piece.originY) * piece.scaleY; };
    struct Case {
        const char* what;
        WideView::Rows rows;
        int32_t x0, y0, y1;
        float top, bottom; // where the draw's rows 50..90 land
    };
    const Case cases[] = {
        {"as drawn", WideView::Rows::asDrawn, -1, 0, 0, 100, 180},
        {"top of the picture", WideView::Rows::top, -1, 0, 0, 0, 80},
        {"bottom of the picture", WideView::Rows::bottom, -1, 0, 0, 400, 480},
        {"stretched over the picture", WideView::Rows::stretch, -1, 0, 0, 0, 480},
        {"top of its region", WideView::Rows::top, 0, 20, 200, 40, 120},
        {"bottom of its region", WideView::Rows::bottom, 0, 20, 200, 320, 400},
        {"stretched over its region", WideView::Rows::stretch, 0, 20, 200, 40, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WideView wide;
        wide.rules.push_back({0, -1, -1, c.x0, 320, c.y0, c.y1, 0, c.rows});
        float from = 0.0f, to = 0.0f;
        EXPECT_EQ(wide.classify(true, 100, 140, 50, 90, 0, map, false, true, false, from, to), 0);
        const std::vector<DisplayMap> pieces = WideView::pieces(0, from, to, map, wide.placedRows);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_NEAR(row(pieces[0], 50), c.top, 1e-3);
        EXPECT_NEAR(row(pieces[0], 90), c.bottom, 1e-3);
        EXPECT_FLOAT_EQ(pieces[0].height * pieces[0].scaleY, 480.0f) << "the target's rows stay";
        EXPECT_FLOAT_EQ(pieces[0].originX, map.originX);
    }
}

} // namespace
} // namespace qv
