// The far trees' reach a device that draws on the CPU takes when the settings leave it to the
// program: the generated coast seen across its diagonal, its forest drawn through the executor
// with the options the frame's planes take from the settings, as each frame takes them.
#include "../d3d12_renderer_rig.h"

#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/frame/console_batch.h"
#include "render/present/software_defaults.h"
#include "render/set_options.h"
#include "world/ground/ground_folder_frame.h"
#include "world/ground/terrain_stage.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qv::test {
namespace {

class D3D12PlanesTreeReachTest : public D3D12RendererRig {};

TEST_F(D3D12PlanesTreeReachTest, ACpuDeviceDrawsTheFarTreesOfAQuarterOfTheirReachUnlessTheSettingsNameIt)
{
    auto renderer = make();
    start(*renderer);
    D3D12Renderer::Impl& impl = renderer->impl();
    ASSERT_TRUE(D3D12HubProbe::maker(impl).runsOnCpu()) << "lavapipe draws on the CPU";
    SetOptions source;
    source.options = D3D12HubProbe::planes(impl).options();
    source.options.terrainMode = TerrainMode::advanced;
    source.options.depth = true;
    source.options.terrainFoliage = 0.3f;
    // Each picture is its own reach's: the canopy capture, taken over several frames, would
    // carry the one before's far trees into it.
    source.options.canopyCapture = false;
    D3D12HubProbe::planes(impl).setOptions(source.options);
    TerrainStage& stage = *D3D12HubProbe::resolve(impl).terrain;
    TempFolder folder("d3d12_planes_tree_reach");
    ASSERT_NO_FATAL_FAILURE(putGroundWithForest(impl, folder / "ground"));

    showGroundBatch(impl, kFolderPictureWidth, kFolderPictureHeight, kFolderPictureWidth);

    // The frame's planes read the options as every frame does, on this device, and the frame
    // is drawn from the coast's south-western corner, 600 units up, looking north-east along
    // its diagonal of some ten thousand units: its farthest trees lie beyond a quarter of the
    // reach (6187 units).
    const auto pictureWith = [&](float reach, bool named) {
        source.options.treeReach = reach;
        source.options.treeReachAsked = named;
        D3D12PlaneTarget target;
        target.chainWidth = kFolderPictureWidth;
        target.chainHeight = kFolderPictureHeight;
        ::testing::internal::CaptureStdout();
        D3D12HubProbe::planes(impl).updatePlanes(source, nullptr, target, D3D12HubProbe::maker(impl).adapter().memoryMb,
                                                 D3D12HubProbe::maker(impl).runsOnCpu());
        ::testing::internal::GetCapturedStdout();
        prepareLookingFrame(stage, 10400, -4000, 600, 0.93f, 0.12f);
        renderer->settle();
        ++D3D12HubProbe::framesHooked(impl);
        const float black[4] = {0, 0, 0, 1};
        D3D12HubProbe::gpu(impl).openCommandList();
        clearColourTarget(D3D12HubProbe::gpu(impl), D3D12HubProbe::planes(impl).vramMirror, black);
        impl.drawFrame();
        D3D12HubProbe::gpu(impl).finish();
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        EXPECT_TRUE(D3D12HubProbe::gpu(impl).readPlaneRect(D3D12HubProbe::planes(impl).vramMirror, 0, 0,
                                                           kFolderPictureWidth, kFolderPictureHeight, bytes, pitch));
        std::vector<uint32_t> pixels(size_t(kFolderPictureWidth) * kFolderPictureHeight);
        for (uint32_t y = 0; y < kFolderPictureHeight && !bytes.empty(); ++y)
            for (uint32_t x = 0; x < kFolderPictureWidth; ++x) {
                const uint8_t* p = &bytes[size_t(y) * pitch + x * 4];
                pixels[size_t(y) * kFolderPictureWidth + x] = uint32_t(p[0]) | uint32_t(p[1]) << 8 |
                                                              uint32_t(p[2]) << 16;
            }
        return pixels;
    };
    const auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            n += a[i] != b[i];
        return n;
    };
    const auto saysReach = [&] {
        const std::vector<std::string>& lines = D3D12HubProbe::planes(impl).softwareDefaults.lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("modern.terrain_tree_reach 0.25 on a device that draws on the CPU, in place of 1: ", 0) ==
                   0;
        });
    };

    // Left to the program, the reach is the device's: the picture is the one the settings
    // would give naming 0.25, and the report says why.
    const std::vector<uint32_t> left = pictureWith(1.0f, false);
    EXPECT_EQ(D3D12HubProbe::planes(impl).options().treeReach, SoftwareDefaults::kTreeReach);
    EXPECT_EQ(saysReach(), 1);
    EXPECT_NE(renderer->info("").find("\n  modern.terrain_tree_reach 0.25 on a device that draws on the CPU"),
              std::string::npos);
    const std::vector<uint32_t> quarter = pictureWith(0.25f, true);
    EXPECT_EQ(saysReach(), 0);
    EXPECT_EQ(differing(left, quarter), 0u) << "the reach left to the device and the same reach named";
    // Named, the whole reach holds on this device, and its farther trees show.
    const std::vector<uint32_t> whole = pictureWith(1.0f, true);
    EXPECT_EQ(D3D12HubProbe::planes(impl).options().treeReach, 1.0f);
    EXPECT_EQ(saysReach(), 0);
    EXPECT_GT(differing(quarter, whole), 20u) << "the trees beyond a quarter of the reach";
    // And left out again, the device's reach comes back with its picture.
    EXPECT_EQ(differing(pictureWith(1.0f, false), quarter), 0u);
}

} // namespace
} // namespace qv::test
