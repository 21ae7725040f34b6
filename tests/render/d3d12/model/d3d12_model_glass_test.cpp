#include "render/d3d12/model/d3d12_model_glass.h"

#include "d3d12_model_asset_fixture.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(D3D12ModelGlassTest, GlassIsListedFarthestFirstWithBackFacesBeforeFronts)
{
    OwnedModelAsset asset(1, 3);
    // Materials: 0 opaque, 1 glass, 2 double-sided glass.
    const std::vector<ModelMaterialView> materials = {{}, {false, true, false}, {false, true, true}};
    // Primitive: material, variant, node.
    const std::vector<ModelPrimitiveView> primitives = {
        {0, 3, 0, -1, false, 0, -1, 0}, // opaque: never listed
        {0, 3, 1, -1, false, 0, -1, 0}, // glass at node 0
        {0, 3, 2, -1, false, 0, -1, 1}, // double-sided glass at node 1, farther
        {0, 3, 1, -1, false, 0, 5, 0},  // another variant: not shown
        {0, 3, 1, -1, false, 0, 2, -1}, // no node
        {0, 3, 1, -1, false, 0, 2, 0},  // the model's second variant, equal in distance to primitive 1
    };
    asset.view.materials = materials;
    asset.view.primitives = primitives;
    const std::vector<std::array<double, 3>> centres = {{0, 0, 3}, {0, 0, 10}};
    PlacedModelView model{&asset.view};
    model.variants = {1, 2};
    model.nodeCentres = centres;
    PlacedModelView keptOut = model;
    keptOut.keepGlassOut = true;
    const std::vector<PlacedModelView> placed = {model, keptOut, model};
    std::array<bool, kModelSlots> drawn{};
    drawn[0] = drawn[1] = true; // model 2 is not drawn

    struct Case {
        const char* name;
        bool rayShadowsOff;
        std::vector<std::array<uint32_t, 3>> items; // model, primitive, back faces
    };
    const Case cases[] = {
        {"traced shadows on: the kept-out model's glass stays out",
         false,
         {{0, 2, 1}, {0, 2, 0}, {0, 1, 0}, {0, 5, 0}}},
        {"traced shadows off: both models",
         true,
         {{0, 2, 1}, {0, 2, 0}, {1, 2, 1}, {1, 2, 0}, {0, 1, 0}, {0, 5, 0}, {1, 1, 0}, {1, 5, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<std::array<uint32_t, 3>> got;
        for (const ModelGlassItem& item : buildGlassList(placed, drawn, {0, 0, 0}, c.rayShadowsOff))
            got.push_back({item.model, item.primitive, uint32_t(item.backFaces)});
        EXPECT_EQ(got, c.items) << c.name;
    }
}

} // namespace
} // namespace qv::test
