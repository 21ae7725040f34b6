#include "d3d12_gpu_rig.h"

#include "render/d3d12/device/d3d12_staged.h"
#include "render/pass_prep/city_upload.h"
#include "world/terrain/ground_meadow.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qv::test {
namespace {

TEST(D3D12GpuStagingTest, LevelsAreLaidOutAtTheCopyAlignmentsWithTheirRowsCopied)
{
    D3D12GpuRig rig(true);
    std::vector<uint8_t> first(100 * 4 * 3), second(100 * 4 * 3);
    std::iota(first.begin(), first.end(), uint8_t(0));
    std::iota(second.begin(), second.end(), uint8_t(7));
    const std::vector<D3D12TexelLevel> levels = {{first.data(), 400, 100, 3, 4, 0}, {second.data(), 400, 100, 3, 4, 1}};
    D3D12Staged staged;
    ASSERT_TRUE(rig.gpu.stageTexels(levels, staged)) << staged.text;
    ASSERT_EQ(staged.footprints.size(), 2u);
    EXPECT_EQ(staged.footprints[0].offset, 0u);
    EXPECT_EQ(staged.footprints[0].rowPitch, 512u);
    EXPECT_EQ(staged.footprints[1].offset, 1536u);
    EXPECT_EQ(staged.footprints[1].subresource, 1u);
    EXPECT_EQ(staged.byteSize, 3072u);
    // Row 2 of the second level sits at 1536 + 2 × 512.
    EXPECT_EQ(std::memcmp(staged.staging.mapped + 1536 + 1024, second.data() + 800, 400), 0);
    EXPECT_EQ(std::memcmp(staged.staging.mapped + 512, first.data() + 400, 400), 0);

    // A texel of four bytes takes a row of 256.
    const uint32_t one = 0x01020304;
    ASSERT_TRUE(rig.gpu.stageTexels({{&one, 4, 1, 1, 4, 0}}, staged));
    EXPECT_EQ(staged.footprints[0].rowPitch, 256u);
    EXPECT_EQ(staged.byteSize, 256u);

    // Nothing to stage: no levels, no texels, or a level without its source; no buffer kept.
    for (const std::vector<D3D12TexelLevel>& none :
         {std::vector<D3D12TexelLevel>{}, {{&one, 4, 0, 1, 4, 0}}, {{nullptr, 4, 1, 1, 4, 0}}}) {
        EXPECT_FALSE(rig.gpu.stageTexels(none, staged));
        EXPECT_EQ(staged.text, "nothing to stage");
        EXPECT_EQ(staged.staging.resource, nullptr);
        EXPECT_TRUE(staged.footprints.empty());
    }
    ASSERT_TRUE(rig.gpu.stageBytes(&one, 4, staged));
    EXPECT_FALSE(rig.gpu.stageBytes(&one, 0, staged));
    EXPECT_EQ(staged.text, "nothing to stage");
    EXPECT_EQ(staged.staging.resource, nullptr) << "the earlier buffer is let go";
    EXPECT_EQ(staged.byteSize, 0u);
}

TEST(D3D12GpuStagingTest, TheCitysTexturesAreStagedLevelByLevelAndItsBuffersEachInTheirOwn)
{
    D3D12GpuRig rig(true);
    // A ground with its town field and an 8 × 4 meadow of three more levels; no designed city.
    GroundMeadow meadow;
    meadow.colourAcross = 8;
    meadow.colourDown = 4;
    meadow.colour.assign(8 * 4 * 4, 9);
    meadow.mips = {std::vector<uint8_t>(4 * 2 * 4, 5), std::vector<uint8_t>(2 * 1 * 4, 6), std::vector<uint8_t>(4, 7)};
    const std::vector<uint8_t> town(6 * 2, 3);
    LoadedGround ground;
    ground.meadow = &meadow;
    ground.town = town;
    ground.townWidth = 6;
    ground.townHeight = 2;
    CityUpload upload;
    std::vector<D3D12Staged> buffers(3), textures;
    rig.gpu.stageCity(ground, upload, buffers, textures);
    EXPECT_TRUE(buffers.empty());
    ASSERT_EQ(textures.size(), 2u);
    ASSERT_EQ(textures[0].footprints.size(), 1u);
    EXPECT_EQ(textures[0].footprints[0].width, 6u);
    EXPECT_EQ(textures[0].footprints[0].rowPitch, 256u) << "one byte a texel";
    const D3D12Staged& colour = textures[1];
    ASSERT_EQ(colour.footprints.size(), 4u) << colour.text;
    const std::array<std::array<uint32_t, 2>, 4> sizes = {{{8, 4}, {4, 2}, {2, 1}, {1, 1}}};
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(colour.footprints[k].width, sizes[k][0]);
        EXPECT_EQ(colour.footprints[k].height, sizes[k][1]);
        EXPECT_EQ(colour.footprints[k].subresource, k);
        EXPECT_EQ(colour.footprints[k].offset % 512, 0u);
    }
    EXPECT_EQ(colour.staging.mapped[colour.footprints[3].offset], 7);
    EXPECT_EQ(colour.staging.mapped[colour.footprints[1].offset + 256 + 12], 5) << "level 1's second row";
}

} // namespace
} // namespace qv::test
