// A self-shadow slice fitted from the sun around its root and the models sharing it: the
// light's axes, the sphere grown over the others of the slice, and the rows that take its
// centre to the middle of the map, half way along the light.
#include "render/model_pass/shadow_slice_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

// The slice's rows applied to a point relative to the origin.
std::array<double, 3> mapped(const ShadowSlice& slice, const std::array<double, 3>& p)
{
    std::array<double, 3> m{};
    for (size_t r = 0; r < 3; ++r)
        m[r] = slice.rows[r * 4] * p[0] + slice.rows[r * 4 + 1] * p[1] + slice.rows[r * 4 + 2] * p[2] +
               slice.rows[r * 4 + 3];
    return m;
}

TEST(ShadowSliceFitTest, TheLightsAxesStartAcrossFromXWhenTheSunIsOverhead)
{
    // D = (0, -1, 0), start (1, 0, 0): R = start x D = (0, 0, -1), U = D x R = (1, 0, 0).
    const ShadowBasis overhead = shadowBasis({0, 1, 0});
    EXPECT_EQ(overhead.along, (std::array<double, 3>{0, -1, 0}));
    EXPECT_EQ(overhead.right, (std::array<double, 3>{0, 0, -1}));
    EXPECT_EQ(overhead.up, (std::array<double, 3>{1, 0, 0}));
    // A slanted sun starts from y: the axes stay square and across the light.
    const ShadowBasis slanted = shadowBasis({0, 0.5, 0.8660254037844386});
    EXPECT_NEAR(slanted.right[0], -1.0, 1e-12);
    EXPECT_NEAR(slanted.up[0], 0.0, 1e-12);
    EXPECT_NEAR(slanted.up[1] * slanted.along[1] + slanted.up[2] * slanted.along[2], 0.0, 1e-12);
}

TEST(ShadowSliceFitTest, TheSphereHoldsEveryModelOfTheSliceWithAnAsset)
{
    const ShadowBasis basis = shadowBasis({0, 0.5, 0.8660254037844386});
    const std::vector<int32_t> one = {0, 0, 0, 1};

    // A point model: 1 mm, its slice's texel 2 mm over 4096.
    const std::vector<ShadowSphere> point = {{{10, 0, 0}, 0}};
    const ShadowSlice tiny = fitShadowSlice(point, 0, one, {10, 0, 0}, shadowBasis({0, 1, 0}), kShadowMapSide);
    EXPECT_FLOAT_EQ(tiny.texel, float(0.002 / 4096));
    EXPECT_FLOAT_EQ(tiny.rows[2], float(-1 / 0.001));
    EXPECT_FLOAT_EQ(tiny.rows[9], float(-1 / 0.002));
    EXPECT_FLOAT_EQ(tiny.rows[11], 0.5f);
    EXPECT_FLOAT_EQ(tiny.rows[15], 1.0f);

    // An attachment inside the root's sphere leaves it 1.02 times as wide.
    const std::vector<ShadowSphere> inside = {{{0, 0, 0}, 1}, {{0.5, 0, 0}, 0.25}};
    EXPECT_FLOAT_EQ(fitShadowSlice(inside, 0, one, {}, basis, kShadowMapSide).texel, float(2.04 / 4096));
    // On a map of half the side, its texel is twice as wide and its rows the same.
    EXPECT_FLOAT_EQ(fitShadowSlice(inside, 0, one, {}, basis, 2048).texel, float(2.04 / 2048));
    EXPECT_EQ(fitShadowSlice(inside, 0, one, {}, basis, 2048).rows,
              fitShadowSlice(inside, 0, one, {}, basis, 4096).rows);

    // Two models 10 apart and a third of another slice far off: one sphere of radius 6
    // between the first two, grown by 2%; a model of the slice without an asset adds nothing.
    const std::vector<ShadowSphere> apart = {{{0, 0, 0}, 1},
                                             {{10, 0, 0}, 1},
                                             {{-40, 0, 0}, 1, false},
                                             {{100, 0, 0}, 1}};
    const std::array<double, 3> origin = {1, 2, 3};
    const ShadowSlice slice = fitShadowSlice(apart, 0, one, origin, basis, kShadowMapSide);
    const double radius = 6.0 * 1.02;
    EXPECT_NEAR(slice.texel, 2 * radius / 4096, 1e-7);
    // The centre (5, 0, 0) lands in the middle of the map, half way along the light.
    const std::array<double, 3> centre = mapped(slice, {5 - 1, 0 - 2, 0 - 3});
    EXPECT_NEAR(centre[0], 0.0, 1e-6);
    EXPECT_NEAR(centre[1], 0.0, 1e-6);
    EXPECT_NEAR(centre[2], 0.5, 1e-6);
    // The far model's edge stays inside.
    const std::array<double, 3> edge = mapped(slice, {11 - 1, 0 - 2, 0 - 3});
    EXPECT_LE(std::hypot(edge[0], edge[1]), 1.0);
    // The second as the root gives the same slice.
    const ShadowSlice second = fitShadowSlice(apart, 1, one, origin, basis, kShadowMapSide);
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(second.rows[i], slice.rows[i], 1e-5) << i;
}

} // namespace
} // namespace qv
