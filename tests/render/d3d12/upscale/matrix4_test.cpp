#include "render/d3d12/upscale/matrix4.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

constexpr Matrix4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void expectNear(const Matrix4& a, const Matrix4& b, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-9) << what << " element " << i;
}

TEST(Matrix4Test, MultiplyTakesRowsTimesColumns)
{
    const Matrix4 a{1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3, 0, 0, 0, 1};
    const Matrix4 b{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 0, 0, 1};
    const Matrix4 product = multiply4x4(a, b);
    const Matrix4 expected{2, 6, 0, 0, 0, 3, 0, 0, 3, 0, 4, 3, 1, 0, 0, 1};
    expectNear(product, expected, "a x b");
    expectNear(multiply4x4(a, kIdentity), a, "a x I");
}

TEST(Matrix4Test, InversesUndoTheirMatrixAndSingularOnesAreRefused)
{
    struct Case {
        const char* what;
        Matrix4 matrix;
        bool invertible;
    };
    const Case cases[] = {
        {"identity", kIdentity, true},
        {"a zero first pivot needs a row swap", {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, true},
        {"a projection with reversed depth", consoleProjectionMatrix(256, 160, 120, 16, 0, 0, 320, 240), true},
        {"a general matrix", {4, 7, 2, 3, 0, 5, 1, 1, 2, 0, 3, 8, 1, 1, 1, 9}, true},
        {"two equal rows", {1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1}, false},
        {"a pivot below 1e-30", {1e-31, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        Matrix4 inverse{};
        inverse[0] = 42;
        ASSERT_EQ(invert4x4(c.matrix, inverse), c.invertible) << c.what;
        if (c.invertible) {
            expectNear(multiply4x4(c.matrix, inverse), kIdentity, c.what);
        } else {
            EXPECT_EQ(inverse[0], 42) << c.what << ": left as it was";
        }
    }
}

TEST(Matrix4Test, TheConsoleProjectionPutsTheCentreMidPictureAndDepthAsNearOverZ)
{
    // A point on the axis through the screen centre lands mid-picture at any depth.
    const Matrix4 p = consoleProjectionMatrix(256, 160, 120, 16, 0, 0, 320, 240);
    const double z = 1000;
    const double clipX = p[0] * 0 + p[2] * z, clipY = p[6] * z, clipZ = p[11], clipW = p[14] * z;
    EXPECT_NEAR(clipX / clipW, 0.0, 1e-12);
    EXPECT_NEAR(clipY / clipW, 0.0, 1e-12);
    EXPECT_NEAR(clipZ / clipW, 16.0 / z, 1e-12);
    // The console's y grows downwards; clip y grows upwards.
    EXPECT_LT(p[5], 0.0);
    // A sub-pixel shift of one pixel moves the centre by two over the width in clip x.
    const Matrix4 shifted = consoleProjectionMatrix(256, 160, 120, 16, 1, 0, 320, 240);
    EXPECT_NEAR(shifted[2] - p[2], -2.0 / 320, 1e-12);
    EXPECT_EQ(consoleProjectionMatrix(256, 160, 120, 0, 0, 0, 320, 240)[11], 0.0625) << "no near distance";
}

} // namespace
} // namespace qv::test
