#include "render/d3d12/ground/d3d12_ground_parts.h"

#include "render/d3d12/device/d3d12_readbacks.h"
#include "render/d3d12/pipelines/d3d12_mip_chain_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace qv::test {
namespace {

TEST(D3D12GroundPartsTest, TheTwentyFiveSlotsHaveTheirRegistersFormatsAndMessages)
{
    struct Row {
        const char* name;
        uint32_t binding;
        DXGI_FORMAT format;
        bool chain;
        const char* message;
    };
    const DXGI_FORMAT buffer = DXGI_FORMAT_UNKNOWN;
    const Row rows[kGroundSlots] = {
        {"height", 8, DXGI_FORMAT_R16_UNORM, true, "the height texture was refused: "},
        {"cover", 10, DXGI_FORMAT_R8_UINT, false, "the cover texture was refused: "},
        {"colour", 9, DXGI_FORMAT_R8G8B8A8_UNORM, true, "the colour texture was refused: "},
        {"pages", 12, DXGI_FORMAT_R8_UINT, false, "the page textures were refused: "},
        {"pal", 13, DXGI_FORMAT_R8G8B8A8_UNORM, false, "the palette texture was refused: "},
        {"kind", 16, DXGI_FORMAT_R16_UINT, false, "the kind map was refused: "},
        {"canopy", 29, DXGI_FORMAT_R8G8B8A8_UNORM, true, "the canopy tiles were refused: "},
        {"canopyAlb", 30, DXGI_FORMAT_R8G8B8A8_UNORM, true, "the canopy albedo was refused: "},
        {"density", 20, DXGI_FORMAT_R8G8B8A8_UNORM, false, "the forest map was refused: "},
        {"tBareMap", 56, DXGI_FORMAT_R8G8B8A8_UNORM, false, "the bare map was refused: "},
        {"tBareTex", 57, DXGI_FORMAT_R8G8B8A8_UNORM, true, "the folder's look's pictures were refused: "},
        {"water", 31, DXGI_FORMAT_R8G8B8A8_UNORM, true, "the water's fields were refused: "},
        {"tris", 15, buffer, false, "the tile triangles were refused: "},
        {"tZoneCells", 58, DXGI_FORMAT_R16_UINT, false, "the sites' zones were refused: "},
        {"tZoneSdf", 59, DXGI_FORMAT_R8_UNORM, false, "the sites' zones were refused: "},
        {"tTrackCells", 54, DXGI_FORMAT_R32_UINT, false, "the tracks were refused: "},
        {"tTrackSdf", 55, DXGI_FORMAT_R8G8_UNORM, false, "the tracks were refused: "},
        {"tPlanSdf", 79, DXGI_FORMAT_R8G8B8A8_UNORM, false, "the plans were refused: "},
        {"tWays", 80, buffer, false, "the runways and taxiways were refused: "},
        {"tDetail_", 76, DXGI_FORMAT_R16_SNORM, false, "the relief's detail was refused: "},
        {"kindTri", 17, buffer, false, "the tile triangles were refused: "},
        {"bVb", 18, buffer, false, "the building geometry was refused: "},
        {"bKind", 19, buffer, false, "the building geometry was refused: "},
        {"fClusters", 23, buffer, false, "the forest's placements were refused: "},
        {"fKind", 24, buffer, false, "the forest's placements were refused: "},
    };
    for (size_t i = 0; i < kGroundSlots; ++i) {
        const GroundSlotInfo& got = kGroundSlotTable[i];
        EXPECT_STREQ(got.name, rows[i].name) << i;
        EXPECT_EQ(got.binding, rows[i].binding) << rows[i].name;
        EXPECT_EQ(got.format, rows[i].format) << rows[i].name;
        EXPECT_EQ(got.chain, rows[i].chain) << rows[i].name;
        EXPECT_STREQ(got.message, rows[i].message) << rows[i].name;
    }
    EXPECT_EQ(&groundSlot(GroundSlot::ForestKinds), &kGroundSlotTable[24]);
    EXPECT_EQ(groundLevels(4096, 2048, true), 13u);
    EXPECT_EQ(groundLevels(4096, 2048, false), 1u);
    EXPECT_EQ(groundLevels(1, 1, true), 1u);
}

TEST(D3D12GroundPartsTest, BufferPartsArePaddedOrCutToWholeElementsAndPalettesConverted)
{
    struct Case {
        size_t floats;
        size_t bytes;
    };
    for (const Case& c : {Case{0, 16}, Case{3, 16}, Case{5, 16}, Case{10, 32}, Case{8, 32}}) {
        std::vector<float> list(c.floats);
        for (size_t i = 0; i < list.size(); ++i)
            list[i] = float(i + 1);
        const std::vector<uint8_t> bytes = floatPartBytes(list);
        ASSERT_EQ(bytes.size(), c.bytes) << c.floats << " floats";
        for (size_t i = 0; i < c.bytes / 4; ++i) {
            float value = 0;
            std::memcpy(&value, &bytes[i * 4], 4);
            EXPECT_EQ(value, i < c.floats ? float(i + 1) : 0.0f) << c.floats << " floats, word " << i;
        }
    }
    EXPECT_EQ(paletteTexel(0x8000), 0xFF000000u);
    EXPECT_EQ(paletteTexel(0x7FFF), 0x00F8F8F8u);
    EXPECT_EQ(paletteTexel(0x001F | 0x8000), 0xFF0000F8u) << "red in byte 0";

    const std::vector<float> ways = waysFloats({1, 2, 3}, {7, 8});
    ASSERT_EQ(ways.size(), 3074u);
    EXPECT_EQ(ways[2], 3.0f);
    EXPECT_EQ(ways[3], 0.0f);
    EXPECT_EQ(ways[3072], 7.0f) << "the cells' lists from element 768 on";
}

TEST(D3D12GroundPartsTest, TheUploadsTimingLineIsRoundedAndCut)
{
    EXPECT_EQ(groundUploadLine(27, 12.4, 5.6, 1.2, 40.4, 3.49),
              "staged by 27 workers in 12 (the longest 6, the city's 1; 40 of work in all), made and recorded here "
              "in 3");
    const std::string cut = groundUploadLine(3, 1e200, 1e200, 0, 0, 0);
    EXPECT_EQ(cut.size(), 239u);
    EXPECT_EQ(cut.rfind("staged by 3 workers in 9", 0), 0u) << cut;
}

TEST(D3D12GroundPartsTest, AStagingFailureIsThePartsOwnRefusal)
{
    GroundPart part;
    part.message = "the kind map was refused: ";
    part.stage = [](D3D12Staged&) { throw std::runtime_error("out of memory for the kinds"); };
    runStagingJob(part);
    EXPECT_EQ(part.staged.text, "out of memory for the kinds");
    part.staged.text.clear();
    part.stage = [](D3D12Staged&) { throw 7; };
    runStagingJob(part);
    EXPECT_EQ(part.staged.text, "the staging failed");
    EXPECT_GE(part.stagingMs, 0.0);
}

// Parts staged on workers together, then made and recorded here, through the Vulkan
// executor on lavapipe: a chained colour layer with its levels drawn, a two-layer page
// array, a buffer and the refusals.
using D3D12GroundPartsRecordTest = MipChainRig;

TEST_F(D3D12GroundPartsRecordTest, StagedPartsBecomeTheirSlotsTexturesAndBuffers)
{
    std::vector<uint32_t> colour(64 * 32, 0xFF204080u);
    std::vector<uint8_t> pages(2 * 8 * 4);
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i] = uint8_t(i);
    std::array<D3D12Texture, kGroundSlots> slots;
    std::string reason;
    {
        GroundPartQueue queue(r.rig.gpu);
        queue.queueTexturePart(GroundSlot::Colour, 64, 32, colour.data(), 64 * 4);
        queue.queueTexturePart(GroundSlot::Pages, 8, 4, pages.data(), 8, 2, 32);
        queue.queueBufferPart(GroundSlot::Triangles, [] { return std::vector<float>{1, 2, 3, 4, 5, 6}; });
        queue.waitAll();
        for (GroundPart& part : queue.parts())
            ASSERT_TRUE(
                recordGroundPart(r.rig.gpu, r.pipelines, state, chain, part, slots[size_t(part.target)], reason))
                << reason;
    }
    D3D12Texture& colourSlot = slots[size_t(GroundSlot::Colour)];
    EXPECT_EQ(colourSlot.format, DXGI_FORMAT_R8G8B8A8_UNORM);
    ASSERT_EQ(colourSlot.mipLevels, 7u);
    std::vector<uint8_t> bytes;
    uint32_t width = 0, rows = 0;
    ASSERT_TRUE(readSubresource(r.rig.gpu, colourSlot, 6, 4, bytes, width, rows, reason)) << reason;
    EXPECT_EQ(width, 1u);
    uint32_t lowest = 0;
    std::memcpy(&lowest, bytes.data(), 4);
    EXPECT_EQ(lowest, 0xFF204080u) << "the chain drew the 1 × 1 level from the uploaded top";

