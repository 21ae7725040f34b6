#include "render/d3d12/device/d3d12_readbacks.h"

#include "d3d12_pipeline_rig.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "render/d3d12/device/d3d12_target_clears.h"
#include "render/d3d12/pipelines/d3d12_draw_state.h"
#include "render/image/dump_files.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace qv::test {
namespace {

std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t pixelAt(const std::vector<uint8_t>& bytes, size_t index)
{
    uint32_t p = 0;
    std::memcpy(&p, &bytes[index * 4], 4);
    return p;
}

TEST(D3D12ReadbacksTest, TheRectanglesPitchIsRoundedUpTo256Bytes)
{
    EXPECT_EQ(readbackPitch(1, 4), 256u);
    EXPECT_EQ(readbackPitch(64, 4), 256u) << "exactly 256, not rounded up";
    EXPECT_EQ(readbackPitch(65, 4), 512u);
    EXPECT_EQ(readbackPitch(0, 4), 0u);
}

TEST(D3D12ReadbacksTest, APpmHasItsHeaderAndThreeBytesAPixel)
{
    TempFolder folder;
    const std::vector<uint8_t> pixels = {1, 2, 3, 255, 4, 5, 6, 255};
    ASSERT_TRUE(writeRgbPpm(folder.root() / "two.ppm", 2, 1, pixels));
    const std::vector<uint8_t> bytes = fileBytes(folder.root() / "two.ppm");
    const std::string header = "P6\n2 1\n255\n";
    ASSERT_EQ(bytes.size(), header.size() + 6);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(header.size())), header);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(header.size()), bytes.end()),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(writeRgbPpm(folder.root() / "missing" / "two.ppm", 2, 1, pixels)) << "no such folder";
    EXPECT_FALSE(writeRgbPpm(folder.root() / "short.ppm", 3, 1, pixels)) << "fewer pixels than its size";
}

