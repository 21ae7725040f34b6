#include "d3d12_model_asset_fixture.h"
#include "d3d12_renderer_rig.h"

#include "render/d3d12/d3d12_model_frame.h"
#include "render/d3d12/d3d12_model_pass.h"
#include "render/frame_models_objects.h"
#include "render/smoker_catalogue.h"
#include "render/stage/stage_frame.h"

namespace qv::test {
namespace {

using D3D12ModelStepsTest = D3D12RendererRig;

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

    RendererOptions options = impl.planes.options();
    options.depth = true;
    impl.planes.setOptions(options);
    impl.modelCamera.positioned = true;
    impl.modelCamera.lensH = 256;
    impl.modelCamera.position[2] = 7;
    reason.clear();
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    EXPECT_EQ(frame.picture, &impl.planes.vramMirror);
    EXPECT_EQ(frame.depth, &impl.planes.depthPlane);
    EXPECT_EQ(frame.timing, &impl.timing);
    EXPECT_EQ(frame.eye[2], 7.0);
    EXPECT_EQ(frame.lensH, 256.0f);

    // Ray Reconstruction asked, but DLSS is neither in force nor ready here.
    options.rayReconstruction = true;
    impl.planes.setOptions(options);
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    EXPECT_FALSE(frame.rayReconstruction);
}

TEST_F(D3D12ModelStepsTest, TheModelProgramsAreMadeOnceWithThePassAndItsQueue)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    EXPECT_EQ(impl.models, nullptr);
    testing::internal::CaptureStdout();
    impl.createModelPrograms();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(impl.models, nullptr);
    ASSERT_NE(impl.modelUploads, nullptr);
    EXPECT_TRUE(impl.models->programs().attempted());
    EXPECT_EQ(impl.models->programs().failure(), "");
    const D3D12ModelPass* pass = impl.models.get();
    impl.createModelPrograms();
    EXPECT_EQ(impl.models.get(), pass);
    EXPECT_NE(impl.models->programs().model("psModel"), nullptr);
}

// The placed models' jets become the frame's exhausts from the eye when a model frame is
// prepared; a frame whose models carry none has none.
TEST_F(D3D12ModelStepsTest, ThePlacedModelsJetsBecomeTheFramesExhausts)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    RendererOptions options = impl.planes.options();
    options.depth = true;
    impl.planes.setOptions(options);
    impl.modelCamera.positioned = true;
    impl.modelCamera.lensH = 120;
    impl.modelCamera.position[2] = 1;
    ExhaustModel& model = impl.frameEffects.exhaustModels.emplace_back();
    model.position = {0, 0, -1};
    model.scale = 2.0f;
    PlacedExhaust& jet = model.exhausts.emplace_back();
    jet.exit = {0, 0, -0.5f};
    jet.axis = {0, 0, -1};
    jet.state.exitRadius = 0.25f;
    impl.frameEffects.seconds = 3.0;
    D3D12ModelFrame frame;
    std::string reason;
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    ASSERT_EQ(frame.exhausts.size(), 1u);
    EXPECT_EQ(frame.exhausts[0].rows[0], (std::array<float, 4>{0, 0, -3, 0.5f}));
    EXPECT_EQ(frame.exhausts[0].rows[5][3], 120.0f * impl.frameMap.scaleX);
    EXPECT_EQ(frame.exhausts[0].rows[6][3], 3.0f);

    impl.frameEffects.exhaustModels.clear();
    impl.frameEffects.exhausts.clear();
    ASSERT_TRUE(impl.prepareModelFrame(frame, reason)) << reason;
    EXPECT_TRUE(frame.exhausts.empty());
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
        impl.planes.setOptions(options);
        return impl;
    }

private:
    std::unique_ptr<D3D12Renderer> renderer_;
};

// The red channel's sum over a square of the console's picture.
uint64_t redAround(D3D12Renderer::Impl& impl, uint32_t x, uint32_t y, uint32_t side)
{
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    EXPECT_TRUE(impl.gpu.readPlaneRect(impl.planes.vramMirror, x, y, side, side, bytes, pitch));
    uint64_t sum = 0;
    for (uint32_t j = 0; j < side && !bytes.empty(); ++j)
        for (uint32_t i = 0; i < side; ++i)
            sum += bytes[size_t(j) * pitch + i * 4 + 2];
    return sum;
}

TEST_F(D3D12ModelTrailsTest, TheScenesFlameIsDrawnOnceAFrameIntoThePictureThroughTheExecutor)
{
    D3D12Renderer::Impl& impl = startWithDepth();
    aimModelCamera(impl.modelCamera);
    testing::internal::CaptureStdout();
    impl.drawModelTrails();
    EXPECT_EQ(impl.models, nullptr) << "no effects: no trails step";
    EXPECT_FALSE(impl.modelTrailsDrawn);

    const uint64_t before = redAround(impl, 150, 110, 20);
    // A flame ten units ahead, burning upwards.
    impl.frameEffects.flames.push_back({{{0, 0, 10, 1}, {0, -1, 0, 3}, {1, 0.5f, 0.2f, 4}}});
    impl.drawModelTrails();
    ASSERT_NE(impl.models, nullptr);
    EXPECT_TRUE(impl.modelTrailsDrawn);
    EXPECT_EQ(impl.models->state().smoke, "");
    EXPECT_EQ(impl.models->effectCounts().flames, 1u);
    EXPECT_EQ(impl.models->state().refusedDraws, 0u) << impl.models->state().lastRefusal;
    // The environment's cube draws are not run by the executor here; its lines are dropped.
    impl.gpu.submit(false);
    impl.gpu.finish();
    testing::internal::GetCapturedStdout();
    EXPECT_GT(redAround(impl, 150, 110, 20), before + 1000) << "the flame's light is added where it projects";
    EXPECT_EQ(redAround(impl, 600, 400, 20), 0u) << "and nowhere far from it";

    impl.frameEffects.flames.push_back(impl.frameEffects.flames[0]);
    impl.drawModelTrails();
    EXPECT_EQ(impl.models->effectCounts().flames, 1u) << "once a frame";
}

