// The rectangle the placed models may cover, through a view of 100 × 100 pixels with the eye
// at the origin looking along z (x right, y down) and a focal length of 50 pixels.
#include "render/model_pass/models_screen_rect.h"

#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/placed_sphere.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

ModelsView hundredSquare()
{
    ModelsView view;
    view.rows = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    view.projection = {1, 1, 0, 0};
    view.width = view.height = 100;
    return view;
}

struct Placed {
    std::array<double, 3> position{};
    std::array<float, 6> box{-1, -1, -1, 1, 1, 1};
    std::array<float, 9> basis{1, 0, 0, 0, 1, 0, 0, 0, 1};
    uint32_t morphTargets = 0;
};

struct RectCase {
    const char* name;
    std::vector<Placed> models;
    std::array<int32_t, 4> rect;
};

TEST(ModelsScreenRectTest, TheModelsBoxesProjectedAndJoinedAPixelWider)
{
    const std::array<int32_t, 4> whole = {0, 0, 100, 100};
    // A box two units wide ten ahead spans 44.4..55.6 pixels each way.
    const std::vector<RectCase> cases = {
        {"a box ahead", {{{0, 0, 10}}}, {43, 43, 57, 57}},
        {"two boxes joined", {{{0, 0, 10}}, {{-3, -3, 10}}}, {26, 26, 57, 57}},
        // The model's x axis turned to the world's y (down the picture), its box along it.
        {"turned by its basis", {{{0, 0, 10}, {0, -1, -1, 2, 1, 1}, {0, 1, 0, -1, 0, 0, 0, 0, 1}}}, {43, 49, 57, 63}},
        {"out of view to the right", {{{20, 0, 10}}}, {}},
        {"cut by the view's edge", {{{9.5, 0, 10}}}, {87, 43, 100, 57}},
        {"reaching the eye's plane", {{{0, 0, 0.5}}}, whole},
        {"behind the eye", {{{0, 0, -10}}}, {}},
        // A ground under the eye reaching behind it: the whole width, from where its far edge
        // stands to the bottom.
        {"a ground reaching behind the eye", {{{0, 0, 0}, {-8, 1, -8, 8, 1, 8}}}, {0, 55, 100, 100}},
        {"a part that morphs", {{{20, 0, 10}, {-1, -1, -1, 1, 1, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2}}, whole},
        {"no model", {}, {}},
    };
    for (const RectCase& c : cases) {
        std::vector<std::vector<ModelPrimitiveView>> parts;
        std::vector<ModelAssetView> assets(c.models.size());
        std::vector<PlacedModelView> views(c.models.size());
        for (const Placed& model : c.models)
            parts.push_back({{.morphTargets = model.morphTargets, .box = model.box}});
        for (size_t i = 0; i < c.models.size(); ++i) {
            assets[i].primitives = parts[i];
            views[i].asset = &assets[i];
            views[i].position = c.models[i].position;
            views[i].basis = c.models[i].basis;
            boundingSphere(views[i], {});
        }
        EXPECT_EQ(modelsScreenRect(views, hundredSquare()), c.rect) << c.name;
    }
}

TEST(ModelsScreenRectTest, AModelWithoutItsAssetIsNotDrawnAndTakesNoRoom)
{
    ModelAssetView asset;
    const std::vector<ModelPrimitiveView> parts = {{.box = {-1, -1, -1, 1, 1, 1}}};
    asset.primitives = parts;
    std::vector<PlacedModelView> views(2);
    views[0].position = {0, 0, 0.5};
    views[1].asset = &asset;
    views[1].position = {0, 0, 10};
    boundingSphere(views[1], {});
    EXPECT_EQ(modelsScreenRect(views, hundredSquare()), (std::array<int32_t, 4>{43, 43, 57, 57}));
    // An asset without parts has no box to hold it.
    asset.primitives = {};
    boundingSphere(views[1], {});
    EXPECT_FALSE(views[1].boxed);
    EXPECT_EQ(modelsScreenRect(views, hundredSquare()), (std::array<int32_t, 4>{0, 0, 100, 100}));
}

} // namespace
} // namespace qv
