// The frame's models as the backends take them: the stage's scenery placed where the frame
// found its place among the draws, each item whose model the catalogue lends.
#include "render/frame/frame_models_objects.h"

#include "render/capture/scene_capture.h"
#include "render/frame/frame_models.h"
#include "render/frame/scene_resolve.h"
#include "render/model_pass/model_frame_views.h"
#include "render/scene/code_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace qv {
namespace {

// The code-built registry, lending one model for the gate's and the flag's files.
class SceneryCatalogue final : public test::CodeCatalogue {
public:
    const ModelAssetView* lendScenery(const std::string& path, const ModelPackage*) override
    {
        return path == "stage/gate.glb" || path == "stage/flag.glb" ? &asset : nullptr;
    }
    ModelAssetView asset;
};

StageFrame::Scenery scenery(const char* name, const char* path, SceneryShown shown = SceneryShown::always,
                            const char* keeps = "")
{
    StageFrame::Scenery s;
    s.name = name;
    s.resolvedPath = path;
    s.shown = shown;
    s.keepsPlaceOf = keeps;
    return s;
}

TEST(FrameObjectModelsTest, TheStagesSceneryIsPlacedWhereTheFrameFoundItsPlace)
{
    SceneryCatalogue catalogue;
    SceneResolve scene;
    scene.captureDepth = 1;
    StageFrame::Scenery gate = scenery("gate", "stage/gate.glb");
    gate.at[0] = 4.0;
    const float quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(std::begin(quarter), std::end(quarter), gate.axes);
    gate.unitsPerMetre = 3.0f;
    // The flag keeps the place of a mast whose model did not read: it is drawn always.
    scene.stage.scenery = {gate, scenery("flag", "stage/flag.glb", SceneryShown::unlit, "mast"),
                           scenery("lit flag", "stage/flag.glb", SceneryShown::lit), scenery("mast", "stage/mast.glb")};
    auto capture = std::make_unique<SceneCapture>();
    SceneModels models;
    models.catalogue = &catalogue;

    scene.sceneryDraw = 6;
    resolveObjectModels(models, scene, *capture, nullptr);
    ASSERT_EQ(models.placed.size(), 3u);
    const PlacedModelView& first = models.placed[0].view;
    EXPECT_EQ(first.asset, &catalogue.asset);
    EXPECT_EQ(first.name, "scenery gate");
    EXPECT_EQ(first.position, (std::array<double, 3>{4, 0, 0}));
    EXPECT_EQ(first.basis, (std::array<float, 9>{0, 1, 0, -1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(first.scale, 3.0f);
    // Scenery stands still, whatever the rays make of it.
    EXPECT_FALSE(first.movingBody()) << int(first.bodyKind);
    EXPECT_EQ(models.placed[1].view.name, "scenery flag");
    EXPECT_EQ(models.placed[1].view.showKind, 0);
    EXPECT_EQ(models.placed[2].view.showKind, 1);

    // A frame that found no place for it draws none.
    scene.sceneryDraw = noDraw;
    resolveObjectModels(models, scene, *capture, nullptr);
    EXPECT_TRUE(models.placed.empty());
}

// Each placed model's self-shadow is fitted around its sphere: its parts' boxes joined in the
// model's space, carried by its place (turned, scaled, moved). A model whose asset has no
// parts reaches everywhere, not nowhere.
TEST(FrameObjectModelsTest, EachPlacedModelCarriesTheSphereOfItsPartsAtItsPlace)
{
    SceneryCatalogue catalogue;
    // Two parts: a box from the origin to (2, 1, 0) and one from (0, -1, 0) to (1, 0, 0); together
    // (0, -1, 0) to (2, 1, 0), its middle (1, 0, 0), half its diagonal the root of 2.
    const std::vector<ModelPrimitiveView> parts = {{.box = {0, 0, 0, 2, 1, 0}},
                                                   {.node = 0, .box = {0, -1, 0, 1, 0, 0}}};
    catalogue.asset.primitives = parts;
    const float quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const float same[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const struct {
        const char* what;
        std::array<double, 3> at;
        const float* axes;
        float scale;
        std::array<double, 3> centre;
        double radius;
    } cases[] = {
        {"in place", {0, 0, 0}, same, 1.0f, {1, 0, 0}, std::sqrt(2.0)},
        {"moved", {4, 5, -6}, same, 1.0f, {5, 5, -6}, std::sqrt(2.0)},
        {"turned a quarter and three times as large", {4, 0, 0}, quarter, 3.0f, {4, 3, 0}, 3 * std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        SceneResolve scene;
        scene.captureDepth = 1;
        scene.sceneryDraw = 2;
        StageFrame::Scenery gate = scenery("gate", "stage/gate.glb");
        std::copy(c.at.begin(), c.at.end(), gate.at);
        std::copy_n(c.axes, 9, gate.axes);
        gate.unitsPerMetre = c.scale;
        scene.stage.scenery = {gate};
        auto capture = std::make_unique<SceneCapture>();
        SceneModels models;
        models.catalogue = &catalogue;
        resolveObjectModels(models, scene, *capture, nullptr);
        ASSERT_EQ(models.placed.size(), 1u) << c.what;
        const PlacedModelView& view = models.placed[0].view;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(view.sphereCentre[k], c.centre[k], 1e-6) << c.what << ", axis " << k;
        EXPECT_NEAR(view.sphereRadius, c.radius, 1e-6) << c.what;
    }

    catalogue.asset.primitives = {};
    SceneResolve scene;
    scene.captureDepth = 1;
    scene.sceneryDraw = 2;
    scene.stage.scenery = {scenery("gate", "stage/gate.glb")};
    auto capture = std::make_unique<SceneCapture>();
    SceneModels models;
    models.catalogue = &catalogue;
    resolveObjectModels(models, scene, *capture, nullptr);
    ASSERT_EQ(models.placed.size(), 1u);
    EXPECT_GT(models.placed[0].view.sphereRadius, 1e29);
}

// The stage's lamp dials are the frame's light levels: the stage's lamps join the frame's
// dimmed by their dial and coded for the stage's lamp tables, and the scenery's materials
// that follow a dial are tinted; the view carries the item's colour scale, console look and
// the draw it takes its place at.
// The models are drawn through the frame's camera as its source describes it: without a
// positioned camera, none; with one, the world pass's, under its own pass's lens (the GTE's
// screen offset in whole pixels and their fraction).
TEST(FrameObjectModelsTest, TheModelsCameraIsTheWorldPasssPositionedCamera)
{
    SceneryCatalogue catalogue;
    SceneResolve scene;
    scene.captureDepth = 1;
    auto capture = std::make_unique<SceneCapture>();
    SceneModels models;
    models.catalogue = &catalogue;

    resolveObjectModels(models, scene, *capture, nullptr);
    EXPECT_FALSE(models.camera.positioned);
    EXPECT_STREQ(models.camera.source,
                 "no camera: neither the ground nor a positioned camera with its own pass's projection");

    PassCamera& camera = scene.passCameras.emplace_back();
    camera.valid = camera.hasPosition = true;
    camera.rotation[0] = camera.rotation[4] = camera.rotation[8] = 1;
    camera.position[1] = -110;
    camera.lensH = 256;
    camera.offsetX = 160 << 16 | 0x8000;
    camera.offsetY = 120 << 16;
    resolveObjectModels(models, scene, *capture, nullptr);
    EXPECT_TRUE(models.camera.positioned);
    EXPECT_STREQ(models.camera.source, "the world pass's");
    EXPECT_EQ(models.camera.lensH, 256.0f);
    EXPECT_EQ(models.camera.screenOffset[0], 160.5f);
    EXPECT_EQ(models.camera.screenOffset[1], 120.0f);
    EXPECT_EQ(models.camera.position[1], -110.0f);
    EXPECT_EQ(modelFrameRefusal(true, models.camera.positioned, models.camera.lensH, models.camera.source), "");
}

TEST(FrameObjectModelsTest, TheStagesLampDialsLightTheSceneryAndItsLamps)
{
    SceneryCatalogue catalogue;
    std::vector<ModelMaterialView> materials(2);
    materials[0].followsChannel = true;
    materials[0].channel = 2;
    materials[0].channelWeight = 0.5f;
    catalogue.asset.materials = materials;
    SceneResolve scene;
    scene.captureDepth = 1;
    StageFrame::Scenery gate = scenery("gate", "stage/gate.glb");
    gate.colourScale = 2.0f;
    gate.console = true;
    scene.stage.scenery = {gate};
    StageLight& light = scene.stage.lights.emplace_back();
    light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
    light.position[0] = 7.0;
    light.reach = 30.0f;
    light.dial = 2;
    light.share = 0.5f;
    light.fitting = 1;
    light.side = -1;
    light.table = 0;
    // A body's lamp: measured by its table, on no dial and in no fitting.
    StageLight& bodyLamp = scene.stage.lights.emplace_back();
    bodyLamp.colour[0] = 2.0f;
    bodyLamp.reach = 10.0f;
    bodyLamp.table = 1;
    scene.stage.lampTables.resize(2);
    scene.stage.lampBeam.assign(StageFrame::lampBeamRows * StageFrame::lampBeamColumns * StageFrame::lampKinds, 0.5f);
    float* dials = scene.stage.environment.lampDial;
    dials[0] = 0.5f;
    dials[2] = 0.25f;
    scene.sceneryDraw = 6;
    auto capture = std::make_unique<SceneCapture>();
    SceneModels models;
    models.catalogue = &catalogue;
    resolveObjectModels(models, scene, *capture, nullptr);

    ASSERT_EQ(models.placed.size(), 1u);
    const PlacedModelView& view = models.placed[0].view;
    EXPECT_EQ(view.colourScale, 2.0f);
    EXPECT_EQ(view.consoleLook, 1);
    EXPECT_EQ(view.drawSlot, 6u);
    // Half unchannelled at dial 0's 0.5, half on dial 2's 0.25: 0.375, a third of it dial 2's.
    ASSERT_EQ(view.materialTints.size(), 2u);
    EXPECT_FLOAT_EQ(view.materialTints[0][0], 0.375f);
    EXPECT_FLOAT_EQ(view.materialTints[0][3], (0.125f / 0.375f) / 0.5f);
    EXPECT_EQ(view.materialTints[1], (std::array<float, 4>{1, 1, 1, 1}));
    ASSERT_EQ(models.lamps.size(), 2u);
    EXPECT_FLOAT_EQ(models.lamps[0].colour[0], 0.375f);
    EXPECT_FLOAT_EQ(models.lamps[0].code, 1 + 2 + 4 + 0.125f / 0.375f)
        << "the beam's zone 1 (its fitting), leaning back, dial 2's share";
    EXPECT_FLOAT_EQ(models.lamps[1].colour[0], 1.0f) << "dial 0 at 0.5";
    EXPECT_EQ(models.lamps[1].code, 1.0f) << "no fitting: its own beam code";
    EXPECT_EQ(models.lampTables.size(), 2u);
    // The frame's lamps are the stage's lights, in place and reach, at those colours and codes.
    ASSERT_EQ(models.frameLamps.size(), 2u);
    EXPECT_EQ(models.frameLamps[0].position[0], 7.0);
    EXPECT_EQ(models.frameLamps[0].reach, 30.0f);
    EXPECT_FLOAT_EQ(models.frameLamps[0].colour[0], 0.375f);
    EXPECT_FLOAT_EQ(models.frameLamps[0].beamCode, models.lamps[0].code);
    EXPECT_EQ(models.frameLamps[0].table, 0);
    EXPECT_FLOAT_EQ(models.frameLamps[1].colour[0], 1.0f);
    EXPECT_EQ(models.frameLamps[1].beamCode, 1.0f);
    EXPECT_EQ(models.frameLamps[1].table, 1);

    // Without the stage's beam table a lamp keeps its own beam code.
    std::vector<float> beam = std::move(scene.stage.lampBeam);
    scene.stage.lampBeam.clear();
    resolveObjectModels(models, scene, *capture, nullptr);
    ASSERT_EQ(models.lamps.size(), 2u);
    EXPECT_EQ(models.lamps[0].code, 1.0f);
    scene.stage.lampBeam = std::move(beam);

    // Plain dials leave the lamp's colour and the materials as they are.
    std::fill(dials, dials + 4, 1.0f);
    resolveObjectModels(models, scene, *capture, nullptr);
    ASSERT_EQ(models.lamps.size(), 2u);
    EXPECT_EQ(models.lamps[0].colour[0], 1.0f);
    ASSERT_EQ(models.placed.size(), 1u);
    EXPECT_TRUE(models.placed[0].view.materialTints.empty());

    // Without its place among the draws the scenery brings nothing, and the frame's lamps
    // are the stage's lights as it gives them.
    scene.sceneryDraw = noDraw;
    dials[0] = 0.5f;
    resolveObjectModels(models, scene, *capture, nullptr);
    EXPECT_TRUE(models.lamps.empty());
    EXPECT_TRUE(models.lampTables.empty());
    ASSERT_EQ(models.frameLamps.size(), 2u);
    EXPECT_EQ(models.frameLamps[0].colour[0], 1.0f);
    EXPECT_EQ(models.frameLamps[0].beamCode, 1.0f);
}

} // namespace
} // namespace qv