    D3D12Texture& pageSlot = slots[size_t(GroundSlot::Pages)];
    EXPECT_EQ(pageSlot.slices, 2u);
    EXPECT_EQ(pageSlot.mipLevels, 1u);
    ASSERT_TRUE(readSubresource(r.rig.gpu, pageSlot, 1, 1, bytes, width, rows, reason)) << reason;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::vector<uint8_t>(pages.begin() + 32, pages.end()));

    D3D12Texture& tris = slots[size_t(GroundSlot::Triangles)];
    EXPECT_TRUE(tris.isBuffer);
    EXPECT_EQ(tris.byteSize, 16u) << "six floats are one whole element";
}

TEST_F(D3D12GroundPartsRecordTest, NothingStagedOrARefusedTextureGivesThePartsMessage)
{
    std::array<D3D12Texture, kGroundSlots> slots;
    std::string reason;
    GroundPartQueue queue(r.rig.gpu);
    queue.queueTexturePart(GroundSlot::Kinds, 0, 0, nullptr, 0);
    r.rig.gpu.setRefusalThreshold(1024);
    std::vector<uint16_t> heights(256 * 256);
    queue.queueTexturePart(GroundSlot::Height, 256, 256, heights.data(), 512);
    queue.waitAll();
    EXPECT_FALSE(recordGroundPart(r.rig.gpu, r.pipelines, state, chain, queue.parts()[0], slots[5], reason));
    EXPECT_EQ(reason, "the kind map was refused: nothing to stage");
    EXPECT_FALSE(recordGroundPart(r.rig.gpu, r.pipelines, state, chain, queue.parts()[1], slots[0], reason));
    EXPECT_EQ(reason.rfind("the height texture was refused: ", 0), 0u) << reason;
    EXPECT_GT(reason.size(), std::string("the height texture was refused: ").size()) << "with the device's words";

    D3D12MipChain bare;
    r.rig.gpu.setRefusalThreshold(0);
    GroundPartQueue again(r.rig.gpu);
    again.queueTexturePart(GroundSlot::Height, 256, 256, heights.data(), 512);
    again.waitAll();
    EXPECT_FALSE(recordGroundPart(r.rig.gpu, r.pipelines, state, bare, again.parts()[0], slots[0], reason));
    EXPECT_EQ(reason, "the height texture was refused: its mip chain was not made: ");
}

} // namespace
} // namespace qv::test
