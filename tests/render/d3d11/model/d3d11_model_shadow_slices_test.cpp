// The self-shadow slices: the first four owners get one each, sharers take their owner's,
// and a slice's sphere holds every model drawn into it.
#include "render/d3d11/model/d3d11_model_shadow_slices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

ShadowCaster caster(double x, double radius = 1.0, int32_t shares = -1)
{
    ShadowCaster c;
    c.drawable = true;
    c.sharesWith = shares;
    c.hasBounds = true;
    c.centre = {x, 0, 0};
    c.radius = radius;
    return c;
}

TEST(D3D11ModelShadowSlicesTest, FiveOwnersGetFourSlicesAndSharersTheirOwners)
{
    std::vector<ShadowCaster> models = {caster(0), caster(1), caster(2), caster(3), caster(4)};
    ShadowSliceIndices slices;
    EXPECT_EQ(assignShadowSlices(models, slices), 4);
    EXPECT_EQ(std::vector<int32_t>(slices.begin(), slices.begin() + 6), (std::vector<int32_t>{0, 1, 2, 3, -1, -1}));

    // A sharer of the second, one naming itself, one naming a model past the list, and one
    // without an asset.
    models = {caster(0), caster(1), caster(2, 1, 1), caster(3, 1, 3), caster(4, 1, 40), caster(5)};
    models[5].drawable = false;
    EXPECT_EQ(assignShadowSlices(models, slices), 4);
    EXPECT_EQ(std::vector<int32_t>(slices.begin(), slices.begin() + 6), (std::vector<int32_t>{0, 1, 1, 2, 3, -1}));

    // Sharing a model that got no slice gives none.
    models = {caster(0), caster(1), caster(2), caster(3), caster(4), caster(5, 1, 4)};
    EXPECT_EQ(assignShadowSlices(models, slices), 4);
    EXPECT_EQ(slices[5], -1);

    // Only the first 127 models count.
    models.assign(130, caster(0));
    for (size_t i = 4; i < models.size(); ++i)
        models[i].sharesWith = 128;
    EXPECT_EQ(assignShadowSlices(models, slices), 4);
    EXPECT_EQ(slices[126], -1);
}

TEST(D3D11ModelShadowSlicesTest, ASliceHoldsAllItsModelsAlongTheLight)
{
    const std::array<double, 3> light = {0, -1, 0};
    std::array<double, 3> right, up;
    shadowAxes(light, right, up);
    EXPECT_NEAR(right[0], 0.0, 1e-12); // |d.y| > 0.99: the axes start from x
    EXPECT_NEAR(right[2], -1.0, 1e-12);
    EXPECT_NEAR(up[0], 1.0, 1e-12);

    // Two models 10 apart in one slice: one sphere between them of radius 6, grown by 2%.
    const std::vector<ShadowCaster> models = {caster(0), caster(10, 1, 0)};
    ShadowSliceIndices slices;
    ASSERT_EQ(assignShadowSlices(models, slices), 1);
    const std::array<double, 3> eye = {1, 2, 3};
    const ShadowSlice slice = selfShadowProjection(models, 0, slices, eye, right, up, light);
    const double rho = 6.0 * 1.02;
    EXPECT_NEAR(slice.texelWidth, 2 * rho / 4096, 1e-7);
    // The centre (5, 0, 0) lands in the middle of the map, half way along the light.
    const float centre[4] = {5 - 1, 0 - 2, 0 - 3, 1};
    float mapped[4];
    for (int row = 0; row < 4; ++row) {
        mapped[row] = 0;
        for (int k = 0; k < 4; ++k)
            mapped[row] += slice.projection[row * 4 + k] * centre[k];
    }
    EXPECT_NEAR(mapped[0], 0.0, 1e-6);
    EXPECT_NEAR(mapped[1], 0.0, 1e-6);
    EXPECT_NEAR(mapped[2], 0.5, 1e-6);
    EXPECT_EQ(mapped[3], 1.0f);
    // The far model's edge stays inside.
    const float edge[4] = {11 - 1, 0 - 2, 0 - 3, 1};
    const float u = slice.projection[0] * edge[0] + slice.projection[1] * edge[1] + slice.projection[2] * edge[2] +
                    slice.projection[3];
    const float v = slice.projection[4] * edge[0] + slice.projection[5] * edge[1] + slice.projection[6] * edge[2] +
                    slice.projection[7];
    EXPECT_LE(std::abs(u) + std::abs(v), 1.0f);

    // A model without bounds stands in with a radius of 1, grown by 2%.
    ShadowCaster bare = caster(0);
    bare.hasBounds = false;
    const std::vector<ShadowCaster> one = {bare};
    ASSERT_EQ(assignShadowSlices(one, slices), 1);
    EXPECT_NEAR(selfShadowProjection(one, 0, slices, eye, right, up, light).texelWidth, 2 * 1.02 / 4096, 1e-8);
}

} // namespace
} // namespace qv
