#include "render/d3d12/d3d12_renderer_rig.h"
#include "render/d3d12/model/d3d12_model_asset_fixture.h"

#include "render/d3d12/device/d3d12_resource_state.h"
#include "render/d3d12/device/d3d12_target_makers.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/image/half_float.h"
#include "world/stage/stage_frame.h"

#include <cmath>
#include <cstring>

namespace qv::test {
namespace {

// A camera turned about the vertical axis by the angle, at the position: rows are the
// camera's axes in the world.
void placeCamera(CameraSource& camera, double degrees, float x, float z)
{
    const double a = degrees * 3.14159265358979 / 180.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    const float rotation[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    std::copy(std::begin(rotation), std::end(rotation), camera.rotation);
    camera.position[0] = x;
    camera.position[1] = 0;
    camera.position[2] = z;
    camera.positioned = true;
    camera.lensH = 200;
    camera.screenOffset[0] = 160;
    camera.screenOffset[1] = 120;
    camera.groundScale = 1;
}

// Where the pixel's point (at view depth z, or a direction where z is 0) was in the frame
// before, from the two cameras alone.
std::array<double, 2> expectedMotion(const CameraSource& now, const CameraSource& before, double px, double py,
                                     double z)
{
    const bool point = z > 0;
    const double depth = point ? z : 1.0;
    const double v[3] = {(px - now.screenOffset[0]) * depth / now.lensH, (py - now.screenOffset[1]) * depth / now.lensH,
                         depth};
    double world[3];
    for (int i = 0; i < 3; ++i)
        world[i] = (point ? now.position[i] : 0.0) + v[0] * now.rotation[i] + v[1] * now.rotation[3 + i] +
                   v[2] * now.rotation[6 + i];
    double w[3];
    for (int r = 0; r < 3; ++r) {
        w[r] = 0;
        for (int i = 0; i < 3; ++i)
            w[r] += before.rotation[r * 3 + i] * (world[i] - (point ? before.position[i] : 0.0));
    }
    return {before.screenOffset[0] + before.lensH * w[0] / w[2] - px,
            before.screenOffset[1] + before.lensH * w[1] / w[2] - py};
}

class D3D12MotionVectorsTest : public D3D12RendererRig {
protected:
    // The depth plane at view depth 8 on the left half of the display, empty (sky) on the right.
    void fillDepth(D3D12Renderer::Impl& impl) { fillDepthPlane(impl, 0.0625f / 8.0f, 160); }

    std::vector<std::array<float, 2>> readMotion(D3D12Renderer::Impl& impl)
    {
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::sceneDepth(impl).motionTarget, 0, 0, 320, 240,
                                                           bytes, pitch));
        std::vector<std::array<float, 2>> out(size_t(320) * 240);
        for (uint32_t y = 0; y < 240 && !bytes.empty(); ++y)
            for (uint32_t x = 0; x < 320; ++x) {
                uint16_t half[2];
                std::memcpy(half, bytes.data() + size_t(y) * pitch + x * 4, 4);
                out[size_t(y) * 320 + x] = {halfToFloat(half[0]), halfToFloat(half[1])};
            }
        return out;
    }

    void nextFrame(D3D12Renderer::Impl& impl)
    {
        D3D12HubProbe::sceneDepth(impl).ranThisFrame = false;
        ++D3D12HubProbe::framesBuilt(impl);
    }

