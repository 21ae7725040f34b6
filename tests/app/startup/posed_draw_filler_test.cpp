// A posed model's nodes as Direct3D 12's title objects hand them to the model pass: the
// filler's rows for each of the asset's nodes from the frame's eye, where a model no
// package posed is one node at its place.
#include "app/startup/posed_draw_filler.h"
#include "app/startup/square_asset.h"
#include "model/model_asset.h"
#include "render/d3d12/model/d3d12_object_models.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

TEST(PosedDrawFillerTest, TheTitlesObjectsTakeEachPosedNodesRowsFromTheEye)
{
    // The square's node, and a second one 2 units up it with the package's drive doubling
    // its second parameter; the model at (10, 0, 0) turned a quarter about y, two units a
    // metre.
    auto asset = std::make_shared<ModelAsset>();
    test::addSquarePiece(*asset);
    ModelAsset::NodeInfo& up = asset->nodes.emplace_back();
    up.name = "up";
    up.local = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
    asset->nodes[0].children = {1};
    up.parent = 0;
    PlacedModel posed;
    posed.asset = asset;
    posed.position[0] = 10;
    const float quarter[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    std::copy(std::begin(quarter), std::end(quarter), posed.rotation);
    posed.unitsPerMetre = 2;
    posed.nodeFactors = {1, 1, 1, 1, 1, 2, 1, 1};
    const PosedDrawFiller filler(std::move(posed));

    D3D12ObjectModels objects;
    objects.placed.resize(2);
    objects.placed[0].filler = &filler;
    objects.placed[1].position = {10, 0, 0};
    objects.placed[1].scale = 2;
    const std::vector<PlacedModelView>& views = objects.viewsFrom({4, 1, 0});
    ASSERT_EQ(views.size(), 2u);
    ASSERT_EQ(views[0].nodeRows.size(), 2u * 28u) << "a node's seven rows for each of the asset's nodes";
    const std::span<const float> second = views[0].nodeRows.subspan(28);
    // The node's place: the model's, 2 units up in the model times 2 units a metre, from the eye.
    EXPECT_FLOAT_EQ(second[3], 10 - 4);
    EXPECT_FLOAT_EQ(second[7], 4 - 1);
    EXPECT_FLOAT_EQ(second[11], 0);
    // The model's x turned onto the world's -z, scaled: its world matrix's first column.
    EXPECT_FLOAT_EQ(second[0], 0);
    EXPECT_FLOAT_EQ(second[8], -2);
    EXPECT_FLOAT_EQ(second[25], 2) << "the drive's parameter";
    EXPECT_FLOAT_EQ(views[0].nodeRows[25], 1);
    ASSERT_EQ(views[1].nodeRows.size(), 28u) << "no filler: one node at the model's place";
    // Nor does an asset without nodes hand any: it is one node at its place.
    PlacedModel bare;
    bare.asset = std::make_shared<ModelAsset>();
    const PosedDrawFiller noNodes(std::move(bare));
    objects.placed[1].filler = &noNodes;
    objects.changed();
    EXPECT_EQ(objects.viewsFrom({4, 1, 0})[1].nodeRows.size(), 28u);
    EXPECT_FLOAT_EQ(objects.viewsFrom({4, 1, 0})[1].nodeRows[0], 2);
    EXPECT_FLOAT_EQ(views[1].nodeRows[3], 10 - 4);
    EXPECT_FLOAT_EQ(views[1].nodeRows[0], 2);
}

} // namespace
} // namespace qv
