#include "d3d12_renderer_rig.h"

#include "render/d3d12/d3d12_model_frame.h"
#include "render/d3d12/d3d12_model_pass.h"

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

} // namespace
} // namespace qv::test
