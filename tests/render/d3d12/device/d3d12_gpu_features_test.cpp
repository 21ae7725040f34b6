#include "d3d12_gpu_rig.h"

namespace qv::test {
namespace {

struct FloorCase {
    const char* name;
    bool allFeatures;
    uint32_t shaderModel;
    uint32_t bindingTier;
    bool enhancedBarriers;
    const char* refusal; // null: the device passes
    D3D12_HEAP_TYPE uploads;
};

TEST(D3D12GpuFeaturesTest, ADeviceBelowTheFloorIsRefusedWithWhatItLacks)
{
    const FloorCase cases[] = {
        {"the floor", false, 0x66, 3, true, nullptr, D3D12_HEAP_TYPE_UPLOAD},
        {"every feature", true, 0x66, 3, true, nullptr, D3D12_HEAP_TYPE_GPU_UPLOAD},
        {"shader model 6.5", true, 0x65, 3, true, "below the floor (docs/D3D12.md 3), without: shader model 6.6;",
         D3D12_HEAP_TYPE_UPLOAD},
        {"nothing of the floor", true, 0x62, 2, false,
         "below the floor (docs/D3D12.md 3), without: shader model 6.6; binding tier 3; enhanced barriers;",
         D3D12_HEAP_TYPE_UPLOAD},
    };
    for (const FloorCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat::gfx::D3d12Config config = deviceConfig(c.allFeatures);
        config.shaderModel = c.shaderModel;
        config.bindingTier = c.bindingTier;
        config.enhancedBarriers = c.enhancedBarriers;
        D3D12GpuRig rig(config, false);
        std::string error;
        EXPECT_EQ(rig.gpu.checkFloor(&error), c.refusal == nullptr);
        EXPECT_EQ(error, c.refusal ? c.refusal : "");
        EXPECT_EQ(rig.gpu.uploadHeapType(), c.uploads);
        const D3D12DeviceFeatures& f = rig.gpu.features();
        EXPECT_EQ(f.shaderModel, c.shaderModel);
        EXPECT_EQ(f.featureLevel, c.allFeatures ? uint32_t(D3D_FEATURE_LEVEL_12_2) : uint32_t(D3D_FEATURE_LEVEL_12_1));
        EXPECT_EQ(f.raytracingTier != 0, c.allFeatures);
        EXPECT_EQ(f.shadingRateTier, c.allFeatures ? 2u : 0u);
        EXPECT_EQ(f.sdkVersion, uint32_t(D3D12_SDK_VERSION));
        EXPECT_TRUE(f.typedLoadsRgba32);
    }
}

TEST(D3D12GpuFeaturesTest, SubmissionsGatherTheDebugLayersWarningsAndErrors)
{
    plat::gfx::D3d12Config config = deviceConfig(true);
    config.debug->debugLayer = true;
    D3D12GpuRig rig(config, true);
    for (int i = 0; i < 70; ++i)
        rig.softDevice().note(D3D12_MESSAGE_SEVERITY_WARNING, D3D12_MESSAGE_ID(1000 + i % 3),
                              "warning " + std::to_string(i));
    rig.softDevice().note(D3D12_MESSAGE_SEVERITY_INFO, D3D12_MESSAGE_ID(1000), "information");
    rig.softDevice().note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID(679), "the denied one");
    rig.gpu.openCommandList();
    rig.gpu.submit(false);
    const D3D12DebugMessages& m = rig.gpu.debugMessages();
    EXPECT_EQ(m.count, 70u);
    ASSERT_EQ(m.recent.size(), 64u);
    EXPECT_EQ(m.recent.front(), "warning 6");
    EXPECT_EQ(m.recent.back(), "warning 69");
    ASSERT_EQ(m.byId.size(), 3u);
    EXPECT_EQ(m.byId.at(1001).count, 23u);
    EXPECT_EQ(m.byId.at(1001).first, "warning 1");
    // The queue was emptied: the next submission gathers nothing more.
    rig.gpu.openCommandList();
    rig.gpu.submit(false);
    EXPECT_EQ(m.count, 70u);
}

} // namespace
} // namespace qv::test
