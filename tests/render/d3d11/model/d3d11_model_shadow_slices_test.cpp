// The self-shadow slices: the first four owners get one each, sharers take their owner's.
#include "render/d3d11/model/d3d11_model_shadow_slices.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

ShadowCaster caster(int32_t shares = -1)
{
    return {true, shares};
}

TEST(D3D11ModelShadowSlicesTest, FiveOwnersGetFourSlicesAndSharersTheirOwners)
{
    std::vector<ShadowCaster> models = {caster(), caster(), caster(), caster(), caster()};
    ShadowSliceIndices slices;
    EXPECT_EQ(assignShadowSlices(models, slices), 4);
    EXPECT_EQ(std::vector<int32_t>(slices.begin(), slices.begin() + 6), (std::vector<int32_t>{0, 1, 2, 3, -1, -1}));

    // A sharer of the second, one naming itself, one naming a model past the list, and one
    // without an asset.
    models = {caster(), caster(), caster(1), caster(3), caster(40), caster()};
    models[5].drawable = false;
    EXPECT_EQ(assignShadowSlices(models, slices), 4);
    EXPECT_EQ(std::vector<int32_t>(slices.begin(), slices.begin() + 6), (std::vector<int32_t>{0, 1, 1, 2, 3, -1}));

    // Sharing a model that got no slice gives none.
    models = {caster(), caster(), caster(), caster(), caster(), caster(4)};
    EXPECT_EQ(assignShadowSlices(models, slices), 4);
    EXPECT_EQ(slices[5], -1);

    // Only the first 127 models count.
    models.assign(130, caster());
    for (size_t i = 4; i < models.size(); ++i)
        models[i].sharesWith = 128;
    EXPECT_EQ(assignShadowSlices(models, slices), 4);
    EXPECT_EQ(slices[126], -1);
}

} // namespace
} // namespace qv
