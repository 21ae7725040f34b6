#include "render/d3d12/d3d12_renderer_rig.h"
#include "render/d3d12/model/d3d12_model_asset_fixture.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/frame/frame_models_objects.h"
#include "render/model_pass/model_pass_lighting.h"
#include "render/scene/smoker_catalogue.h"
#include "world/host/effect_stage.h"
#include "world/stage/stage_frame.h"

#include <algorithm>
#include <cstring>

namespace qv::test {
namespace {

class D3D12ModelStepsTest : public D3D12RendererRig {
protected:
    // The renderer started, drawing the scene's depth, with a positioned camera of lens 120.
    D3D12Renderer::Impl& startWithCamera(D3D12Renderer& renderer)
    {
        start(renderer);
        D3D12Renderer::Impl& impl = renderer.impl();
        RendererOptions options = D3D12HubProbe::planes(impl).options();
        options.depth = true;
        D3D12HubProbe::planes(impl).setOptions(options);
        D3D12HubProbe::modelCamera(impl).positioned = true;
        D3D12HubProbe::modelCamera(impl).lensH = 120;
        return impl;
    }
};

TEST_F(D3D12ModelStepsTest, TheFrameIsRefusedWithoutDepthAndDrawsIntoTheScenesPlanesWithIt)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12ModelFrame frame;
    std::string reason;
    EXPECT_FALSE(impl.prepareModelFrame(frame, reason));
    EXPECT_EQ(reason, "not drawn: modern.depth is off: a model is drawn into the scene's depth (no camera: neither "
                      "the ground nor a positioned camera with its own pass's projection)");

    RendererOptions options = D3D12HubProbe::planes(impl).options();
    options.depth = true;
    D3D12HubProbe::planes(impl).setOptions(options);
    D3D12HubProbe::modelCamera(impl).positioned = true;
    D3D12HubProbe::modelCamera(impl).lensH = 256;
    D3D12HubProbe::modelCamera(impl).position[2] = 7;
    reason.clear();
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    EXPECT_EQ(frame.picture, &D3D12HubProbe::planes(impl).vramMirror);
    EXPECT_EQ(frame.depth, &D3D12HubProbe::planes(impl).depthPlane);
    EXPECT_EQ(frame.timing, &D3D12HubProbe::timing(impl));
    EXPECT_EQ(frame.eye[2], 7.0);
    EXPECT_EQ(frame.lensH, 256.0f);

    // Ray Reconstruction asked, but DLSS is neither in force nor ready here.
    options.rayReconstruction = true;
    D3D12HubProbe::planes(impl).setOptions(options);
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    EXPECT_FALSE(frame.rayReconstruction);
}

TEST_F(D3D12ModelStepsTest, TheModelProgramsAreMadeOnceWithThePass)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(D3D12HubProbe::models(impl), nullptr);
    testing::internal::CaptureStdout();
    impl.createModelPrograms();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(D3D12HubProbe::models(impl), nullptr);
    EXPECT_TRUE(D3D12HubProbe::models(impl)->programs().attempted());
    EXPECT_EQ(D3D12HubProbe::models(impl)->programs().failure(), "");
    const D3D12ModelPass* pass = D3D12HubProbe::models(impl).get();
    impl.createModelPrograms();
    EXPECT_EQ(D3D12HubProbe::models(impl).get(), pass);
    EXPECT_NE(D3D12HubProbe::models(impl)->programs().model("psModel"), nullptr);
}

