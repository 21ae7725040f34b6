#include "render/d3d12/device/d3d12_target_makers.h"

#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/hud/d3d12_hud_shape_layer.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(D3D12TargetMakersTest, TargetsOfEachKindAreMadeWithTheirFormatsAndViews)
{
    D3D12GpuRig rig(false);
    D3D12Texture half;
    ASSERT_TRUE(makeHalfFloatTarget(rig.gpu, 0, 5, half));
    EXPECT_EQ(half.width, 1u) << "a width of 0 makes a texture 1 texel wide";
    EXPECT_EQ(half.height, 5u);
    EXPECT_EQ(half.format, DXGI_FORMAT_R16G16B16A16_FLOAT);
    EXPECT_NE(half.targetViewSlot, 0u);
    EXPECT_NE(half.shaderViewSlot, 0u);

    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    D3D12Texture formatted;
    ASSERT_TRUE(makeTargetOfFormat(rig.gpu, 16, 8, formatted, DXGI_FORMAT_R10G10B10A2_UNORM, grey));
    EXPECT_EQ(formatted.format, DXGI_FORMAT_R10G10B10A2_UNORM);
    EXPECT_EQ(formatted.resource->GetDesc().Width, 16u);

    D3D12Texture sampled;
    ASSERT_TRUE(makeSampledTarget(rig.gpu, 32, 16, 1, sampled));
    EXPECT_EQ(sampled.samples, 1u);
    ASSERT_TRUE(makeSampledTarget(rig.gpu, 32, 16, 4, sampled));
    EXPECT_EQ(sampled.samples, 4u);
    EXPECT_NE(sampled.shaderViewSlot, 0u) << "the composite reads the samples through its view";
    EXPECT_NE(sampled.targetViewSlot, 0u);

    rig.softDevice().script().refuseSampleCount(2);
    EXPECT_FALSE(makeSampledTarget(rig.gpu, 32, 16, 2, sampled));
    EXPECT_FALSE(sampled.resource);
}

TEST(D3D12HudShapeLayerTest, TheAskIsLoweredToWhatTheDeviceMultisamplesAndKeptWhileItFits)
{
    EXPECT_EQ(HudShapeLayer::lowered(6), 4u);
    EXPECT_EQ(HudShapeLayer::lowered(9), 8u);
    EXPECT_EQ(HudShapeLayer::lowered(3), 2u);
    EXPECT_EQ(HudShapeLayer::lowered(0), 1u);

    struct Case {
        const char* name;
        std::vector<uint32_t> refused;
        uint32_t asked, made;
    };
    const Case cases[] = {
        {"6 is 4", {}, 6, 4},
        {"no 4: 2", {4}, 6, 2},
        {"no 4 or 2: 1", {4, 2}, 6, 1},
        {"8 on a device of 4", {8}, 8, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3D12GpuRig rig(false);
        for (uint32_t n : c.refused)
            rig.softDevice().script().refuseSampleCount(n);
        HudShapeLayer layer(rig.gpu);
        ASSERT_TRUE(layer.ensureTargets(64, 32, c.asked));
        EXPECT_EQ(layer.samples(), c.made);
        EXPECT_EQ(layer.paint().width, 64u);
        EXPECT_EQ(layer.paint().samples, c.made);
        EXPECT_EQ(layer.light().samples, c.made);
        const uint64_t queries = layer.queries();
        ASSERT_TRUE(layer.ensureTargets(64, 32, c.asked));
        EXPECT_EQ(layer.queries(), queries) << "the same size and count ask the device nothing";
    }

    D3D12GpuRig rig(false);
    rig.softDevice().script().refuseSampleCount(8);
    HudShapeLayer layer(rig.gpu);
    ASSERT_TRUE(layer.ensureTargets(64, 32, 8));
    ID3D12Resource* kept = layer.paint().resource.Get();
    ASSERT_TRUE(layer.ensureTargets(64, 32, 4));
    EXPECT_EQ(layer.paint().resource.Get(), kept) << "the found count is unchanged: the targets stay";
    EXPECT_EQ(layer.asked(), 4u);
    ASSERT_TRUE(layer.ensureTargets(80, 32, 4));
    EXPECT_NE(layer.paint().resource.Get(), nullptr);
    EXPECT_EQ(layer.paint().width, 80u) << "a new size makes them again";

    rig.softDevice().script().refuseCall("CreateCommittedResource3");
    EXPECT_FALSE(layer.ensureTargets(96, 32, 4));
    EXPECT_FALSE(layer.paint().resource) << "no targets after a failure";
    rig.softDevice().script().clear();
    EXPECT_TRUE(layer.ensureTargets(96, 32, 4)) << "the next call tries again";
}

} // namespace
} // namespace qv::test
