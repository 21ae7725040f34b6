// The frame's placed models carry the pose they were drawn at the frame drawn before, by
// their identity: the stage's scenery, placed as the frame places it, through three frames.
#include "render/frame/frame_model_poses.h"

#include "render/capture/scene_capture.h"
#include "render/frame/frame_models.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/scene_resolve.h"
#include "render/scene/code_catalogue.h"
#include "render/scene/object_list.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv {
namespace {

class FlagCatalogue final : public test::CodeCatalogue {
public:
    const ModelAssetView* lendScenery(const std::string&, const ModelPackage*) override { return &asset; }
    ModelAssetView asset;
};

StageFrame::Scenery flag(const char* name, double x)
{
    StageFrame::Scenery s;
    s.name = name;
    s.resolvedPath = "stage/flag.glb";
    s.at[0] = x;
    const float quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(std::begin(quarter), std::end(quarter), s.axes);
    return s;
}

TEST(FrameModelPosesTest, PlacedModelsCarryThePoseOfTheFrameDrawnBefore)
{
    FlagCatalogue catalogue;
    SceneResolve scene;
    scene.captureDepth = 1;
    scene.sceneryDraw = 2;
    scene.stage.scenery = {flag("flag", 4.0), flag("flag", 9.0), flag("gate", -3.0)};
    auto capture = std::make_unique<SceneCapture>();
    SceneModels models;
    models.catalogue = &catalogue;
    ObjectList list;
    const double eye[3] = {0, -10, 0};

    resolveObjectModels(models, scene, *capture, nullptr);
    ASSERT_EQ(models.placed.size(), 3u);
    // Two placements of one item are two identities, each the host's own.
    EXPECT_NE(models.placed[0].identity, models.placed[1].identity);
    for (const FramePlacedModel& placed : models.placed)
        EXPECT_EQ(placed.identity >> 56, 4u);

    carryModelPoses(list, models.placed, 1, eye);
    EXPECT_EQ(list.counts().newModels, 3u);
    for (const FramePlacedModel& placed : models.placed)
        EXPECT_FALSE(placed.view.previous.valid);
    // The pose keeps the orientation row by row: the basis's columns become its rows.
    ASSERT_EQ(list.framePoses().size(), 3u);
    const ObjectList::Pose& first = list.framePoses()[0];
    EXPECT_EQ(first.position[0], 4.0);
    EXPECT_EQ(first.orientation[1], -1.0f);
    EXPECT_EQ(first.orientation[3], 1.0f);
    list.commit();

    // The next frame, placed afresh, finds every pose.
    resolveObjectModels(models, scene, *capture, nullptr);
    carryModelPoses(list, models.placed, 2, eye);
    EXPECT_EQ(list.counts().carriedThisFrame, 3u);
    for (const FramePlacedModel& placed : models.placed)
        EXPECT_TRUE(placed.view.previous.valid);
    list.commit();

    // A frame built and never drawn does not take the place of the one drawn; a model the
    // frame drops has no history when it comes back after a drawn frame without it.
    scene.stage.scenery.pop_back();
    resolveObjectModels(models, scene, *capture, nullptr);
    carryModelPoses(list, models.placed, 3, eye);
    resolveObjectModels(models, scene, *capture, nullptr);
    carryModelPoses(list, models.placed, 4, eye);
    EXPECT_EQ(list.counts().builtNeverDrawn, 1u);
    EXPECT_EQ(list.counts().carriedThisFrame, 2u);
    list.commit();
    EXPECT_EQ(list.counts().letGo, 1u);
    scene.stage.scenery.push_back(flag("gate", -3.0));
    resolveObjectModels(models, scene, *capture, nullptr);
    carryModelPoses(list, models.placed, 5, eye);
    EXPECT_TRUE(models.placed[0].view.previous.valid);
    EXPECT_FALSE(models.placed[2].view.previous.valid);
}

// A frame the title drew nothing in places no model and carries no pose, so the backend
// draws it without handing the list a frame: the flag placed before it keeps its pose for
// the frame after.
TEST(FrameModelPosesTest, AFrameTheTitleDrewNothingInKeepsThePosesOfTheFrameBefore)
{
    FlagCatalogue catalogue;
    SceneResolve scene;
    scene.stage.scenery = {flag("flag", 4.0)};
    scene.objectModels = std::make_unique<SceneModels>();
    SceneModels& models = *scene.objectModels;
    models.catalogue = &catalogue;
    ObjectList& list = scene.stageTake.objects;
    auto capture = std::make_unique<SceneCapture>();
    const double eye[3] = {0, -10, 0};

    scene.captureDepth = 1;
    scene.sceneryDraw = 2;
    resolveObjectModels(models, scene, *capture, nullptr);
    carryModelPoses(list, models.placed, 1, eye);
    ASSERT_EQ(models.placed.size(), 1u);
    list.commit();

    // No link of the capture names a kept frame: the title drew nothing this frame.
    resolveFrameModels(scene, *capture, nullptr);
    EXPECT_EQ(scene.captureDepth, 4u);
    EXPECT_TRUE(models.placed.empty());
    EXPECT_FALSE(list.built()) << "a frame without models is no frame of poses";
    EXPECT_EQ(list.keptCount(), 1u);

    // The flag moved and grew meanwhile: it moves from where it was drawn, as it stood then.
    scene.stage.scenery[0].at[0] = 6.0;
    scene.stage.scenery[0].unitsPerMetre = 2.0f;
    scene.captureDepth = 1;
    scene.sceneryDraw = 2;
    resolveObjectModels(models, scene, *capture, nullptr);
    carryModelPoses(list, models.placed, 3, eye);
    ASSERT_EQ(models.placed.size(), 1u);
    const PlacedModelView& view = models.placed[0].view;
    ASSERT_TRUE(view.previous.valid);
    EXPECT_EQ(view.position[0], 6.0);
    EXPECT_EQ(view.previous.position[0], 4.0);
    EXPECT_EQ(view.previous.rotation, view.basis) << "its axes as they were, column after column";
    EXPECT_EQ(view.scale, 2.0f);
    EXPECT_EQ(view.previous.scale, 1.0f);
    EXPECT_EQ(list.counts().letGo, 0u);
    EXPECT_EQ(list.counts().carriedThisFrame, 1u);
}

} // namespace
} // namespace qv