// The placed models' jets become the frame's exhausts from the eye when a model frame is
// prepared, its look asking for them and for their haze while modern.exhaust_haze is above 0;
// a frame whose models carry none has none and asks for none.
TEST_F(D3D12ModelStepsTest, ThePlacedModelsJetsBecomeTheFramesExhausts)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = startWithCamera(*renderer);
    RendererOptions options = D3D12HubProbe::planes(impl).options();
    D3D12HubProbe::modelCamera(impl).position[2] = 1;
    ExhaustModel& model = D3D12HubProbe::frameEffects(impl).exhaustModels.emplace_back();
    model.position = {0, 0, -1};
    model.scale = 2.0f;
    PlacedExhaust& jet = model.exhausts.emplace_back();
    jet.exit = {0, 0, -0.5f};
    jet.axis = {0, 0, -1};
    jet.state.exitRadius = 0.25f;
    D3D12HubProbe::frameEffects(impl).seconds = 3.0;
    D3D12ModelFrame frame;
    std::string reason;
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    ASSERT_EQ(frame.exhausts.size(), 1u);
    EXPECT_EQ(frame.exhausts[0].rows[0], (std::array<float, 4>{0, 0, -3, 0.5f}));
    EXPECT_EQ(frame.exhausts[0].rows[5][3], 120.0f * D3D12HubProbe::frameMap(impl).scaleX);
    EXPECT_EQ(frame.exhausts[0].rows[6][3], 3.0f);
    ASSERT_NE(frame.look, nullptr);
    EXPECT_TRUE(frame.look->floorE && frame.look->floorF) << "the exhausts and their haze at modern.exhaust_haze 8";

    options.exhaustHaze = 0.0f;
    D3D12HubProbe::planes(impl).setOptions(options);
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    EXPECT_TRUE(frame.look->floorE);
    EXPECT_FALSE(frame.look->floorF) << "no haze at modern.exhaust_haze 0";

    D3D12HubProbe::frameEffects(impl).exhaustModels.clear();
    D3D12HubProbe::frameEffects(impl).exhausts.clear();
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    EXPECT_TRUE(frame.exhausts.empty());
    EXPECT_FALSE(frame.look->floorE);
}

// The frame's water reaches the model frame when one of its placed models has a part whose
// material meets it, at the camera's metres a unit; otherwise its vectors stay zero.
TEST_F(D3D12ModelStepsTest, ThePlacedModelsThatMeetTheWaterTakeTheFramesWater)
{
    auto renderer = make();
    D3D12Renderer::Impl& impl = startWithCamera(*renderer);
    RendererOptions options = D3D12HubProbe::planes(impl).options();
    options.waterMode = WaterMode::modern;
    D3D12HubProbe::planes(impl).setOptions(options);
    D3D12HubProbe::modelCamera(impl).groundScale = 0.5f;
    ModelPrimitiveView primitive;
    primitive.material = 0;
    ModelMaterialPart part;
    ModelAssetView asset;
    asset.primitives = std::span(&primitive, 1);
    asset.materialParts = std::span(&part, 1);
    D3D12HubProbe::objectModels(impl).placed.resize(1);
    D3D12HubProbe::objectModels(impl).placed[0].asset = &asset;
    for (const bool water : {true, false}) {
        part.facts.water = water;
        D3D12HubProbe::objectModels(impl).changed();
        D3D12ModelFrame frame;
        std::string reason;
        ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
        EXPECT_EQ(frame.water[0][0], water ? 1.0f : 0.0f);
        EXPECT_EQ(frame.water[0][2], water ? 0.5f : 0.0f) << "the waves at the camera's metres a unit";
        EXPECT_EQ(frame.water[4][3], water ? 20.0f : 0.0f);
    }
    D3D12HubProbe::objectModels(impl).clear();
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

class D3D12ModelTrailsTest : public D3D12RendererRig {
protected:
    // A started renderer drawing the scene's depth.
    D3D12Renderer::Impl& startWithDepth()
    {
        RendererOptions options;
        options.depth = true;
        renderer_ = make({}, {}, options);
        start(*renderer_);
        D3D12Renderer::Impl& impl = renderer_->impl();
        D3D12HubProbe::planes(impl).setOptions(options);
        return impl;
    }

    // A started renderer drawing the scene's depth and the title's objects as their models,
    // named by the catalogue given.
    D3D12Renderer::Impl& startWithObjects(ModelCatalogue& catalogue)
    {
        RendererOptions options;
        options.depth = true;
        options.objectsMode = LayerMode::modern;
        renderer_ = make({}, {}, options);
        start(*renderer_);
        D3D12Renderer::Impl& impl = renderer_->impl();
        D3D12HubProbe::planes(impl).setOptions(options);
        D3D12HubProbe::resolve(impl).objectModels = std::make_unique<SceneModels>();
        D3D12HubProbe::resolve(impl).objectModels->catalogue = &catalogue;
        return impl;
    }
    D3D12Renderer& renderer() { return *renderer_; }

    // The models seen from the smoking body's frame's camera: its place and its turn down -z.
    static void seeFromTheSmokingFrame(CameraSource& camera)
    {
        aimModelCamera(camera);
        camera.lensH = 120;
        std::copy(std::begin(turnedCamera), std::end(turnedCamera), camera.rotation);
        camera.position[2] = 2;
    }

    // The trails step drawn with no refusal and its work run; its drawing said nothing of
    // itself.
    static void drawTrailsAndRun(D3D12Renderer::Impl& impl)
    {
        impl.drawModelTrails();
        ASSERT_NE(D3D12HubProbe::models(impl), nullptr);
        EXPECT_EQ(D3D12HubProbe::models(impl)->state().smoke, "");
        EXPECT_EQ(D3D12HubProbe::models(impl)->state().refusedDraws, 0u)
            << D3D12HubProbe::models(impl)->state().lastRefusal;
        D3D12HubProbe::gpu(impl).submit(false);
        D3D12HubProbe::gpu(impl).finish();
    }

    // The console's picture cleared to a colour, its work run.
    static void clearPicture(D3D12Renderer::Impl& impl, const float (&colour)[4])
    {
        if (!D3D12HubProbe::gpu(impl).listOpen())
            D3D12HubProbe::gpu(impl).openCommandList();
        D3D12HubProbe::pictureTargets(impl).clearTarget(D3D12HubProbe::planes(impl).vramMirror, colour);
        D3D12HubProbe::gpu(impl).submit(false);
        D3D12HubProbe::gpu(impl).finish();
    }

    // The trails step over a black picture seen from the aimed camera, its work run.
    static void drawTrailsOverBlack(D3D12Renderer::Impl& impl)
    {
        aimModelCamera(D3D12HubProbe::modelCamera(impl));
        clearPicture(impl, {0, 0, 0, 1});
        impl.drawModelTrails();
        D3D12HubProbe::gpu(impl).submit(false);
        D3D12HubProbe::gpu(impl).finish();
    }

private:
    std::unique_ptr<D3D12Renderer> renderer_;
};

// One channel's sum over a square of the console's picture (0 blue, 1 green, 2 red).
uint64_t channelAround(D3D12Renderer::Impl& impl, uint32_t x, uint32_t y, uint32_t side, uint32_t channel)
{
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    EXPECT_TRUE(
        D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, x, y, side, side, bytes, pitch));
    uint64_t sum = 0;
    for (uint32_t j = 0; j < side && !bytes.empty(); ++j)
        for (uint32_t i = 0; i < side; ++i)
            sum += bytes[size_t(j) * pitch + i * 4 + channel];
    return sum;
}

