#include "render/d3d12/ground/d3d12_ground_dump.h"

#include "render/d3d12/device/d3d12_gpu_rig.h"
#include "render/d3d12/device/d3d12_staged.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qv::test {
namespace {

std::vector<std::string> names(const std::string& listing)
{
    std::vector<std::string> out;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        out.push_back(name);
    }
    return out;
}

std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

D3D12Texture texture(D3D12GpuRig& rig, uint32_t width, uint32_t height, uint32_t levels, uint32_t slices,
                     DXGI_FORMAT format)
{
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.mipLevels = levels;
    desc.slices = slices;
    desc.format = format;
    desc.shaderView = true;
    D3D12Texture out;
    std::string error;
    EXPECT_TRUE(rig.gpu.createCommittedTexture(desc, out, &error)) << error;
    return out;
}

TEST(D3D12GroundDumpTest, TexturesAreWrittenASubresourceAFileWithTheirSuffixes)
{
    D3D12GpuRig rig(false);
    TempFolder folder;
    GroundDump dump(rig.gpu, folder.root().string());
    D3D12Texture height = texture(rig, 4096, 2, 13, 1, DXGI_FORMAT_R16_UNORM);
    dump.texture(height, 2, "height", true);
    std::vector<std::string> expected;
    for (int l = 0; l < 13; ++l)
        expected.push_back("height_l" + std::to_string(l));
    EXPECT_EQ(names(dump.listing()), expected) << "a level each, 0 to 12";
    EXPECT_EQ(std::filesystem::file_size(folder.root() / "height_l0.bin"), 4096u * 2 * 2);
    EXPECT_EQ(std::filesystem::file_size(folder.root() / "height_l12.bin"), 2u);

    GroundDump more(rig.gpu, folder.root().string());
    D3D12Texture oneLayer = texture(rig, 4, 4, 1, 1, DXGI_FORMAT_R8G8B8A8_UNORM);
    more.texture(oneLayer, 4, "pal", false, true);
    D3D12Texture pages = texture(rig, 4, 4, 2, 2, DXGI_FORMAT_R8_UINT);
    more.texture(pages, 1, "pages", true, true);
    D3D12Texture plain = texture(rig, 4, 4, 2, 2, DXGI_FORMAT_R8_UINT);
    more.texture(plain, 1, "kind");
    D3D12Texture none;
    more.texture(none, 4, "shadow", false, true);
    EXPECT_EQ(names(more.listing()),
              (std::vector<std::string>{"pal", "pages_s0_l0", "pages_s0_l1", "pages_s1_l0", "pages_s1_l1", "kind"}))
        << "no _s for one layer; layers outer, levels inner; no flags: level 0 of layer 0; none: no line";
}

TEST(D3D12GroundDumpTest, BuffersListsAndBlocksAreWrittenAsBytes)
{
    D3D12GpuRig rig(false);
    TempFolder folder;
    GroundDump dump(rig.gpu, folder.root().string());
    D3D12Texture buffer;
    std::string error;
    ASSERT_TRUE(rig.gpu.createGpuBuffer(buffer, 64, 16, false, &error)) << error;
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    D3D12Staged staged;
    ASSERT_TRUE(rig.gpu.stageBytes(bytes.data(), bytes.size(), staged));
    rig.gpu.commitStagedBuffer(buffer, staged);

    EXPECT_EQ(dump.buffer(buffer, "tris"), bytes);
    EXPECT_EQ(dump.buffer(buffer, "fCount", 48, 100), std::vector<uint8_t>(bytes.begin() + 48, bytes.end()));
    EXPECT_EQ(dump.buffer(buffer, "empty", 64), std::vector<uint8_t>());
    EXPECT_EQ(fileBytes(folder.root() / "fCount.bin"), std::vector<uint8_t>(bytes.begin() + 48, bytes.end()));
    EXPECT_TRUE(std::filesystem::exists(folder.root() / "empty.bin"));
    EXPECT_EQ(std::filesystem::file_size(folder.root() / "empty.bin"), 0u);
    D3D12Texture notBuffer = texture(rig, 4, 4, 1, 1, DXGI_FORMAT_R8_UINT);
    dump.buffer(notBuffer, "bVb");

    const std::vector<float> patches(10, 1.0f); // 40 bytes
    dump.hostList(patches.data(), 40, 2, "patchInst");
    dump.hostList(patches.data(), 40, 5, "bInst");
    const float frame[12] = {};
    dump.exportBlockFile(frame, sizeof frame, "cb_frame");
    EXPECT_EQ(std::filesystem::file_size(folder.root() / "patchInst.bin"), 32u) << "two elements";
    EXPECT_EQ(std::filesystem::file_size(folder.root() / "bInst.bin"), 40u) << "fewer: the whole list";
    EXPECT_EQ(names(dump.listing()),
              (std::vector<std::string>{"tris", "fCount", "empty", "patchInst", "bInst", "cb_frame"}));
    EXPECT_NE(dump.listing().find("  cb_frame        48x1      1 B a texel  "), std::string::npos);
}

TEST(D3D12GroundDumpTest, TheForestBandsComeFromTheCountsCutToTheirCapacities)
{
    EXPECT_TRUE(forestBands(std::vector<uint8_t>(12)).empty()) << "fewer than 16 bytes: no bands";
    std::vector<uint8_t> counts(16);
    const uint32_t words[4] = {3, 0, 300000, 7};
    std::memcpy(counts.data(), words, 16);
    const std::vector<ForestBand> bands = forestBands(counts);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[0].name, "fTrees_b0");
    EXPECT_EQ(bands[0].bytes, 3u * 64);
    EXPECT_EQ(bands[2].bytes, 262144u * 64) << "cut to the band's capacity";
    EXPECT_EQ(bands[2].offset, 2u * 262144 * 64);
    EXPECT_EQ(bands[3].offset, 3u * 262144 * 64);
    EXPECT_EQ(bands[3].bytes, 7u * 64);
}

} // namespace
} // namespace qv::test
