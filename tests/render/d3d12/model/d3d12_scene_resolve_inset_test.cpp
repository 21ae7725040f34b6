#include "render/d3d12/model/d3d12_scene_resolve_inset.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/frame/scene_resolve.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Model lists handed out as a model package would, counting the asks.
class ScriptedLists : public InsetModelLists {
public:
    bool insetList(const StageInset& inset, std::vector<PlacedModelView>& list,
                   std::vector<uint8_t>& shownBytes) const override
    {
        asked.push_back(inset.name);
        if (!gives)
            return false;
        list = models;
        shownBytes = shown;
        return true;
    }

    bool gives = true;
    std::vector<PlacedModelView> models;
    std::vector<uint8_t> shown;
    mutable std::vector<std::string> asked;
};

StageInset mirrorInset()
{
    StageInset inset;
    inset.name = "mirror";
    inset.camera.hasRotation = true;
    for (int i = 0; i < 9; ++i)
        inset.camera.rotation[i] = float(i + 1) / 10.0f;
    inset.lens = 180.0f;
    inset.centreX = 40.5f;
    inset.centreY = 12.25f;
    inset.area[0] = 120;
    inset.area[1] = 16;
    inset.area[2] = 80;
    inset.area[3] = 24;
    inset.mirror = true;
    inset.insetIndex = 3;
    return inset;
}

// Three placed models: drawn in both looks, only in the first, only in the second.
std::vector<PlacedModelView> threeLooks(const ModelAssetView& asset)
{
    std::vector<PlacedModelView> models(3);
    for (uint8_t i = 0; i < 3; ++i) {
        models[i].asset = &asset;
        models[i].showKind = i;
    }
    return models;
}

TEST(SceneResolveInsetTest, TheFrameTakesTheInsetsCameraRectangleAndMirrorWithItsRaysOff)
{
    SceneResolve scene;
    scene.stage.insets = {StageInset{}, mirrorInset()};
    scene.atmosphere.metering.exposure = 0.75f;
    D3D12ModelFrame frame;
    frame.rays.shadows = frame.rays.occlusion = frame.rays.reflections = frame.rays.gi = true;
    frame.rays.pathTracing = true;
    frame.motionVectors = true;
    frame.viewport = {0, 0, 1280, 960};
    std::vector<PlacedModelView> list;
    std::vector<uint8_t> shown;
    std::string reason;
    ASSERT_TRUE(prepareInset(scene, 1, {100, 20, 300, 80}, frame, list, shown, reason)) << reason;

    EXPECT_EQ(frame.inset, &scene.stage.insets[1]);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(frame.cameraRotation[i], float(i + 1) / 10.0f) << i;
    EXPECT_FLOAT_EQ(frame.lensH, 180.0f);
    EXPECT_EQ(frame.insetNumber, 3);
    EXPECT_FLOAT_EQ(frame.screenOffset[0], 160.5f); // the area's corner plus the centre
    EXPECT_FLOAT_EQ(frame.screenOffset[1], 28.25f);
    EXPECT_EQ(frame.scissor, (std::array<int32_t, 4>{100, 20, 300, 80}));
    EXPECT_EQ(frame.viewport, (std::array<float, 4>{0, 0, 1280, 960})); // the picture's still
    EXPECT_TRUE(frame.insetMirror);
    EXPECT_FLOAT_EQ(frame.exposure, 0.75f);
    EXPECT_FALSE(frame.rays.occlusion);
    EXPECT_FALSE(frame.rays.reflections);
    EXPECT_FALSE(frame.rays.pathTracing);
    EXPECT_FALSE(frame.motionVectors);
    EXPECT_TRUE(frame.rays.shadows); // the sun's shadows and the bounced light stay asked
    EXPECT_TRUE(frame.rays.gi);
}

TEST(SceneResolveInsetTest, AnIndexPastTheInsetsOrTheFramesOwnListIsRefusedLeavingTheFrameAlone)
{
    SceneResolve scene;
    scene.stage.insets = {mirrorInset()};
    const ModelAssetView asset;
    std::vector<PlacedModelView> own = threeLooks(asset);
    D3D12ModelFrame frame;
    frame.placedModels = &own;
    frame.lensH = 256.0f;
    std::vector<PlacedModelView> list;
    std::vector<uint8_t> shown;
    std::string reason;
    EXPECT_FALSE(prepareInset(scene, 1, {}, frame, list, shown, reason));
    EXPECT_EQ(reason, "no inset 1 in this frame, which has 1");
    SceneResolve empty;
    EXPECT_FALSE(prepareInset(empty, 0, {}, frame, list, shown, reason));
    EXPECT_EQ(reason, "no inset 0 in this frame, which has 0");
    EXPECT_FALSE(prepareInset(scene, 0, {}, frame, own, shown, reason));
    EXPECT_EQ(reason, "the inset's list is the frame's own list, which it would empty");
    EXPECT_EQ(frame.placedModels, &own);
    EXPECT_EQ(own.size(), 3u);
    EXPECT_FLOAT_EQ(frame.lensH, 256.0f);
    EXPECT_EQ(frame.inset, nullptr);
}

