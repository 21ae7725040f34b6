// The frame's models as the backends take them: the stage's scenery placed where the frame
// found its place among the draws, each item whose model the catalogue lends.
#include "render/frame_models_objects.h"

#include "render/capture/scene_capture.h"
#include "render/code_catalogue.h"
#include "render/frame_models.h"
#include "render/model_pass/model_frame_views.h"
#include "render/scene_resolve.h"

#include <gtest/gtest.h>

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
    FrameObjectModels models;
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
    EXPECT_EQ(models.placed[1].view.name, "scenery flag");
    EXPECT_EQ(models.placed[1].view.showKind, 0);
    EXPECT_EQ(models.placed[2].view.showKind, 1);

    // A frame that found no place for it draws none.
    scene.sceneryDraw = noDraw;
    resolveObjectModels(models, scene, *capture, nullptr);
    EXPECT_TRUE(models.placed.empty());
}

} // namespace
} // namespace qv
