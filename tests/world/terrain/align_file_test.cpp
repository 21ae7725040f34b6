#include "world/terrain/align_file.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(AlignFileTest, RefusesBadLinesWithTheirSentence)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"# rules\n\nalignment 5 1 0 0 10 10 u 3 4", "F/align.txt line 3: not an align line"},
        {"align 5 1 0 0 10 10 u 3", "F/align.txt line 1: needs PAGE PAGEY U0 V0 U1 V1 AXIS SRC DST"},
        {"align 5 1 0 0 10 10 x 3 4", "F/align.txt line 1: the axis is u or v"},
        {"align 256 1 0 0 10 10 u 3 4", "F/align.txt line 1: not a rectangle of a page"},
        {"align 5 1 10 0 5 10 u 3 4", "F/align.txt line 1: not a rectangle of a page"},
        {"align 5 1 0 0 10 300 v 3 4", "F/align.txt line 1: not a rectangle of a page"},
        {"align 5 1 0 0 10 10 u 10 4", "F/align.txt line 1: a knot outside its rectangle"},
        {"align 5 1 0 0 10 20 v 3 0", "F/align.txt line 1: a knot outside its rectangle"},
        {"align 5 1 0 0 10 10 u 3 4\r\nalign 5 1 10 0 20 10 u 13 14",
         "F/align.txt line 2: overlaps another rectangle of the page along the same axis"},
        {"align 5 1 0 0 10 10 u 3 6\nalign 5 1 0 0 10 10 u 5 4",
         "F/align.txt: page 5 1 rectangle 0 0 10 10: its knots draw one line past another (each must keep its "
         "order)"},
        {"align 5 1 0 0 10 10 v 3 6\nalign 5 1 0 0 10 10 v 3 7",
         "F/align.txt: page 5 1 rectangle 0 0 10 10: its knots draw one line past another (each must keep its "
         "order)"},
    };
    for (const Case& c : cases) {
        TerrainSet set;
        std::string reason;
        EXPECT_FALSE(parseAlignText(set, "F", c.text, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
}

TEST(AlignFileTest, GathersKnotsByRectangleAndAxis)
{
    TerrainSet set;
    std::string reason;
    ASSERT_TRUE(parseAlignText(set, "F",
                               "align 5 1 0 0 10 10 u 6 7 # second by src\n"
                               "align 5 1 0 0 10 10 v 5 4\n"
                               "align 5 1 0 0 10 10 u 3 4\n"
                               "align 5 2 0 0 10 10 u 3 4\n",
                               reason))
        << reason;
    ASSERT_EQ(set.align.size(), 3u);
    EXPECT_FALSE(set.align[0].alongV);
    ASSERT_EQ(set.align[0].knots.size(), 2u);
    EXPECT_EQ(set.align[0].knots[0].src, 3.0f);
    EXPECT_EQ(set.align[0].knots[1].dst, 7.0f);
    EXPECT_TRUE(set.align[1].alongV);
    EXPECT_EQ(set.align[2].pageY, 2);
}

} // namespace
} // namespace qv