TEST(SceneResolveInsetTest, WithoutAListOfItsOwnTheInsetShowsTheFramesModelsOfItsLook)
{
    const ModelAssetView asset;
    std::vector<PlacedModelView> own = threeLooks(asset);
    struct Case {
        std::array<bool, 2> worldFlags;
        const ModelAssetView* expected[3];
    };
    // Lit by the stage's sky and sun the first look's models show, else the second's.
    const Case cases[] = {{{true, true}, {&asset, &asset, nullptr}},
                          {{true, false}, {&asset, nullptr, &asset}},
                          {{false, false}, {&asset, nullptr, &asset}}};
    for (const Case& c : cases) {
        SceneResolve scene;
        scene.stage.insets = {mirrorInset()};
        ScriptedLists lists;
        lists.gives = false;
        scene.insetLists = &lists;
        D3D12ModelFrame frame;
        frame.worldFlags = c.worldFlags;
        frame.placedModels = &own;
        std::vector<PlacedModelView> list;
        std::vector<uint8_t> shown;
        std::string reason;
        ASSERT_TRUE(prepareInset(scene, 0, {}, frame, list, shown, reason)) << reason;
        EXPECT_EQ(lists.asked, std::vector<std::string>{"mirror"});
        ASSERT_EQ(frame.placedModels, &list); // a copy: the frame's own list is kept whole
        ASSERT_EQ(list.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(list[i].asset, c.expected[i]) << c.worldFlags[0] << c.worldFlags[1] << i;
        EXPECT_TRUE(frame.shown.empty());
        for (const PlacedModelView& model : own)
            EXPECT_EQ(model.asset, &asset);
    }

    // Nothing of the other look: the frame's own list itself; no list at all: an empty one.
    SceneResolve scene;
    scene.stage.insets = {mirrorInset()};
    std::vector<PlacedModelView> both(2);
    both[0].asset = both[1].asset = &asset;
    D3D12ModelFrame frame;
    frame.placedModels = &both;
    std::vector<PlacedModelView> list;
    std::vector<uint8_t> shown;
    std::string reason;
    ASSERT_TRUE(prepareInset(scene, 0, {}, frame, list, shown, reason)) << reason;
    EXPECT_EQ(frame.placedModels, &both);
    D3D12ModelFrame bare;
    ASSERT_TRUE(prepareInset(scene, 0, {}, bare, list, shown, reason)) << reason;
    ASSERT_EQ(bare.placedModels, &list);
    EXPECT_TRUE(list.empty());
}

TEST(SceneResolveInsetTest, TheInsetsOwnListAndShownBytesReplaceTheFramesAndAreFilteredInPlace)
{
    const ModelAssetView asset;
    const ModelAssetView other;
    std::vector<PlacedModelView> own(1);
    own[0].asset = &other;
    SceneResolve scene;
    scene.stage.insets = {mirrorInset()};
    ScriptedLists lists;
    lists.models = threeLooks(asset);
    lists.shown = {1, 0, 1};
    scene.insetLists = &lists;
    D3D12ModelFrame frame;
    frame.worldFlags = {true, true};
    frame.placedModels = &own;
    std::vector<PlacedModelView> list(5); // stale entries go
    std::vector<uint8_t> shown{9, 9};
    std::string reason;
    ASSERT_TRUE(prepareInset(scene, 0, {}, frame, list, shown, reason)) << reason;
    ASSERT_EQ(frame.placedModels, &list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].asset, &asset);
    EXPECT_EQ(list[1].asset, &asset);
    EXPECT_EQ(list[2].asset, nullptr); // the second look's alternate
    EXPECT_EQ(frame.shown, (std::vector<uint8_t>{1, 0, 1}));

    // A list of its own with no shown bytes leaves the frame's choice as it was.
    lists.shown.clear();
    D3D12ModelFrame second;
    second.shown = {1};
    ASSERT_TRUE(prepareInset(scene, 0, {}, second, list, shown, reason)) << reason;
    EXPECT_EQ(second.shown, std::vector<uint8_t>{1});
    EXPECT_EQ(lists.asked.size(), 2u);
}

} // namespace
} // namespace qv
