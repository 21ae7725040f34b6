// Where a batch's picture source sits against the picture it reads: a shift, or one texel.
#include "render/frame/console_pass.h"

#include "render/display/display_map.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ConsolePassTest, APictureSourceOfOnePixelIsReadAsThatTexel)
{
    struct Case {
        PictureSource source;
        bool single;
        float scaleX; // of the transform into a map at twice the scale
    };
    const Case cases[] = {
        {{1, 100, 50, 140, 70, 60, 20}, false, 2.0f},
        {{1, 125, 65, 126, 66, -75, -135}, true, -1.0f},
        {{1, 125, 65, 126, 67, 0, 0}, false, 2.0f}, // a column of two
    };
    DisplayMap wide;
    wide.scaleX = wide.scaleY = 2.0f;
    for (const Case& c : cases) {
        const PicturePlacement placement = picturePlacement(c.source);
        EXPECT_EQ(placement.dx, c.source.dx);
        EXPECT_EQ(placement.dy, c.source.dy);
        EXPECT_EQ(placement.singleTexel, c.single) << c.source.x1 - c.source.x0 << "x" << c.source.y1 - c.source.y0;
        EXPECT_EQ(placement.px, c.source.x0);
        EXPECT_EQ(placement.py, c.source.y0);
        EXPECT_FLOAT_EQ(displayMapTransform(placement, DisplayMap(), wide).scaleX, c.scaleX);
    }
}

} // namespace
} // namespace qv
