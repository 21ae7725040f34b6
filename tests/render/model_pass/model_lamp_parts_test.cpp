#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/model_lamp_parts.h"
#include "render/model_pass/model_pass_lighting.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// Materials: 0 a plain lamp, 1 a lamp with a beam, 2 not a lamp.
struct LampAsset {
    LampAsset()
    {
        materials.resize(3);
        materials[0].lamp = true;
        materials[1].lamp = materials[1].beam = true;
        auto lampAt = [&](int32_t material, int32_t level, float z) {
            ModelPrimitiveView& p = primitives.emplace_back();
            p.material = material;
            p.level = level;
            p.hasAnchor = true;
            p.anchor = {0, 0, z};
        };
        lampAt(0, -1, 1); // 0
        lampAt(1, 0, 3);  // 1: a beam
        lampAt(0, 2, 5);  // 2: a level neither drawn nor faded
        lampAt(2, -1, 9); // 3: not a lamp
        lampAt(0, 1, -1); // 4: the fade level
        lampAt(0, -1, 7); // 5: no anchor
        primitives[5].hasAnchor = false;
        view.name = "lamps";
        view.primitives = primitives;
        view.materials = materials;
    }
    std::vector<ModelPrimitiveView> primitives;
    std::vector<ModelMaterialView> materials;
    ModelAssetView view;
};

TEST(ModelLampPartsTest, LampsAreListedFarthestFirstWithTheirBeamsBefore)
{
    LampAsset asset;
    std::vector<PlacedModelView> models(4);
    for (PlacedModelView& model : models) {
        model.asset = &asset.view;
        model.fadeLevel = 1;
    }
    // Model 0 at z 0; model 1 at z 100, its axes turned so its anchors run back toward the
    // camera, twice its size; model 2 not drawn; model 3 hidden.
    models[1].position = {0, 0, 100};
    models[1].basis = {1, 0, 0, 0, 1, 0, 0, 0, -1};
    models[1].scale = 2.0f;
    const std::vector<uint8_t> flags = {lampModelDrawn, lampModelDrawn, 0, lampModelDrawn | lampModelHidden};
    const std::array<double, 3> camera{0, 0, -10};
    const std::array<double, 3> at = lightAnchorPosition(models[1], asset.primitives[1], camera);
    EXPECT_EQ(at, (std::array<double, 3>{0, 0, 104}));

    std::vector<LampPart> parts{{9, 9, true}};
    collectLampParts(models, models.size(), flags, camera, parts, false);
    struct Want {
        uint32_t model, item;
        bool beam;
    };
    // Distances from the camera: model 1's items 4, 0, 1 at 112, 108, 104; model 0's 1, 0, 4
    // at 13, 11, 9.
    const std::vector<Want> want = {{1, 4, false}, {1, 0, false}, {1, 1, true},  {1, 1, false},
                                    {0, 1, true},  {0, 1, false}, {0, 0, false}, {0, 4, false}};
    ASSERT_EQ(parts.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(parts[i].model, want[i].model);
        EXPECT_EQ(parts[i].item, want[i].item);
        EXPECT_EQ(parts[i].beam, want[i].beam);
    }

    collectLampParts(models, models.size(), flags, camera, parts, true);
    EXPECT_EQ(parts.size(), 12u) << "the hidden model's lamps too";
    collectLampParts(models, 1, flags, camera, parts, true);
    EXPECT_EQ(parts.size(), 4u) << "only the first model";

    // Two models at one place keep their order.
    models[1] = models[0];
    collectLampParts(models, 2, flags, camera, parts, false);
    ASSERT_EQ(parts.size(), 8u);
    EXPECT_EQ(parts[0].model, 0u);
    EXPECT_EQ(parts[2].model, 1u);
}

TEST(ModelLampPartsTest, LitCallsAreCountedByClassWithTheFirstModelsNames)
{
    std::vector<ModelMaterialView> materials(4);
    materials[1].skipLit = true;
    materials[2].skipConsoleLit = true;
    materials[3].litClass = 1;
    std::vector<ModelPrimitiveView> primitives(5);
    const int32_t uses[5] = {0, 1, 2, 3, -1};
    for (size_t i = 0; i < 5; ++i)
        primitives[i].material = uses[i];
    ModelAssetView asset;
    asset.name = "asset";
    asset.primitives = primitives;
    asset.materials = materials;
    const ModelConsoleLight console;

    struct Case {
        const char* what;
        bool consoleLit, pinned, unlit, atmosphere, consoleSkips;
        uint8_t viewMode;
        std::string name;
        std::array<uint32_t, 2> calls;
        std::array<std::string, 2> firstModel;
    };
    for (const Case& c : std::vector<Case>{
             {"plain", false, false, false, false, true, 0, "car", {3, 1}, {"car", "car"}},
             {"console lit", true, false, false, false, true, 0, "car", {2, 1}, {"car", "car"}},
             {"console lit in an atmosphere that allows it",
              true,
              false,
              false,
              true,
              false,
              0,
              "",
              {3, 1},
              {"asset", "asset"}},
             {"console lit in an atmosphere", true, false, false, true, true, 0, "", {2, 1}, {"asset", "asset"}},
             {"pinned", false, true, false, false, true, 0, "car", {3, 0}, {"car", ""}},
             {"unlit", false, false, true, false, true, 0, "car", {0, 0}, {"", ""}},
             {"a debug view", false, false, false, false, true, 3, "car", {0, 0}, {"", ""}},
         }) {
        SCOPED_TRACE(c.what);
        std::vector<PlacedModelView> models(2);
        models[0].asset = nullptr;
        models[1].asset = &asset;
        models[1].console = c.consoleLit ? &console : nullptr;
        models[1].pinned = c.pinned;
        models[1].unlit = c.unlit;
        models[1].name = c.name;
        LightingChoice choice;
        choice.atmosphere = c.atmosphere;
        ModelLighting settings;
        settings.viewMode = c.viewMode;
        settings.consoleLightSkipsWithAtmosphere = c.consoleSkips;
        const LitCallCounts counts = litCallCounts(models, 127, choice, settings);
        EXPECT_EQ(counts.calls, c.calls);
        EXPECT_EQ(counts.firstModel, c.firstModel);
        EXPECT_EQ(counts.debugView, c.viewMode != 0);
    }
    std::vector<PlacedModelView> many(3);
    for (PlacedModelView& model : many)
        model.asset = &asset;
    EXPECT_EQ(litCallCounts(many, 2, LightingChoice{}, ModelLighting{}).calls, (std::array<uint32_t, 2>{6, 2}));
}

} // namespace
} // namespace qv
