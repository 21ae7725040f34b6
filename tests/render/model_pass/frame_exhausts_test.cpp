// The frame's exhausts: each jet of a placed model carried into the world from its model,
// seen from the view's origin, with its cross directions square to it.
#include "render/model_pass/frame_exhausts.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

ExhaustModel turnedModel()
{
    // At (10, 0, 0), two world units a model unit, a quarter turn about z: its x along the
    // world's y, its y along the world's -x.
    ExhaustModel model;
    model.model = 0;
    model.position = {10, 0, 0};
    model.basis = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    model.scale = 2.0f;
    PlacedExhaust& jet = model.exhausts.emplace_back();
    jet.exit = {0, 0, -1};
    jet.axis = {0, 0, -2};
    jet.state.exitRadius = 0.25f;
    jet.state.throttle = 0.5f;
    return model;
}

TEST(FrameExhaustsTest, EachJetIsCarriedIntoTheWorldFromTheOrigin)
{
    std::vector<ExhaustModel> models = {turnedModel()};
    std::vector<ModelExhaustBlock> blocks;
    frameExhausts(models, 127, {10, 0, 4}, 300.0f, 3601.5, blocks);
    ASSERT_EQ(blocks.size(), 1u);
    const ModelExhaustBlock& b = blocks[0];
    // The exit two world units behind the model, four from the origin; the radius in world units.
    EXPECT_EQ(b.meExit, (Float4{0, 0, -6, 0.5f}));
    EXPECT_EQ((std::array<float, 3>{b.meAxis[0], b.meAxis[1], b.meAxis[2]}), (std::array<float, 3>{0, 0, -1}));
    // Across: the model's x (the world's y), then the axis times it (the model's -y, the
    // world's x).
    EXPECT_EQ((std::array<float, 3>{b.meU[0], b.meU[1], b.meU[2]}), (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ((std::array<float, 3>{b.meV[0], b.meV[1], b.meV[2]}), (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(b.meJet[3], 300.0f);
    EXPECT_FLOAT_EQ(b.meGas[3], 1.5f) << "the clock runs modulo an hour";

    // A jet along the model's x takes its cross direction from the model's y.
    models[0].exhausts[0].axis = {3, 0, 0};
    frameExhausts(models, 127, {10, 0, 4}, 300.0f, 0.0, blocks);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ((std::array<float, 3>{blocks[0].meAxis[0], blocks[0].meAxis[1], blocks[0].meAxis[2]}),
              (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ((std::array<float, 3>{blocks[0].meU[0], blocks[0].meU[1], blocks[0].meU[2]}),
              (std::array<float, 3>{-1, 0, 0}));
}

TEST(FrameExhaustsTest, JetsWithoutAnAxisAndModelsPastTheCountAreLeftOut)
{
    std::vector<ExhaustModel> models = {turnedModel(), turnedModel()};
    models[0].exhausts[0].axis = {0, 0, 0};
    models[1].model = 5;
    std::vector<ModelExhaustBlock> blocks(3);
    frameExhausts(models, 6, {}, 1.0f, 0.0, blocks);
    EXPECT_EQ(blocks.size(), 1u);
    frameExhausts(models, 5, {}, 1.0f, 0.0, blocks);
    EXPECT_TRUE(blocks.empty());
}

} // namespace
} // namespace qv