// The sum of every colour channel over a square of the console's picture.
uint64_t lightAround(D3D12Renderer::Impl& impl, uint32_t x, uint32_t y, uint32_t side)
{
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    EXPECT_TRUE(impl.gpu.readPlaneRect(impl.planes.vramMirror, x, y, side, side, bytes, pitch));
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
    RendererOptions options;
    options.depth = true;
    options.objectsMode = LayerMode::modern;
    auto renderer = make({}, {}, options);
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    impl.planes.setOptions(options);
    SmokerCatalogue catalogue;
    impl.resolve.objectModels = std::make_unique<FrameObjectModels>();
    impl.resolve.objectModels->catalogue = &catalogue;
    SmokingBodyFrame smoking;
    testing::internal::CaptureStdout();
    impl.buildFrame(smoking.input);
    ASSERT_EQ(impl.frameEffects.puffs.size(), 1u);
    EXPECT_EQ(impl.frameEffects.puffs[0].rows[0], (std::array<float, 4>{0, 0, -4, 0.9111f}));
    EXPECT_EQ(impl.frameEffects.origin, (std::array<double, 3>{0, 0, 2}));
    EXPECT_TRUE(impl.frameEffects.ribbons.empty());
    ASSERT_EQ(impl.frameEffects.exhaustModels.size(), 1u) << "the body's jet";
    EXPECT_EQ(impl.frameEffects.exhaustModels[0].position, (std::array<double, 3>{0, 0, -2}));

    // Seen from the frame's camera: its place and its turn down -z.
    impl.modelCamera.positioned = true;
    impl.modelCamera.lensH = 120;
    impl.modelCamera.screenOffset[0] = 160;
    impl.modelCamera.screenOffset[1] = 120;
    impl.modelCamera.groundScale = 1;
    std::copy(std::begin(turnedCamera), std::end(turnedCamera), impl.modelCamera.rotation);
    impl.modelCamera.position[2] = 2;
    if (!impl.gpu.listOpen())
        impl.gpu.openCommandList();
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    impl.pictureTargets.clearTarget(impl.planes.vramMirror, grey);
    impl.gpu.submit(false);
    impl.gpu.finish();
    const uint64_t middle = lightAround(impl, 150, 110, 20), far = lightAround(impl, 8, 8, 16);
    impl.drawModelTrails();
    ASSERT_NE(impl.models, nullptr);
    EXPECT_EQ(impl.models->state().smoke, "");
    EXPECT_EQ(impl.models->state().refusedDraws, 0u) << impl.models->state().lastRefusal;
    impl.gpu.submit(false);
    impl.gpu.finish();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(lightAround(impl, 150, 110, 20), middle) << "the smoke covers the picture where the body stands";
    EXPECT_EQ(lightAround(impl, 8, 8, 16), far) << "and nothing far from it";

    // A frame without the world block leaves the step nothing.
    smoking.capture->frames[1].hasWorld = false;
    impl.buildFrame(smoking.input);
    EXPECT_TRUE(impl.frameEffects.puffs.empty());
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
    impl.buildFrame(input);
    ASSERT_EQ(impl.frameEffects.streaks.size(), 1u);
    const Streak& taken = impl.frameEffects.streaks[0];
    EXPECT_EQ(taken.corners[3][2], 10.0);
    EXPECT_EQ(taken.colours[0][0], 0.75f);
    EXPECT_EQ(taken.blend, 2u) << "a lamp's streak adds its light";
    EXPECT_EQ(taken.law[0], 1.0f);

    aimModelCamera(impl.modelCamera);
    if (!impl.gpu.listOpen())
        impl.gpu.openCommandList();
    const float black[4] = {0, 0, 0, 1};
    impl.pictureTargets.clearTarget(impl.planes.vramMirror, black);
    impl.gpu.submit(false);
    impl.gpu.finish();
    impl.drawModelTrails();
    ASSERT_NE(impl.models, nullptr);
    EXPECT_EQ(impl.models->state().smoke, "");
    EXPECT_EQ(impl.models->effectCounts().streaks, 1u);
    EXPECT_EQ(impl.models->state().refusedDraws, 0u) << impl.models->state().lastRefusal;
    impl.gpu.submit(false);
    impl.gpu.finish();
    testing::internal::GetCapturedStdout();
    EXPECT_GT(redAround(impl, 150, 110, 20), 20u * 20u * 150u) << "the streak's light where it projects";
    EXPECT_EQ(redAround(impl, 600, 400, 20), 0u) << "and nowhere far from it";

    // A frame whose stage holds no streaks leaves the step none.
    stage.streakQuads.clear();
    impl.buildFrame(input);
    EXPECT_TRUE(impl.frameEffects.streaks.empty());
}

} // namespace
} // namespace qv::test
