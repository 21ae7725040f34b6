#include "render/d3d12/d3d12_staged_uploads.h"

#include "d3d12_gpu_rig.h"
#include "render/d3d12/d3d12_staged.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(StagedUploadsTest, BytesAreCopiedIntoTheirOwnBuffer)
{
    test::D3D12GpuRig rig(true);
    D3D12Staged staged;
    EXPECT_FALSE(stageBytes(rig.gpu, nullptr, 0, staged));
    EXPECT_EQ(staged.text, "nothing to stage");
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    ASSERT_TRUE(stageBytes(rig.gpu, bytes.data(), bytes.size(), staged)) << staged.text;
    EXPECT_EQ(staged.byteSize, 5u);
    EXPECT_TRUE(staged.text.empty());
    EXPECT_EQ(std::vector<uint8_t>(staged.staging.mapped, staged.staging.mapped + 5), bytes);
}

TEST(StagedUploadsTest, LevelsAreLaidOutAsATextureCopyWantsThem)
{
    test::D3D12GpuRig rig(true);
    std::vector<uint8_t> level0(10 * 4 * 3), level1(5 * 4 * 2);
    for (size_t i = 0; i < level0.size(); ++i)
        level0[i] = uint8_t(i);
    for (size_t i = 0; i < level1.size(); ++i)
        level1[i] = uint8_t(200 + i);
    const StagedLevel levels[] = {{level0.data(), 40, 10, 3, 4, 0}, {level1.data(), 20, 5, 2, 4, 1}};
    D3D12Staged staged;
    ASSERT_TRUE(stageTexels(rig.gpu, levels, staged)) << staged.text;
    ASSERT_EQ(staged.footprints.size(), 2u);
    EXPECT_EQ(staged.footprints[0].rowPitch, 256u);
    EXPECT_EQ(staged.footprints[1].offset, 1024u); // 768 rounded up to 512
    EXPECT_EQ(staged.footprints[1].subresource, 1u);
    EXPECT_EQ(staged.byteSize, 1024u + 512u);
    EXPECT_EQ(staged.staging.mapped[256 + 3], level0[40 + 3]); // row 1 at its pitch
    EXPECT_EQ(staged.staging.mapped[1024 + 256], level1[20]);

    const StagedLevel empty[] = {{level0.data(), 40, 0, 0, 4, 0}};
    EXPECT_FALSE(stageTexels(rig.gpu, empty, staged));
    EXPECT_EQ(staged.text, "nothing to stage");
    EXPECT_TRUE(staged.footprints.empty());
    EXPECT_FALSE(staged.staging.resource); // the earlier buffer went back
}

} // namespace
} // namespace qv
