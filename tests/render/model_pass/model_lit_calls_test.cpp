#include "render/model_pass/model_frame_views.h"
#include "render/model_pass/model_lit_calls.h"
#include "render/model_pass/model_pass_lighting.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(ModelLitCallsTest, LitCallsAreCountedByClassWithTheFirstModelsNames)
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
