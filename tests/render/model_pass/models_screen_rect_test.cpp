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

// The placed views of the models, each with its one part's box, over the assets and parts held.
struct PlacedViews {
    explicit PlacedViews(const std::vector<Placed>& models) : assets(models.size()), views(models.size())
    {
        for (const Placed& model : models)
            parts.push_back({{.morphTargets = model.morphTargets, .box = model.box}});
        for (size_t i = 0; i < models.size(); ++i) {
            assets[i].primitives = parts[i];
            views[i].asset = &assets[i];
            views[i].position = models[i].position;
            views[i].basis = models[i].basis;
            boundingSphere(views[i], {});
        }
    }
    std::vector<std::vector<ModelPrimitiveView>> parts;
    std::vector<ModelAssetView> assets;
    std::vector<PlacedModelView> views;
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
    for (const RectCase& c : cases)
        EXPECT_EQ(boundingRect(modelsScreenRects(PlacedViews(c.models).views, hundredSquare())), c.rect) << c.name;
}

// Each model keeps its own rectangle, but where one rectangle over two would hold no more
// pixels than the two apart: the occlusion then draws the models' pixels and not the room
// between them.
TEST(ModelsScreenRectTest, EachModelKeepsItsOwnRectangleUnlessOneOverTwoHoldsNoMorePixels)
{
    struct Case {
        const char* name;
        std::vector<Placed> models;
        std::vector<std::array<int32_t, 4>> rects;
    };
    const std::array<int32_t, 4> whole = {0, 0, 100, 100};
    const std::vector<Case> cases = {
        {"two boxes apart", {{{-3, -3, 10}}, {{3, 3, 10}}}, {{26, 26, 42, 42}, {58, 58, 74, 74}}},
        // Side by side in one row, one rectangle would also hold the room between them.
        {"two boxes in a row, apart", {{{-3, 0, 10}}, {{3, 0, 10}}}, {{26, 43, 42, 57}, {58, 43, 74, 57}}},
        // Overlapping by most of their pixels: one rectangle holds fewer than the two.
        {"two boxes overlapping", {{{0, 0, 10}}, {{0.5, 0.5, 10}}}, {{43, 43, 60, 60}}},
        // Two overlapping a little: apart, the pixels they share are drawn twice, fewer than
        // one rectangle would add.
        {"two boxes overlapping a little", {{{0, 0, 10}}, {{1.5, 1.5, 10}}}, {{43, 43, 57, 57}, {51, 51, 65, 65}}},
        {"one out of view", {{{-3, -3, 10}}, {{20, 0, 10}}}, {{26, 26, 42, 42}}},
        {"one behind the eye", {{{3, 3, 10}}, {{0, 0, -10}}}, {{58, 58, 74, 74}}},
        {"one that morphs",
         {{{3, 3, 10}}, {{20, 0, 10}, {-1, -1, -1, 1, 1, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2}},
         {whole}},
        {"no model", {}, {}},
    };
    for (const Case& c : cases) {
        const PlacedViews placed(c.models);
        EXPECT_EQ(modelsScreenRects(placed.views, hundredSquare()), c.rects) << c.name;
        // The one rectangle holds them all.
        std::array<int32_t, 4> all{};
        for (size_t i = 0; i < c.rects.size(); ++i)
            all = i == 0 ? c.rects[0] : joinedRect(all, c.rects[i]);
        EXPECT_EQ(boundingRect(modelsScreenRects(placed.views, hundredSquare())), all) << c.name;
    }
    EXPECT_EQ(rectPixels({26, 26, 42, 42}), 256);
    EXPECT_EQ(rectPixels({40, 26, 26, 40}), 0);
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
    EXPECT_EQ(boundingRect(modelsScreenRects(views, hundredSquare())), (std::array<int32_t, 4>{43, 43, 57, 57}));
    // An asset whose every part its material cuts wholly away covers no pixel; one part of
    // it drawn, it takes its box.
    ModelMaterialView cut;
    cut.masked = true;
    cut.factors[3] = 0.0f;
    const std::vector<ModelMaterialView> materials = {cut, ModelMaterialView{}};
    asset.materials = materials;
    std::vector<ModelPrimitiveView> cutParts = {{.material = 0, .box = {-1, -1, -1, 1, 1, 1}},
                                                {.material = 0, .box = {-1, -1, -1, 1, 1, 1}}};
    asset.primitives = cutParts;
    EXPECT_EQ(modelsScreenRects(views, hundredSquare()), (std::vector<std::array<int32_t, 4>>{}));
    cutParts[1].material = 1;
    EXPECT_EQ(boundingRect(modelsScreenRects(views, hundredSquare())), (std::array<int32_t, 4>{43, 43, 57, 57}));
    asset.primitives = parts;
    // An asset without parts has no box to hold it.
    asset.primitives = {};
    boundingSphere(views[1], {});
    EXPECT_FALSE(views[1].boxed);
    EXPECT_EQ(boundingRect(modelsScreenRects(views, hundredSquare())), (std::array<int32_t, 4>{0, 0, 100, 100}));
}

} // namespace
} // namespace qv
