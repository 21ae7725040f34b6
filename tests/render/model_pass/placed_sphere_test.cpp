// A placed model's sphere when its nodes stand in the world on their own: each part is
// carried by its node's transform back into the model's space before the boxes are joined.
#include "render/model_pass/placed_sphere.h"

#include "render/model_pass/model_frame_views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

TEST(PlacedSphereTest, APartOnAPosedNodeIsCarriedByThatNode)
{
    // Twice as large, ten units along x; its second node one model unit further along x.
    ModelAssetView asset;
    const std::vector<ModelPrimitiveView> parts = {{.node = 1, .box = {0, 0, 0, 1, 1, 1}}};
    asset.primitives = parts;
    PlacedModelView view;
    view.asset = &asset;
    view.position = {10, 0, 0};
    view.scale = 2.0f;
    const std::vector<NodeTransform> nodes = {placeTransform(view), {2, 0, 0, 12, 0, 2, 0, 0, 0, 0, 2, 0}};
    boundingSphere(view, nodes);
    EXPECT_NEAR(view.sphereCentre[0], 13.0, 1e-9);
    EXPECT_NEAR(view.sphereCentre[1], 1.0, 1e-9);
    EXPECT_NEAR(view.sphereCentre[2], 1.0, 1e-9);
    EXPECT_NEAR(view.sphereRadius, 2.0 * std::sqrt(0.75), 1e-9);

    // Without its nodes the part stands on the model's place.
    boundingSphere(view, {});
    EXPECT_NEAR(view.sphereCentre[0], 11.0, 1e-9);

    // No asset: nothing to fit around.
    view.asset = nullptr;
    boundingSphere(view, nodes);
    EXPECT_EQ(view.sphereRadius, 0.0);
}

} // namespace
} // namespace qv
