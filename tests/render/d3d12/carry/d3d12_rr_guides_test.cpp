#include "render/d3d12/carry/d3d12_rr_guides.h"

#include "render/d3d12/device/d3d12_gpu_rig.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

RrGuideAsk wantedAsk()
{
    RrGuideAsk ask;
    ask.rayReconstruction = ask.rrReady = ask.upscalerDlss = ask.dlssReady = ask.modernWorld = true;
    ask.guidePrograms = true;
    ask.width = 64;
    ask.height = 32;
    return ask;
}

TEST(RrGuidesTest, TheFourTargetsAreMadeOncePerSize)
{
    test::D3D12GpuRig rig(true);
    rig.gpu.openCommandList();
    D3D12RrGuides guides;
    guides.prepare(rig.gpu, wantedAsk());
    ASSERT_TRUE(guides.made()) << guides.upscalerText();
    EXPECT_EQ(guides.targets()[0].format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(guides.targets()[2].format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_EQ(guides.targets()[3].format, DXGI_FORMAT_R16_FLOAT);
    const ID3D12Resource* first = guides.targets()[0].resource.Get();
    guides.prepare(rig.gpu, wantedAsk());
    EXPECT_EQ(guides.targets()[0].resource.Get(), first);
    RrGuideAsk bigger = wantedAsk();
    bigger.width = 128;
    guides.prepare(rig.gpu, bigger);
    EXPECT_EQ(guides.targets()[1].width, 128u); // made again before the frame's passes
    EXPECT_FALSE(guides.makeGuideTargets(rig.gpu, 0, 32));

    RrGuideAsk off = wantedAsk();
    off.evaluate = false;
    guides.prepare(rig.gpu, off);
    EXPECT_FALSE(guides.made());
    EXPECT_EQ(guides.describe(0), "");
}

TEST(RrGuidesTest, TheChoicesAndTheReportLine)
{
    test::D3D12GpuRig rig(true);
    rig.gpu.openCommandList();
    D3D12RrGuides guides;
    RrGuideAsk ask = wantedAsk();
    ask.rtShadows = true;
    ask.shadowRays = 100;
    ask.glossyRoughness = 3.0f;
    guides.prepare(rig.gpu, ask);
    EXPECT_TRUE(guides.ownGuides());
    EXPECT_EQ(guides.shadowRays(), 64u);
    EXPECT_EQ(guides.glossyLimit(), 1.0f);
    guides.twinned = {true, true, true, false, false, false, false, false};
    guides.jitterPhases = 32;
    EXPECT_EQ(guides.describe(12),
              "    Ray Reconstruction's guides: the passes' own, 12 draws guided in the last frame; "
              "3 of 8 programs twinned; the glossy reflections by ray off "
              "(renderer.rt_reflections); 32 jitter phases\n");
    ask.rtReflections = true;
    guides.modelsPlain = "no guide programs";
    guides.prepare(rig.gpu, ask);
    EXPECT_TRUE(guides.glossyByRay());
    EXPECT_NE(
        guides.describe(12).find("twinned; the models plain: no guide programs; the glossy reflections by ray on"),
        std::string::npos);
    ask.constantGuides = true;
    guides.prepare(rig.gpu, ask);
    EXPECT_EQ(guides.shadowRays(), 0u);
    EXPECT_EQ(guides.describe(12),
              "    Ray Reconstruction's guides: the sky's everywhere (debug.rr_guides = constant)\n");
}

TEST(RrGuidesTest, ARefusedTargetLeavesNoneAndSaysSo)
{
    test::D3D12GpuRig rig(true);
    rig.gpu.openCommandList();
    rig.gpu.setRefusalThreshold(1024);
    D3D12RrGuides guides;
    guides.prepare(rig.gpu, wantedAsk());
    EXPECT_FALSE(guides.made());
    EXPECT_EQ(guides.upscalerText().rfind("Ray Reconstruction's guides were refused: ", 0), 0u)
        << guides.upscalerText();
    for (D3D12Texture& target : guides.targets())
        EXPECT_FALSE(target.resource);
}

} // namespace
} // namespace qv