// The red channel's sum over a square of the console's picture.
uint64_t redAround(D3D12Renderer::Impl& impl, uint32_t x, uint32_t y, uint32_t side)
{
    return channelAround(impl, x, y, side, 2);
}

TEST_F(D3D12ModelTrailsTest, TheScenesFlameIsDrawnOnceAFrameIntoThePictureThroughTheExecutor)
{
    D3D12Renderer::Impl& impl = startWithDepth();
    aimModelCamera(D3D12HubProbe::modelCamera(impl));
    testing::internal::CaptureStdout();
    impl.drawModelTrails();
    EXPECT_EQ(D3D12HubProbe::models(impl), nullptr) << "no effects: no trails step";
    EXPECT_FALSE(D3D12HubProbe::modelTrailsDrawn(impl));

    const uint64_t before = redAround(impl, 150, 110, 20);
    // A flame ten units ahead, burning upwards.
    EffectFlame& flame = D3D12HubProbe::frameEffects(impl).flames.emplace_back();
    flame.position[2] = 10;
    flame.radius = 1;
    flame.length = 3;
    flame.colour[0] = 1, flame.colour[1] = 0.5f, flame.colour[2] = 0.2f;
    flame.intensity = 4;
    impl.drawModelTrails();
    ASSERT_NE(D3D12HubProbe::models(impl), nullptr);
    EXPECT_TRUE(D3D12HubProbe::modelTrailsDrawn(impl));
    EXPECT_EQ(D3D12HubProbe::models(impl)->state().smoke, "");
    EXPECT_EQ(D3D12HubProbe::models(impl)->effectCounts().flames, 1u);
    EXPECT_EQ(D3D12HubProbe::models(impl)->state().refusedDraws, 0u)
        << D3D12HubProbe::models(impl)->state().lastRefusal;
    // The environment's cube draws are not run by the executor here; its lines are dropped.
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    testing::internal::GetCapturedStdout();
    EXPECT_GT(redAround(impl, 150, 110, 20), before + 1000) << "the flame's light is added where it projects";
    EXPECT_EQ(redAround(impl, 600, 400, 20), 0u) << "and nowhere far from it";

    D3D12HubProbe::frameEffects(impl).flames.push_back(D3D12HubProbe::frameEffects(impl).flames[0]);
    impl.drawModelTrails();
    EXPECT_EQ(D3D12HubProbe::models(impl)->effectCounts().flames, 1u) << "once a frame";
}

