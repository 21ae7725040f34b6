#include "render/d3d12/device/d3d12_backend_caps.h"
#include "render/d3d12/device/d3d12_gpu.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

D3D12DeviceFeatures rtxFeatures()
{
    D3D12DeviceFeatures f;
    f.featureLevel = 0xC200;
    f.raytracingTier = 11;
    f.shadingRateTier = 2;
    f.shadingRateTile = 8;
    return f;
}

TEST(D3D12BackendCapsTest, BeforeAnyDeviceEveryFeatureNeedsDirect3D12AndWordsMatchExactly)
{
    const BackendCaps caps;
    std::string reason;
    EXPECT_TRUE(caps.supports("render-scale", &reason));
    EXPECT_EQ(reason, "");
    EXPECT_FALSE(caps.supports("ray-reconstruction", &reason));
    EXPECT_EQ(reason, "Ray Reconstruction needs DLSS");
    EXPECT_FALSE(caps.supports("DLSS", &reason));
    EXPECT_EQ(reason, "Direct3D 12 does not draw DLSS");
}

TEST(D3D12BackendCapsTest, TheProbeAnswersByTierVendorLevelAndTheFilesBesideTheProgram)
{
    struct Case {
        const char* name;
        uint32_t vendor;
        uint32_t level;
        uint32_t tile;
        std::initializer_list<const char*> files;
        const char* dlss;              // null: available
        const char* rayReconstruction; // null: available
    };
    const Case cases[] = {
        {"another vendor",
         0x1002,
         0xC200,
         8,
         {"sl.interposer.dll"},
         "DLSS needs an NVIDIA RTX card",
         "Ray Reconstruction needs an NVIDIA RTX card"},
        {"NVIDIA at 12_1",
         0x10DE,
         0xC100,
         8,
         {"sl.interposer.dll", "sl.dlss_d.dll", "nvngx_dlssd.dll"},
         "DLSS needs an NVIDIA RTX card",
         "Ray Reconstruction needs an NVIDIA RTX card"},
        {"no interposer",
         0x10DE,
         0xC200,
         8,
         {},
         "DLSS's files are not beside the program",
         "Ray Reconstruction's files are not beside the program"},
        {"no denoiser",
         0x10DE,
         0xC200,
         8,
         {"sl.interposer.dll", "sl.dlss_d.dll"},
         nullptr,
         "Ray Reconstruction's files are not beside the program"},
        {"every file", 0x10DE, 0xC200, 0, {"sl.interposer.dll", "sl.dlss_d.dll", "nvngx_dlssd.dll"}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempFolder folder(c.name);
        for (const char* file : c.files)
            folder.write(file, "x");
        D3D12DeviceFeatures features = rtxFeatures();
        features.featureLevel = c.level;
        features.shadingRateTile = c.tile;
        const BackendCaps caps = probeCapabilities(features, c.vendor, folder.root());
        EXPECT_TRUE(caps.supports("ray-tracing"));
        std::string reason;
        EXPECT_EQ(caps.supports("dlss", &reason), c.dlss == nullptr);
        EXPECT_EQ(caps.dlss.reason, c.dlss ? c.dlss : "");
        EXPECT_EQ(caps.supports("ray-reconstruction"), c.rayReconstruction == nullptr);
        EXPECT_EQ(caps.rayReconstruction.reason, c.rayReconstruction ? c.rayReconstruction : "");
        // A tier-2 device without a tile size has no image-based shading rates.
        EXPECT_EQ(caps.supports("vrs", &reason), c.tile != 0);
        if (c.tile == 0) {
            EXPECT_EQ(reason, "Variable-rate shading needs a card with its image-based tier (2)");
        }
    }
    D3D12DeviceFeatures floor;
    const BackendCaps caps = probeCapabilities(floor, 0x1414, test::TempFolder().root());
    EXPECT_EQ(caps.rayTracing.reason, "Ray tracing needs a card with DirectX Raytracing 1.1");
}

} // namespace
} // namespace qv