// A known frame through the Vulkan executor on lavapipe: a 64 × 8 target cleared to one
// colour, then a draw of the rig's programs (its tint times a white texture) into a
// scissored rectangle; read back, dumped raw and as a PPM, with their hashes.
TEST(D3D12ReadbacksTest, AFrameClearedAndDrawnIsReadBackAndDumpedWithItsHash)
{
    PipelineRig r;
    std::unique_ptr<plat::gfx::VulkanD3d12Executor> executor;
    std::string reason;
    ASSERT_TRUE(plat::gfx::VulkanD3d12Executor::open(executor, reason)) << reason;
    plat::gfx::D3d12ExecutorScope scope(r.rig.softDevice(), *executor);
    D3D12DrawState state{r.rig.gpu, r.pipelines};

    D3D12Texture target = r.rig.committed(64, 8, 1, true);
    D3D12Texture white = r.rig.committed(1, 1);
    const uint32_t whiteTexel = 0xFFFFFFFFu;
    r.rig.gpu.uploadTexels(white, &whiteTexel, 4, 0, 0, 1, 1, 4, 0);
    const float blue[4] = {0, 0, 1, 1};
    clearColourTarget(r.rig.gpu, target, blue);

    state.desc = r.desc();
    state.vertexProgram = r.vertex;
    state.pixelAsked = r.pixel;
    state.blend = state.desc.blend;
    state.targets[0] = &target;
    state.targetsChanged = true;
    state.textures[2] = &white;
    state.texturesChanged = true;
    state.samplers[1] = r.rig.gpu.defaultSampler();
    state.samplersChanged = true;
    const float tint[4] = {1, 0, 0, 1};
    state.constants[3] = r.rig.gpu.uploadConstants(tint, sizeof tint, 0);
    state.viewport = {0, 0, 64, 8, 0, 1};
    state.scissor = {16, 2, 48, 6};
    ASSERT_TRUE(state.draw(3, 0)) << state.failure;

    std::vector<uint8_t> whole;
    ASSERT_EQ(readRect(r.rig.gpu, target, 0, 0, 64, 8, 4, whole), "");
    ASSERT_EQ(whole.size(), 64u * 8 * 4);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const bool drawn = x >= 16 && x < 48 && y >= 2 && y < 6;
            ASSERT_EQ(pixelAt(whole, y * 64 + x), drawn ? 0xFF0000FFu : 0xFFFF0000u) << x << "," << y;
        }
    std::vector<uint8_t> narrow;
    ASSERT_EQ(readRect(r.rig.gpu, target, 47, 5, 48, 7, 4, narrow), "");
    ASSERT_EQ(narrow.size(), 8u) << "1 pixel wide: 4 bytes a row through a 256-byte pitch";
    EXPECT_EQ(pixelAt(narrow, 0), 0xFF0000FFu);
    EXPECT_EQ(pixelAt(narrow, 1), 0xFFFF0000u);

    TempFolder folder;
    const std::string line = dumpSubresource(r.rig.gpu, folder.root().string(), target, 0, 0, 4, "frame");
    EXPECT_EQ(line, "  frame           64x8      4 B a texel  " + std::string(line.substr(41, 16)) + "\n");
    EXPECT_EQ(line.substr(41, 16), "03bef00c0de4b383") << "the known frame's hash";
    EXPECT_EQ(fileBytes(folder.root() / "frame.bin"), whole);
    ASSERT_TRUE(writeRgbPpm(folder.root() / "frame.ppm", 64, 8, whole));
    const std::vector<uint8_t> ppm = fileBytes(folder.root() / "frame.ppm");
    ASSERT_EQ(ppm.size(), 12 + 64u * 8 * 3) << "\"P6\\n64 8\\n255\\n\" and the pixels";
    EXPECT_EQ((std::vector<uint8_t>(ppm.begin() + 12, ppm.begin() + 15)), (std::vector<uint8_t>{0, 0, 255}));
    const size_t drawnAt = 12 + (2 * 64 + 16) * 3;
    EXPECT_EQ((std::vector<uint8_t>(ppm.begin() + long(drawnAt), ppm.begin() + long(drawnAt + 3))),
              (std::vector<uint8_t>{255, 0, 0}));

    D3D12Texture none;
    EXPECT_EQ(dumpSubresource(r.rig.gpu, folder.root().string(), none, 0, 0, 4, "gone"), "");
    EXPECT_EQ(dumpSubresourceOrNone(r.rig.gpu, folder.root().string(), none, 0, 0, 4, "gone"), "  gone: none\n");
    EXPECT_NE(dumpSubresource(r.rig.gpu, (folder.root() / "missing").string(), target, 0, 0, 4, "frame")
                  .find("  (not written)"),
              std::string::npos);
}

TEST(D3D12ReadbacksTest, ALevelOfASliceIsDumpedTight)
{
    D3D12GpuRig rig(false);
    D3D12TextureDesc desc;
    desc.width = 8;
    desc.height = 4;
    desc.slices = 2;
    desc.mipLevels = 2;
    desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.shaderView = true;
    D3D12Texture t;
    std::string error;
    ASSERT_TRUE(rig.gpu.createCommittedTexture(desc, t, &error)) << error;
    const std::vector<uint32_t> texels = {1, 2, 3, 4, 5, 6, 7, 8};
    rig.gpu.uploadTexels(t, texels.data(), 16, 0, 0, 4, 2, 4, 1 + 1 * 2); // level 1 of slice 1
    std::vector<uint8_t> bytes;
    uint32_t width = 0, rows = 0;
    ASSERT_TRUE(readSubresource(rig.gpu, t, 3, 4, bytes, width, rows, error)) << error;
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(rows, 2u);
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(std::memcmp(bytes.data(), texels.data(), 32), 0);
    TempFolder folder;
    EXPECT_EQ(dumpSubresource(rig.gpu, folder.root().string(), t, 1, 1, 4, "slice").substr(0, 40),
              "  slice            4x2      4 B a texel ");
    EXPECT_EQ(fileBytes(folder.root() / "slice.bin"), bytes);
}

} // namespace
} // namespace qv::test
