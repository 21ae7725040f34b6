// Changes of frame of 3 x 3 matrices and the vertical stretch of a transform.
#include "base/frame_change.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

Rows3 diagonal(double x, double y, double z)
{
    return {{{x, 0, 0}, {0, y, 0}, {0, 0, z}}};
}

TEST(FrameChangeTest, VerticalStretchIsTheSecondAxisAlone)
{
    EXPECT_EQ(verticalStretch(diagonal(1, 1, 1)), 1);
    EXPECT_EQ(verticalStretch(diagonal(2, 2, 2)), 1);
    EXPECT_EQ(verticalStretch(diagonal(1, 0.5, 1)), 0.5);
    EXPECT_EQ(verticalStretch(diagonal(1, 1.005, 1)), 1);
    EXPECT_EQ(verticalStretch(diagonal(1, 0.5, 2)), 1);
    EXPECT_EQ(verticalStretch(diagonal(0, 0.5, 0)), 1);
}

TEST(FrameChangeTest, FrameChangesTurnMatricesBetweenFrames)
{
    // R turns x to y: a stretch of x seen through it stretches y.
    const float r[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const Rows3 stretchX = diagonal(3, 1, 1);
    const Rows3 rows = frameChangeRows(r, stretchX);
    EXPECT_EQ(rows[1][1], 3);
    EXPECT_EQ(rows[0][0], 1);
    Rows3 p;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            p[i][j] = r[i * 3 + j];
    const Rows3 back = frameChangeColumns(p, rows);
    EXPECT_EQ(back, stretchX);

    float vectors[3][3] = {{1, 0, 0}, {0, 1, 0}, {1, 2, 3}};
    applyMatrixToThree(stretchX, vectors);
    EXPECT_EQ(vectors[0][0], 3);
    EXPECT_EQ(vectors[1][1], 1);
    EXPECT_EQ(vectors[2][0], 3);
    EXPECT_EQ(vectors[2][2], 3);
}

} // namespace
} // namespace qv
