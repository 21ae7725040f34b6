#include "render/d3d12/ground/d3d12_ground_patch.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/pipelines/d3d12_mip_chain_rig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::test {
namespace {

// Through the Vulkan executor on lavapipe: an 8 × 8 ground's maps on the device, then
// patched in rectangles.
class D3D12GroundPatchTest : public MipChainRig {
protected:
    void SetUp() override
    {
        MipChainRig::SetUp();
        std::string reason;
        GroundPartQueue queue(r.rig.gpu);
        queue.queueTexturePart(GroundSlot::Height, 8, 8, heights.data(), 16);
        queue.queueTexturePart(GroundSlot::Cover, 8, 8, cover.data(), 8);
        queue.queueTexturePart(GroundSlot::Colour, 8, 8, colour.data(), 32);
        queue.waitAll();
        for (GroundPart& part : queue.parts())
            ASSERT_TRUE(
                recordGroundPart(r.rig.gpu, r.pipelines, state, chain, part, slots[size_t(part.target)], reason))
                << reason;
        maps = {heights.data(), 8, cover.data(), colour.data(), 8, nullptr, 0};
    }
    std::vector<uint8_t> level(GroundSlot slot, uint32_t subresource, uint32_t bytesPerTexel)
    {
        std::vector<uint8_t> bytes;
        uint32_t width = 0, rows = 0;
        std::string failure;
        EXPECT_TRUE(
            readSubresource(r.rig.gpu, slots[size_t(slot)], subresource, bytesPerTexel, bytes, width, rows, failure))
            << failure;
        return bytes;
    }

    std::vector<uint16_t> heights = std::vector<uint16_t>(64, 1000);
    std::vector<uint8_t> cover = std::vector<uint8_t>(64, 3);
    std::vector<uint32_t> colour = std::vector<uint32_t>(64, 0xFF000000u);
    std::array<D3D12Texture, kGroundSlots> slots;
    GroundMaps maps;
    GroundPatchRecord record;
};

TEST_F(D3D12GroundPatchTest, OnlyTheRectanglesAreUploadedAndTheChainsMadeAgain)
{
    for (uint32_t y = 2; y < 6; ++y)
        for (uint32_t x = 2; x < 6; ++x) {
            heights[y * 8 + x] = 5000;
            cover[y * 8 + x] = 9;
        }
    // The whole colour map turns white, but only its top row is handed over.
    std::fill(colour.begin(), colour.end(), 0xFFFFFFFFu);
    GroundPatchRects rects;
    rects.heights = {2, 2, 4, 4};
    rects.surface = {0, 0, 8, 1};
    rects.kinds = {0, 0, 8, 8}; // no kind map: ignored
    patchGround(r.rig.gpu, r.pipelines, state, chain, slots, maps, rects, record);
    EXPECT_EQ(record.patches, 1u);
    EXPECT_EQ(record.status, "");

    std::vector<uint8_t> h = level(GroundSlot::Height, 0, 2);
    uint16_t at[2];
    std::memcpy(&at[0], &h[(2 * 8 + 2) * 2], 2);
    std::memcpy(&at[1], &h[(1 * 8 + 2) * 2], 2);
    EXPECT_EQ(at[0], 5000u) << "inside the rectangle";
    EXPECT_EQ(at[1], 1000u) << "outside it";
    const std::vector<uint8_t> c = level(GroundSlot::Cover, 0, 1);
    EXPECT_EQ(c[0], 3) << "the cover's own rows outside the rectangle stay";
    const std::vector<uint8_t> top = level(GroundSlot::Colour, 0, 4);
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(top[8 * 4], 0) << "the second row was not handed over";
    const std::vector<uint8_t> lowest = level(GroundSlot::Colour, 3, 4);
    EXPECT_NEAR(lowest[0], 255 / 8.0, 1.5) << "the chain drawn again from the patched top: one row of eight";
}

TEST_F(D3D12GroundPatchTest, EmptyRectanglesUploadNothingButStillCount)
{
    const uint64_t chains = chain.chainsMade();
    patchGround(r.rig.gpu, r.pipelines, state, chain, slots, maps, GroundPatchRects{}, record);
    EXPECT_EQ(record.patches, 1u);
    EXPECT_GE(record.lastMs, 0.0);
    EXPECT_EQ(chain.chainsMade(), chains);
}

} // namespace
} // namespace qv::test
