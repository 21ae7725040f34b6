#include "render/d3d12/model/d3d12_model_frame_fill.h"

#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/model_pass/model_pass_lighting.h"
#include "world/render_settings/renderer_options.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

CameraSource positionedCamera()
{
    CameraSource camera;
    camera.positioned = true;
    camera.lensH = 240;
    camera.position[0] = 10;
    camera.groundScale = 0.5f;
    camera.source = "the ground's camera";
    return camera;
}

TEST(ModelFrameFillTest, WithoutTheScenesDepthOrACameraTheModelsAreNotDrawn)
{
    RendererOptions options;
    ModelFrameSources sources;
    sources.options = &options;
    D3D12ModelFrame frame;
    std::string reason;
    EXPECT_FALSE(fillModelFrame(sources, frame, reason));
    EXPECT_EQ(reason, "not drawn: modern.depth is off: a model is drawn into the scene's depth (no camera: neither the "
                      "ground nor a positioned camera with its own pass's projection)");
    options.depth = true;
    sources.camera = positionedCamera();
    sources.camera.lensH = 0;
    EXPECT_FALSE(fillModelFrame(sources, frame, reason));
    EXPECT_EQ(reason, "not drawn: the frame's depth has no camera to project a model by");
    EXPECT_EQ(frame.lensH, 0.0f);
}

TEST(ModelFrameFillTest, TheViewportTheAsksAndTheLampsFollowTheViewAndTheSettings)
{
    RendererOptions options;
    options.depth = true;
    options.rtShadows = options.rtAo = options.rtGi = options.rtReflections = true;
    options.rtShadowRays = 24;
    options.lampOff = -2;
    ModelLighting look;
    look.pointLights.resize(3);
    look.pointLights[0].position = {0, 0, 0};
    look.pointLights[1].position = {12, 0, 0};
    look.pointLights[2].position = {8, 0, 0}; // as near as the second: the first of equals goes
    ModelFrameSources sources;
    sources.options = &options;
    sources.camera = positionedCamera();
    sources.look = &look;
    sources.map.width = 320;
    sources.map.height = 240;
    sources.map.scaleX = sources.map.scaleY = 2;
    sources.map.targetWidth = 640;
    sources.map.targetHeight = 480;
    sources.consoleRect = {0, 0, 320, 240};

    D3D12ModelFrame frame;
    std::string reason;
    ASSERT_TRUE(fillModelFrame(sources, frame, reason)) << reason;
    EXPECT_EQ(frame.viewport, (std::array<float, 4>{0, 0, 640, 480}));
    EXPECT_EQ(frame.scissor, (std::array<int32_t, 4>{0, 0, 640, 480}));
    EXPECT_EQ(frame.displaySize, (std::array<float, 2>{320, 240}));
    // No ray queries: every ask stands, the programs walking their rays themselves.
    EXPECT_TRUE(frame.softwareRays);
    EXPECT_TRUE(frame.rays.shadows && frame.rays.occlusion && frame.rays.reflections && frame.rays.gi);
    EXPECT_EQ(frame.rays.shadowRays, 24);
    EXPECT_EQ(frame.eye[0], 10.0);
    EXPECT_EQ(frame.metresPerUnit, 0.5f);
    ASSERT_NE(frame.look, nullptr);
    ASSERT_EQ(frame.look->pointLights.size(), 2u);
    EXPECT_EQ(frame.look->pointLights[0].position[0], 0.0);
    EXPECT_EQ(frame.look->pointLights[1].position[0], 8.0);
    EXPECT_EQ(look.pointLights.size(), 3u);

    // An offset map gives its negated offsets as the viewport's origin; DXIL at tier 1.1
    // lets the asks through; debug.lamps off takes every lamp out.
    sources.map.offsetX = 16;
    sources.map.offsetY = 4;
    sources.dxil = true;
    sources.raytracingTier = 11;
    options.lampsOff = true;
    ASSERT_TRUE(fillModelFrame(sources, frame, reason)) << reason;
    EXPECT_EQ(frame.viewport, (std::array<float, 4>{-16, -4, 640, 480}));
    EXPECT_TRUE(frame.rays.shadows && frame.rays.occlusion && frame.rays.reflections && frame.rays.gi);
    EXPECT_FALSE(frame.softwareRays);
    EXPECT_TRUE(frame.look->pointLights.empty());

    // The tier with DXBC programs: the hardware queries need DXIL, so nothing by ray.
    sources.dxil = false;
    ASSERT_TRUE(fillModelFrame(sources, frame, reason)) << reason;
    EXPECT_FALSE(frame.softwareRays);
    EXPECT_FALSE(frame.rays.shadows || frame.rays.occlusion || frame.rays.reflections || frame.rays.gi);
}

} // namespace
} // namespace qv::test