// The sum of every colour channel over a square of the console's picture.
uint64_t lightAround(D3D12Renderer::Impl& impl, uint32_t x, uint32_t y, uint32_t side)
{
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    EXPECT_TRUE(
        D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, x, y, side, side, bytes, pitch));
    uint64_t sum = 0;
    for (uint32_t j = 0; j < side && !bytes.empty(); ++j)
        for (uint32_t i = 0; i < side * 4; ++i)
            if (i % 4 != 3)
                sum += bytes[size_t(j) * pitch + i];
    return sum;
}

// A body of the title's world block smokes: the frame's build hands its trail's record to
// the trails step, which draws it where the body stands through the executor.
TEST_F(D3D12ModelTrailsTest, TheWorldBlocksSmokingBodyIsHandedToTheTrailsStepAndDrawn)
{
    SmokerCatalogue catalogue;
    D3D12Renderer::Impl& impl = startWithObjects(catalogue);
    SmokingBodyFrame smoking;
    testing::internal::CaptureStdout();
    impl.buildTakenFrame(smoking.input);
    ASSERT_EQ(D3D12HubProbe::frameEffects(impl).puffs.size(), 1u);
    EXPECT_EQ(D3D12HubProbe::frameEffects(impl).puffs[0].rows[0], (std::array<float, 4>{0, 0, -4, 0.9111f}));
    EXPECT_EQ(D3D12HubProbe::frameEffects(impl).origin, (std::array<double, 3>{0, 0, 2}));
    EXPECT_TRUE(D3D12HubProbe::frameEffects(impl).ribbons.empty());
    ASSERT_EQ(D3D12HubProbe::frameEffects(impl).exhaustModels.size(), 1u) << "the body's jet";
    EXPECT_EQ(D3D12HubProbe::frameEffects(impl).exhaustModels[0].position, (std::array<double, 3>{0, 0, -2}));

    seeFromTheSmokingFrame(D3D12HubProbe::modelCamera(impl));
    clearPicture(impl, {0.5f, 0.5f, 0.5f, 1});
    const uint64_t middle = lightAround(impl, 150, 110, 20), far = lightAround(impl, 8, 8, 16);
    ASSERT_NO_FATAL_FAILURE(drawTrailsAndRun(impl));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(lightAround(impl, 150, 110, 20), middle) << "the smoke covers the picture where the body stands";
    EXPECT_EQ(lightAround(impl, 8, 8, 16), far) << "and nothing far from it";

    // The smoke layer reads back at its own size, four floats a texel, covered where the
    // body stands and clear far from it.
    std::vector<uint32_t> words;
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(renderer().readLayer("Smoke", words, width, height)) << "names are compared exactly";
    EXPECT_FALSE(renderer().readLayer(nullptr, words, width, height));
    ASSERT_TRUE(renderer().readLayer("smoke", words, width, height));
    ASSERT_NE(D3D12HubProbe::models(impl)->smokeLayer(), nullptr);
    EXPECT_EQ(width, D3D12HubProbe::models(impl)->smokeLayer()->width);
    EXPECT_EQ(height, D3D12HubProbe::models(impl)->smokeLayer()->height);
    ASSERT_EQ(words.size(), size_t(width) * height * 4);
    const auto alphaAt = [&](uint32_t x, uint32_t y) {
        float alpha = 0;
        std::memcpy(&alpha, &words[(size_t(y) * width + x) * 4 + 3], sizeof alpha);
        return alpha;
    };
    float most = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            most = std::max(most, alphaAt(x, y));
    EXPECT_GT(most, 0.0f);
    EXPECT_LE(most, 1.0f);
    EXPECT_EQ(alphaAt(2, 2), 0.0f);

    // A frame without the world block leaves the step nothing.
    smoking.capture->frames[1].hasWorld = false;
    impl.buildTakenFrame(smoking.input);
    EXPECT_TRUE(D3D12HubProbe::frameEffects(impl).puffs.empty());
}

