// The scene-depth pass's constant rows.
#include "render/pass_prep/view_rows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

TEST(ViewRowsTest, RowsHoldCameraProjectionDepthRectAndView)
{
    ViewRowsInput input;
    for (int i = 0; i < 9; ++i)
        input.rotation[i] = static_cast<float>(i + 1);
    input.translation[0] = 10.0f;
    input.translation[1] = 20.0f;
    input.translation[2] = 30.0f;
    input.projectionDistance = 256.0f;
    input.depth = 7.0f;
    input.centreX = 160.0f;
    input.centreY = 120.0f;
    input.view = {4.0f, 8.0f, 2.0f, 3.0f};
    input.internalScale = 3;
    input.depthRect[0] = 4;
    input.depthRect[1] = 8;
    input.depthRect[2] = 324;
    input.depthRect[3] = 248;
    input.sampleCount = 4;
    input.flag = true;

    const ViewRows rows = makeViewRows(input);
    static_assert(sizeof(ViewRows) == 128);
    const ViewRows expected = {{
        {1, 2, 3, 0},
        {4, 5, 6, 0},
        {7, 8, 9, 0},
        {10, 20, 30, 7},
        {256 * 3, (160 - 4) * 2, (120 - 8) * 3, 0.0625f},
        {0, 0, 320 * 2, 240 * 3},
        {1, 4, 0, 3},
        {4, 8, 2, 3},
    }};
    EXPECT_EQ(rows, expected);

    input.flag = false;
    EXPECT_EQ(makeViewRows(input)[6][0], 0.0f);
}

} // namespace
} // namespace qv
