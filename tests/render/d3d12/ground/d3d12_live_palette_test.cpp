// The modern ground's live palette on the Direct3D 12 device: a row of 16 texels for every
// 256 bytes (64 floats) of the stage's palette, written only when the palette's generation changes, made
// again when its row count changes, and a refused texture keeps no generation, so that the
// next frame tries again.
#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/ground/d3d12_modern_ground.h"

#include <cstring>
#include <numeric>

namespace qv::test {
namespace {

// A palette of the given floats, counting up from `first`.
std::vector<float> palette(uint32_t floats, float first)
{
    std::vector<float> values(floats);
    std::iota(values.begin(), values.end(), first);
    return values;
}

std::vector<float> heldValues(D3D12GpuRig& rig, D3D12Texture& live)
{
    std::vector<uint8_t> bytes;
    uint32_t width = 0, rows = 0;
    std::string failure;
    if (!readSubresource(rig.gpu, live, 0, 16, bytes, width, rows, failure)) {
        ADD_FAILURE() << failure;
        return {};
    }
    std::vector<float> values(bytes.size() / 4);
    std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

TEST(D3D12LivePaletteTest, RowsOfSixtyFourFloatsAreHeldForTheirGeneration)
{
    D3D12GpuRig rig(false);
    D3D12ModernGround ground;
    EXPECT_FALSE(ground.holdLivePalette(rig.gpu, palette(63, 0), 1)) << "under one row: nothing to hold";
    EXPECT_FALSE(ground.live.resource);

    ASSERT_TRUE(ground.holdLivePalette(rig.gpu, palette(130, 0), 1)); // two whole rows; the rest is left out
    EXPECT_EQ(ground.live.width, 16u);
    EXPECT_EQ(ground.live.height, 2u);
    EXPECT_EQ(ground.live.format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    EXPECT_EQ(ground.liveGeneration, 1u);
    EXPECT_EQ(heldValues(rig, ground.live), palette(128, 0));

    // The same generation writes nothing; a new one is written into the same texture.
    ID3D12Resource* texture = ground.live.resource.Get();
    ASSERT_TRUE(ground.holdLivePalette(rig.gpu, palette(128, 1000), 1));
    EXPECT_EQ(heldValues(rig, ground.live), palette(128, 0));
    ASSERT_TRUE(ground.holdLivePalette(rig.gpu, palette(128, 1000), 2));
    EXPECT_EQ(ground.live.resource.Get(), texture);
    EXPECT_EQ(heldValues(rig, ground.live), palette(128, 1000));

    // Another row count makes the texture again.
    ASSERT_TRUE(ground.holdLivePalette(rig.gpu, palette(192, 5), 3));
    EXPECT_EQ(ground.live.height, 3u);
    EXPECT_EQ(heldValues(rig, ground.live), palette(192, 5));

    // A refused texture leaves none and keeps the generation it held, so the next frame
    // tries again.
    rig.gpu.setRefusalThreshold(1);
    EXPECT_FALSE(ground.holdLivePalette(rig.gpu, palette(256, 0), 4));
    EXPECT_FALSE(ground.live.resource);
    EXPECT_EQ(ground.liveGeneration, 3u);
    rig.gpu.setRefusalThreshold(0);
    ASSERT_TRUE(ground.holdLivePalette(rig.gpu, palette(256, 0), 4));
    EXPECT_EQ(ground.live.height, 4u);
    EXPECT_EQ(ground.liveGeneration, 4u);
}

} // namespace
} // namespace qv::test