// A trail of several puffs: each is a box of its own, so each covers the picture where it
// stands, the nearest and the farthest alike, and the gap between them stays clear.
TEST_F(D3D12ModelTrailsTest, EveryPuffOfATrailCoversThePictureWhereItStands)
{
    SmokerCatalogue catalogue;
    catalogue.puffOffsets = {{-1.5, 0, 0}, {1.5, 0, 0.5}, {0, 0, -1}};
    D3D12Renderer::Impl& impl = startWithObjects(catalogue);
    SmokingBodyFrame smoking;
    testing::internal::CaptureStdout();
    impl.buildTakenFrame(smoking.input);
    ASSERT_EQ(D3D12HubProbe::frameEffects(impl).puffs.size(), 3u);
    seeFromTheSmokingFrame(D3D12HubProbe::modelCamera(impl));
    clearPicture(impl, {0.5f, 0.5f, 0.5f, 1});
    // Left of the body, right of it nearer the eye, at it farther, and between them.
    const std::array<std::array<uint32_t, 2>, 4> squares{{{110, 115}, {200, 115}, {155, 115}, {130, 60}}};
    std::array<uint64_t, 4> before{};
    for (size_t i = 0; i < squares.size(); ++i)
        before[i] = lightAround(impl, squares[i][0], squares[i][1], 10);
    ASSERT_NO_FATAL_FAILURE(drawTrailsAndRun(impl));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(D3D12HubProbe::models(impl)->effectCounts().puffs, 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_LT(lightAround(impl, squares[i][0], squares[i][1], 10), before[i] * 3 / 4)
            << "puff " << i << ": its smoke, lit by no lamp, darkens the grey where it stands";
    EXPECT_EQ(lightAround(impl, squares[3][0], squares[3][1], 10), before[3]) << "nothing between the puffs";
}

// Two smoking motors side by side each burn a flame of their own: each flame's box adds its
// light where its body stands, and the picture between them keeps its black.
TEST_F(D3D12ModelTrailsTest, EachOfTwoMotorsFlamesIsAddedWhereItsBodyStands)
{
    SmokerCatalogue catalogue;
    catalogue.flameLength = 1.0f;
    catalogue.flameRadius = 0.5f;
    catalogue.flameColour = {1.0f, 0.25f, 0.0f};
    D3D12Renderer::Impl& impl = startWithObjects(catalogue);
    SmokingBodyFrame smoking;
    auto& bodies = smoking.capture->frames[1].world.bodies;
    bodies.push_back(bodies[0]);
    bodies[0].position[0] = -1.5;
    bodies[1].position[0] = 1.5;
    bodies[1].number = 1;
    testing::internal::CaptureStdout();
    impl.buildTakenFrame(smoking.input);
    ASSERT_EQ(D3D12HubProbe::frameEffects(impl).flames.size(), 2u);
    seeFromTheSmokingFrame(D3D12HubProbe::modelCamera(impl));
    clearPicture(impl, {0, 0, 0, 1});
    ASSERT_NO_FATAL_FAILURE(drawTrailsAndRun(impl));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(D3D12HubProbe::models(impl)->effectCounts().flames, 2u);
    EXPECT_GT(redAround(impl, 110, 115, 10), 100u * 40) << "the left body's flame";
    EXPECT_GT(redAround(impl, 200, 115, 10), 100u * 40) << "the right body's flame";
    EXPECT_EQ(redAround(impl, 155, 60, 10), 0u) << "nothing between and above them";
}

// A smoking motor of the title's world block burns its package's flame: the frame's build
// hands it to the trails step, which adds its light along the motor's direction from the
// body's place through the executor. The motor burns two units along the model's x; the body
// stands turned a quarter turn about the world's z, so the flame rises along the world's -y:
// up the picture.
TEST_F(D3D12ModelTrailsTest, TheWorldBlocksSmokingMotorsFlameIsHandedToTheTrailsStepAndDrawn)
{
    SmokerCatalogue catalogue;
    catalogue.direction = {1, 0, 0};
    catalogue.flameLength = 2.0f;
    catalogue.flameRadius = 0.25f;
    catalogue.flameColour = {1.0f, 0.5f, 0.0f};
    D3D12Renderer::Impl& impl = startWithObjects(catalogue);
    SmokingBodyFrame smoking;
    const float quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    std::copy(std::begin(quarter), std::end(quarter), smoking.capture->frames[1].world.bodies[0].rotation);
    testing::internal::CaptureStdout();
    impl.buildTakenFrame(smoking.input);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(D3D12HubProbe::frameEffects(impl).flames.size(), 1u);
    const EffectFlame& flame = D3D12HubProbe::frameEffects(impl).flames[0];
    EXPECT_EQ(std::vector<double>(flame.position, flame.position + 3), (std::vector<double>{0, 0, -2}));
    EXPECT_EQ(std::vector<float>(flame.axis, flame.axis + 3), (std::vector<float>{0, -1, 0}));
    EXPECT_FLOAT_EQ(flame.length, 2.0f);
    EXPECT_FLOAT_EQ(flame.radius, 0.25f);
    EXPECT_EQ(std::vector<float>(flame.colour, flame.colour + 3), (std::vector<float>{1.0f, 0.5f, 0.0f}));

    seeFromTheSmokingFrame(D3D12HubProbe::modelCamera(impl));
    clearPicture(impl, {0.25f, 0.5f, 0.75f, 1});
    // Inside the flame, above the puff at its base; below the puff, and far beside it.
    const uint64_t inside = redAround(impl, 155, 79, 10), below = redAround(impl, 155, 151, 10),
                   beside = redAround(impl, 255, 115, 10);
    testing::internal::CaptureStdout();
    ASSERT_NO_FATAL_FAILURE(drawTrailsAndRun(impl));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(D3D12HubProbe::models(impl)->effectCounts().flames, 1u);
    EXPECT_GT(redAround(impl, 155, 79, 10), inside + 100 * 40) << "the flame's red added up the picture";
    EXPECT_EQ(redAround(impl, 155, 151, 10), below) << "none below its base";
    EXPECT_EQ(redAround(impl, 255, 115, 10), beside) << "nor beside it";
}

// The stage that drives a frame carries the lamp streaks its bodies left in the camera's
// view: the build hands them to the trails step, which adds their light where they stand.
TEST_F(D3D12ModelTrailsTest, TheStagesLampStreaksAreHandedToTheTrailsStepAndDrawn)
{
    D3D12Renderer::Impl& impl = startWithDepth();
    StageFrame stage;
    stage.source = StageSource::stageFolder;
    StreakWorldQuad& quad = stage.streakQuads.emplace_back();
    const double corners[4][3] = {{-1, -1, 10}, {1, -1, 10}, {-1, 1, 10}, {1, 1, 10}};
    for (size_t c = 0; c < 4; ++c)
        for (size_t k = 0; k < 3; ++k) {
            quad.corners[c][k] = corners[c][k];
            quad.colours[c][k] = k == 0 ? 0.75f : 0.0f;
        }
    quad.size = 1.0f;
    FrameInput input;
    input.frame = 1;
    input.stage = &stage;
    testing::internal::CaptureStdout();
    impl.buildTakenFrame(input);
    ASSERT_EQ(D3D12HubProbe::frameEffects(impl).streaks.size(), 1u);
    const Streak& taken = D3D12HubProbe::frameEffects(impl).streaks[0];
    EXPECT_EQ(taken.corners[3][2], 10.0);
    EXPECT_EQ(taken.colours[0][0], 0.75f);
    EXPECT_EQ(taken.blend, 2u) << "a lamp's streak adds its light";
    EXPECT_EQ(taken.law[0], 1.0f);

    drawTrailsOverBlack(impl);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(D3D12HubProbe::models(impl), nullptr);
    EXPECT_EQ(D3D12HubProbe::models(impl)->state().smoke, "");
    EXPECT_EQ(D3D12HubProbe::models(impl)->effectCounts().streaks, 1u);
    EXPECT_EQ(D3D12HubProbe::models(impl)->state().refusedDraws, 0u)
        << D3D12HubProbe::models(impl)->state().lastRefusal;
    EXPECT_GT(redAround(impl, 150, 110, 20), 20u * 20u * 150u) << "the streak's light where it projects";
    EXPECT_EQ(redAround(impl, 600, 400, 20), 0u) << "and nowhere far from it";

    // A frame whose stage holds no streaks leaves the step none.
    stage.streakQuads.clear();
    impl.buildTakenFrame(input);
    EXPECT_TRUE(D3D12HubProbe::frameEffects(impl).streaks.empty());
}

// An effect primitive of the title's world at z 10, its corners from x0 to x1 and y -1 to 1.
EffectDraw effectQuad(double x0, double x1, std::array<float, 3> colour, uint8_t blend = 0)
{
    return test::effectQuad(x0, x1, -1, 1, 10, colour, blend);
}

// The stage that drives a frame carries the title's effect primitives of the camera's view
// and the atlas of their texels: the build hands them to the trails step as streaks, which
// draws each where it stands, a textured one from the atlas, an untextured one in its colour.
TEST_F(D3D12ModelTrailsTest, TheStagesEffectPrimitivesAreDrawnFromTheirAtlas)
{
    D3D12Renderer::Impl& impl = startWithDepth();
    StageFrame stage;
    stage.source = StageSource::stageFolder;
    // A white opaque quad in the middle whose texels are the green atlas's, and an untextured
    // red one adding its light on the left.
    test::texelsFromTheWholeAtlas(stage.effectDraws.emplace_back(effectQuad(-1, 1, {1, 1, 1})));
    stage.effectDraws.push_back(effectQuad(-6, -4, {0.75f, 0, 0}, 2));
    stage.effectDraws.emplace_back(effectQuad(4, 6, {1, 1, 1})).valid = false;
    stage.effectAtlas = test::greenEffectAtlas(7);
    FrameInput input;
    input.frame = 1;
    input.stage = &stage;
    testing::internal::CaptureStdout();
    impl.buildTakenFrame(input);
    ASSERT_EQ(D3D12HubProbe::frameEffects(impl).streaks.size(), 2u) << "the invalid one is left out";
    const Streak& first = D3D12HubProbe::frameEffects(impl).streaks[0];
    EXPECT_TRUE(first.flagR);
    EXPECT_EQ(first.blend, 0u);
    EXPECT_EQ(first.uv[3], (std::array<float, 2>{1, 1})) << "its texels' places over the atlas's side";
    EXPECT_FALSE(D3D12HubProbe::frameEffects(impl).streaks[1].flagR);
    EXPECT_EQ(D3D12HubProbe::frameEffects(impl).streaks[1].blend, 2u);
    EXPECT_EQ(D3D12HubProbe::frameEffects(impl).atlasWidth, 2u);
    EXPECT_EQ(D3D12HubProbe::frameEffects(impl).atlasSerial, 7u);

    drawTrailsOverBlack(impl);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(D3D12HubProbe::models(impl), nullptr);
    EXPECT_EQ(D3D12HubProbe::models(impl)->effectCounts().streaks, 2u);
    EXPECT_EQ(D3D12HubProbe::models(impl)->state().refusedDraws, 0u)
        << D3D12HubProbe::models(impl)->state().lastRefusal;
    EXPECT_GT(channelAround(impl, 150, 110, 20, 1), 20u * 20u * 250u) << "the atlas's green in the middle";
    EXPECT_EQ(channelAround(impl, 150, 110, 20, 2), 0u);
    EXPECT_GT(channelAround(impl, 50, 110, 20, 2), 20u * 20u * 150u) << "the second quad's red on the left";
    EXPECT_EQ(channelAround(impl, 50, 110, 20, 1), 0u);
    EXPECT_EQ(channelAround(impl, 250, 110, 20, 1), 0u) << "and nothing of the invalid one";
}

} // namespace
} // namespace qv::test