    // A started renderer that draws the scene's depth and the camera's motion, asked for it,
    // over the depth of fillDepth.
    D3D12Renderer::Impl& startMotion()
    {
        RendererOptions options;
        options.depth = true;
        options.motionVectors = true;
        renderer_ = make({}, {}, options);
        start(*renderer_);
        D3D12Renderer::Impl& impl = renderer_->impl();
        D3D12HubProbe::planes(impl).setOptions(options);
        D3D12HubProbe::sceneDepth(impl).asked = true;
        fillDepth(impl);
        return impl;
    }

private:
    std::unique_ptr<D3D12Renderer> renderer_;
};

TEST_F(D3D12MotionVectorsTest, TheCamerasMotionIsDrawnFromTheSceneDepthThroughTheExecutor)
{
    D3D12Renderer::Impl& impl = startMotion();

    CameraSource before;
    placeCamera(before, 0, 0, 0);
    D3D12HubProbe::modelCamera(impl) = before;
    ASSERT_TRUE(impl.drawMotionVectors());
    EXPECT_FALSE(impl.drawMotionVectors()) << "once a frame";
    EXPECT_EQ(D3D12HubProbe::sceneDepth(impl).draws, 1u);
    EXPECT_EQ(D3D12HubProbe::sceneDepth(impl).refusals, 0u) << D3D12HubProbe::drawState(impl).failure;
    EXPECT_EQ(D3D12HubProbe::motion(impl).note, "");
    EXPECT_EQ(D3D12HubProbe::motion(impl).history.reason, "no frame before it");
    EXPECT_EQ(D3D12HubProbe::motion(impl).modelsNote, "no model drew into this frame's world");
    EXPECT_EQ(D3D12HubProbe::motion(impl).cameraFrames, 1u);
    for (const auto& m : readMotion(impl))
        ASSERT_EQ(m, (std::array<float, 2>{0, 0})) << "no history: no motion";

    // The camera turns 5 degrees and steps aside: near pixels move with both, the sky with
    // the turn alone.
    nextFrame(impl);
    CameraSource now;
    placeCamera(now, 5, 0.5f, 0.25f);
    D3D12HubProbe::modelCamera(impl) = now;
    ASSERT_TRUE(impl.drawMotionVectors());
    EXPECT_EQ(D3D12HubProbe::motion(impl).history.reason, "");
    EXPECT_EQ(D3D12HubProbe::motion(impl).lastSerial, D3D12HubProbe::framesBuilt(impl));
    EXPECT_EQ(D3D12HubProbe::motion(impl).modelsNote, "no model drew into this frame's world");
    const auto motion = readMotion(impl);
    double worst = 0;
    for (uint32_t y = 5; y < 240; y += 29)
        for (uint32_t x = 3; x < 320; x += 17) {
            const auto want = expectedMotion(now, before, x + 0.5, y + 0.5, x < 160 ? 8.0 : 0.0);
            const auto& got = motion[size_t(y) * 320 + x];
            for (int i = 0; i < 2; ++i) {
                const double error = std::abs(got[size_t(i)] - want[size_t(i)]);
                worst = std::max(worst, error / std::max(1.0, std::abs(want[size_t(i)])));
            }
        }
    EXPECT_LT(worst, 2e-3);
    const auto near = expectedMotion(now, before, 80.5, 120.5, 8.0);
    const auto sky = expectedMotion(now, before, 240.5, 120.5, 0.0);
    EXPECT_GT(std::abs(near[0] - sky[0]), 5.0) << "the step shows only where there is depth";

    // A cut: 30 degrees in one frame leaves no history and no motion.
    nextFrame(impl);
    placeCamera(now, 35, 0.5f, 0.25f);
    D3D12HubProbe::modelCamera(impl) = now;
    ASSERT_TRUE(impl.drawMotionVectors());
    EXPECT_EQ(D3D12HubProbe::motion(impl).history.reason, "a cut: the camera turned 30.0 degrees in one frame");
    EXPECT_EQ(D3D12HubProbe::motion(impl).modelsNote, "no model drew into this frame's world");
    for (const auto& m : readMotion(impl))
        ASSERT_EQ(m, (std::array<float, 2>{0, 0}));
}

// An inset's pixels are another camera's: its rectangle of the motion target holds no
// motion, the rest the camera's, and the report counts the frame.
TEST_F(D3D12MotionVectorsTest, AnInsetsPixelsAreGivenNoMotionAndTheFrameIsCounted)
{
    D3D12Renderer::Impl& impl = startMotion();
    CameraSource camera;
    placeCamera(camera, 0, 0, 0);
    D3D12HubProbe::modelCamera(impl) = camera;
    ASSERT_TRUE(impl.drawMotionVectors());
    EXPECT_EQ(D3D12HubProbe::motion(impl).insetFrames, 0u) << "no inset";
    EXPECT_EQ(impl.mainReport().find("an inset's pixels"), std::string::npos);

    // A mirror over x 200..280, y 10..50, then the camera turns.
    StageInset& mirror = D3D12HubProbe::resolve(impl).stage.insets.emplace_back();
    mirror.x0 = 200;
    mirror.y0 = 10;
    mirror.x1 = 280;
    mirror.y1 = 50;
    nextFrame(impl);
    placeCamera(camera, 5, 0, 0);
    D3D12HubProbe::modelCamera(impl) = camera;
    ASSERT_TRUE(impl.drawMotionVectors());
    const auto motion = readMotion(impl);
    const auto at = [&motion](uint32_t x, uint32_t y) { return motion[size_t(y) * 320 + x]; };
    for (const auto& [x, y] : {std::pair{200u, 10u}, {279u, 49u}, {240u, 30u}})
        EXPECT_EQ(at(x, y), (std::array<float, 2>{0, 0})) << x << "," << y;
    for (const auto& [x, y] : {std::pair{199u, 30u}, {280u, 30u}, {240u, 50u}, {240u, 120u}})
        EXPECT_NE(at(x, y), (std::array<float, 2>{0, 0})) << x << "," << y;
    EXPECT_EQ(D3D12HubProbe::motion(impl).insetFrames, 1u);
    EXPECT_NE(impl.mainReport().find("    an inset's pixels (a mirror) given no motion, another camera's: 1 frames\n"),
              std::string::npos);
}

TEST_F(D3D12MotionVectorsTest, NoSceneDepthIsResolvedWithoutDepthOrAnAskAndNoMotionWithoutAWish)
{
    RendererOptions options;
    auto renderer = make({}, {}, options);
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::planes(impl).setOptions(options);
    D3D12HubProbe::sceneDepth(impl).asked = true;
    EXPECT_FALSE(impl.drawMotionVectors()) << "modern.depth off";
    options.depth = true;
    D3D12HubProbe::planes(impl).setOptions(options);
    D3D12HubProbe::sceneDepth(impl).ranThisFrame = false;
    D3D12HubProbe::sceneDepth(impl).asked = false;
    EXPECT_FALSE(impl.drawMotionVectors()) << "not asked";
    D3D12HubProbe::sceneDepth(impl).ranThisFrame = false;
    D3D12HubProbe::sceneDepth(impl).asked = true;
    ASSERT_TRUE(impl.drawMotionVectors());
    EXPECT_EQ(D3D12HubProbe::sceneDepth(impl).motionTarget.resource, nullptr) << "no temporal pass wants motion";
    EXPECT_EQ(D3D12HubProbe::motion(impl).cameraFrames, 0u);
    EXPECT_EQ(D3D12HubProbe::sceneDepth(impl).view.viewsSet(), 1u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

using D3D12ModelsMotionNoteTest = D3D12MotionVectorsTest;

TEST_F(D3D12ModelsMotionNoteTest, TheModelsMotionIsLeftOutOffWithoutModelsOrHistoryAndElseHandedToThePass)
{
    RendererOptions options;
    options.depth = true;
    options.motionVectors = true;
    auto renderer = make({}, {}, options);
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    D3D12HubProbe::planes(impl).setOptions(options);
    D3D12HubProbe::sceneDepth(impl).asked = true;
    testing::internal::CaptureStdout();
    impl.createModelPrograms();
    testing::internal::GetCapturedStdout();
    CameraSource camera;
    placeCamera(camera, 0, 0, 0);
    D3D12HubProbe::modelCamera(impl) = camera;
    const auto drawFrame = [&](double degrees, bool modelsDrew) {
        nextFrame(impl);
        placeCamera(D3D12HubProbe::modelCamera(impl), degrees, 0, 0);
        D3D12ModelPassState& pass = D3D12HubProbe::models(impl)->state();
        pass.world.drew = modelsDrew;
        pass.worldFrameKnown = true;
        pass.worldFrame = D3D12HubProbe::framesBuilt(impl);
        EXPECT_TRUE(impl.drawMotionVectors());
        return D3D12HubProbe::motion(impl).modelsNote;
    };
    EXPECT_EQ(drawFrame(0, true), "no history: the camera's motion is none either") << "the first frame";
    EXPECT_EQ(drawFrame(1, false), "no model drew into this frame's world");
    EXPECT_EQ(drawFrame(40, true), "no history: the camera's motion is none either") << "a cut";
    EXPECT_EQ(D3D12HubProbe::motion(impl).modelFrames, 0u);
    // With a history the pass draws them, here without its resources made.
    EXPECT_EQ(drawFrame(41, true), "the pass's motion programs are not made");
    EXPECT_EQ(D3D12HubProbe::motion(impl).modelFrames, 1u);
    options.motionModels = false;
    D3D12HubProbe::planes(impl).setOptions(options);
    EXPECT_EQ(drawFrame(42, true), "debug.motion_models is off");
    EXPECT_EQ(D3D12HubProbe::motion(impl).cameraFrames, 5u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

using D3D12ModelsMotionPictureTest = D3D12MotionVectorsTest;

// A quad of two triangles at view depth 4, two units wide and high, whose frame before was
// half a unit to the right: its pixels carry that move, the others none.
TEST_F(D3D12ModelsMotionPictureTest, AModelThatMovedWritesItsOwnMotionThroughTheExecutor)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    testing::internal::CaptureStdout();
    impl.createModelPrograms();
    D3D12ModelPass& pass = *D3D12HubProbe::models(impl);
    ASSERT_TRUE(pass.ensureResources(D3D12HubProbe::gpu(impl), D3D12HubProbe::drawState(impl)))
        << pass.resourceFailure();

    D3D12Texture picture, target;
    const float zero[4] = {};
    ASSERT_TRUE(makeTargetOfFormat(D3D12HubProbe::gpu(impl), 16, 16, picture, DXGI_FORMAT_R8G8B8A8_UNORM, zero));
    ASSERT_TRUE(makeTargetOfFormat(D3D12HubProbe::gpu(impl), 16, 16, target, DXGI_FORMAT_R16G16_FLOAT, zero));
    const QuadAhead quad;
    std::array<float, 28> now{}, before{};
    now[0] = now[5] = now[10] = 1;
    before = now;
    before[3] = 0.5f; // x's translation
    std::vector<PlacedModelView> placed(1);
    placed[0].asset = &quad.asset.view;
    placed[0].nodeRows = now;
    placed[0].previousNodeRows = before;
    placed[0].previous.valid = true;

    D3D12ModelFrame frame;
    frame.picture = &picture;
    frame.viewport = {0, 0, 16, 16};
    frame.scissor = {0, 0, 16, 16};
    frame.lensH = 8;
    frame.displaySize = {16, 16};
    frame.screenOffset = {8, 8};
    frame.metresPerUnit = 1;
    frame.motionVectors = true;
    frame.placedModels = &placed;
    frame.frameNumber = 1;
    pass.drawModels(D3D12HubProbe::gpu(impl), D3D12HubProbe::drawState(impl), frame);
    ASSERT_TRUE(pass.state().world.drew) << pass.state().world.reason;
    const ModelFrame& block = pass.state().frameBlock;
    const float focal = block.mfProj[0] * 16 / 2;
    const float centreX = (block.mfProj[2] + 1) * 8;
    std::array<float, 24> motion{};
    motion[0] = motion[5] = motion[10] = 1;
    motion[15] = 1;                    // a history
    motion[16] = focal;                // the previous projection
    motion[17] = motion[21] = centreX; // and the centre, now and before
    motion[18] = motion[22] = (1 - block.mfProj[3]) * 8;
    pass.drawModelsMotion(D3D12HubProbe::gpu(impl), D3D12HubProbe::drawState(impl), frame, target, nullptr, motion);
    EXPECT_EQ(pass.state().motion, "");
    EXPECT_EQ(pass.motionCounts().models, 1u);
    D3D12HubProbe::gpu(impl).submit(false);
    D3D12HubProbe::gpu(impl).finish();
    testing::internal::GetCapturedStdout();

    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(target, 0, 0, 16, 16, bytes, pitch));
    const float expected = focal * 0.5f / 4;
    uint32_t moved = 0;
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) {
            uint16_t half[2];
            std::memcpy(half, bytes.data() + size_t(y) * pitch + x * 4, 4);
            const float mx = halfToFloat(half[0]), my = halfToFloat(half[1]);
            if (mx == 0 && my == 0)
                continue;
            ++moved;
            EXPECT_NEAR(mx, expected, 0.02f) << x << ", " << y;
            EXPECT_NEAR(my, 0.0f, 0.02f) << x << ", " << y;
        }
    // The quad spans focal / 2 pixels each way around the centre.
    const float side = focal * 2 / 4;
    EXPECT_NEAR(float(moved), side * side, 2 * side + 1);
}

} // namespace
} // namespace qv::test
