#include "platform/gfx/transfer.h"

#include "platform/gfx/format.h"

#include <gtest/gtest.h>

#include <array>

#include <cstring>
#include <vector>

namespace qv::plat::gfx {
namespace {

// Bytes that tell their position: byte i is (i × 7 + seed) & 0xFF.
std::vector<uint8_t> pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + seed);
    return bytes;
}

std::vector<uint8_t> bytesOf(const Resource& r, uint32_t sub)
{
    const SubresourceLayout l = r.layout(sub);
    std::vector<uint8_t> out(l.sampleBytes);
    if (r.readable())
        std::memcpy(out.data(), r.readable() + l.offset, out.size());
    return out;
}

ResourceShape texture(Format format, uint32_t width, uint32_t height, uint32_t levels = 1, uint32_t samples = 1)
{
    return {Dimension::Texture2D, format, width, height, 1, levels, 1, samples};
}

TEST(GfxTransferTest, BoxCopyMovesExactlyTheBoxedTexels)
{
    Resource source(texture(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4));
    Resource target(texture(DXGI_FORMAT_R8G8B8A8_UNORM, 4, 4));
    std::string reason;
    const std::vector<uint8_t> bytes = pattern(64, 1);
    ASSERT_TRUE(writeRegion(source, 0, nullptr, bytes.data(), 16, 64, reason)) << reason;
    const Box box{1, 1, 0, 3, 3, 1};
    ASSERT_TRUE(copyRegion(target, 0, 0, 2, 0, source, 0, &box, reason)) << reason;

    std::vector<uint8_t> expected(64, 0);
    for (int y = 0; y < 2; ++y)
        std::memcpy(&expected[(2 + y) * 16], &bytes[(1 + y) * 16 + 4], 8);
    EXPECT_EQ(bytesOf(target, 0), expected);
}

TEST(GfxTransferTest, CompressedCopiesTakeWholeBlocksAndReachSmallLevelsEdges)
{
    // BC7 20 × 12 with levels 20×12, 10×6, 5×3.
    Resource source(texture(DXGI_FORMAT_BC7_UNORM, 20, 12, 3));
    Resource target(texture(DXGI_FORMAT_BC7_UNORM, 20, 12, 3));
    std::string reason;
    const std::vector<uint8_t> level0 = pattern(5 * 16 * 3, 3);
    ASSERT_TRUE(writeRegion(source, 0, nullptr, level0.data(), 5 * 16, 0, reason)) << reason;
    const std::vector<uint8_t> level2 = pattern(2 * 16, 9);
    ASSERT_TRUE(writeRegion(source, 2, nullptr, level2.data(), 2 * 16, 0, reason)) << reason;

    // Blocks 1..2 of block rows 1..2 of level 0.
    const Box box{4, 4, 0, 12, 12, 1};
    ASSERT_TRUE(copyRegion(target, 0, 8, 0, 0, source, 0, &box, reason)) << reason;
    std::vector<uint8_t> expected(5 * 16 * 3, 0);
    for (int row = 0; row < 2; ++row)
        std::memcpy(&expected[row * 80 + 2 * 16], &level0[(row + 1) * 80 + 16], 32);
    EXPECT_EQ(bytesOf(target, 0), expected);

    // The last level, 5 × 3, is two blocks; its whole box ends inside them.
    ASSERT_TRUE(copyRegion(target, 2, 0, 0, 0, source, 2, nullptr, reason)) << reason;
    EXPECT_EQ(bytesOf(target, 2), level2);

    const Box misaligned{2, 0, 0, 6, 4, 1};
    EXPECT_FALSE(copyRegion(target, 0, 0, 0, 0, source, 0, &misaligned, reason));
    EXPECT_EQ(reason, "the box (2, 0, 0)–(6, 4, 1) does not lie on the 4 × 4 blocks of BC7_UNORM");
}

TEST(GfxTransferTest, FootprintsRoundTripWithPaddedRows)
{
    Resource source(texture(DXGI_FORMAT_BC7_UNORM, 20, 12));
    Resource back(texture(DXGI_FORMAT_BC7_UNORM, 20, 12));
    std::string reason;
    const std::vector<uint8_t> bytes = pattern(5 * 16 * 3, 5);
    ASSERT_TRUE(writeRegion(source, 0, nullptr, bytes.data(), 80, 0, reason)) << reason;

    Footprint f = footprintOf(source, 0, 256);
    EXPECT_EQ(f.rowPitch, 256u);
    f.offset = 512;
    Resource buffer({Dimension::Buffer, DXGI_FORMAT_UNKNOWN, 512 + 256 * 3});
    ASSERT_TRUE(copyToFootprint(buffer, f, 0, 0, 0, source, 0, nullptr, reason)) << reason;
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(std::memcmp(buffer.readable() + 512 + row * 256, &bytes[row * 80], 80), 0) << row;
    ASSERT_TRUE(copyFromFootprint(back, 0, 0, 0, 0, buffer, f, nullptr, reason)) << reason;
    EXPECT_EQ(bytesOf(back, 0), bytes);

    Resource tooSmall({Dimension::Buffer, DXGI_FORMAT_UNKNOWN, 512 + 256 * 2});
    EXPECT_FALSE(copyToFootprint(tooSmall, f, 0, 0, 0, source, 0, nullptr, reason));
    EXPECT_EQ(reason, "the footprint reaches to byte 1104 of a buffer of 1024");
}

TEST(GfxTransferTest, UnwrittenSourcesCopyAsZeros)
{
    Resource source({Dimension::Buffer, DXGI_FORMAT_UNKNOWN, 32});
    Resource target({Dimension::Buffer, DXGI_FORMAT_UNKNOWN, 32});
    const std::vector<uint8_t> ones(32, 1);
    std::string reason;
    ASSERT_TRUE(writeRegion(target, 0, nullptr, ones.data(), 32, 32, reason)) << reason;
    ASSERT_TRUE(copyBufferRegion(target, 8, source, 0, 16, reason)) << reason;
    EXPECT_FALSE(source.backed());
    std::vector<uint8_t> expected(32, 1);
    std::fill(expected.begin() + 8, expected.begin() + 24, 0);
    EXPECT_EQ(bytesOf(target, 0), expected);
    EXPECT_FALSE(copyBufferRegion(target, 20, source, 0, 16, reason));
    EXPECT_EQ(reason, "a copy of 16 bytes from 0 to 20 reaches past a buffer");
}

TEST(GfxTransferTest, FillsRepeatTheBlockAndKeepMaskedBits)
{
    Resource depth(texture(DXGI_FORMAT_D24_UNORM_S8_UINT, 2, 2));
    std::string reason;
    const uint8_t first[4] = {1, 2, 3, 4};
    ASSERT_TRUE(fillRegion(depth, 0, nullptr, first, 4, reason)) << reason;
    const uint8_t second[4] = {9, 9, 9, 9};
    const uint8_t stencilOnly[4] = {0, 0, 0, 0xFF};
    const Box corner{1, 1, 0, 2, 2, 1};
    ASSERT_TRUE(fillRegion(depth, 0, &corner, second, 4, reason, stencilOnly)) << reason;
    EXPECT_EQ(bytesOf(depth, 0), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 9}));

    // Blocks of two words, and of two bytes: a mask that changes part of a word.
    Resource wide(texture(DXGI_FORMAT_D32_FLOAT_S8X24_UINT, 2, 1));
    const uint8_t ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    const uint8_t fives[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    const uint8_t depthAndStencil[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0};
    ASSERT_TRUE(fillRegion(wide, 0, nullptr, ones, 8, reason)) << reason;
    ASSERT_TRUE(fillRegion(wide, 0, nullptr, fives, 8, reason, depthAndStencil)) << reason;
    EXPECT_EQ(bytesOf(wide, 0), (std::vector<uint8_t>{5, 5, 5, 5, 5, 1, 1, 1, 5, 5, 5, 5, 5, 1, 1, 1}));
    Resource narrow(texture(DXGI_FORMAT_R8G8_UNORM, 2, 1));
    const uint8_t lowNibbles[2] = {0x0F, 0xF0};
    const uint8_t pair[2] = {0xAB, 0xCD};
    ASSERT_TRUE(fillRegion(narrow, 0, nullptr, pair, 2, reason, lowNibbles)) << reason;
    EXPECT_EQ(bytesOf(narrow, 0), (std::vector<uint8_t>{0x0B, 0xC0, 0x0B, 0xC0}));
}

// Four samples of one pixel, each a colour, resolved: a colour format gives their mean, as a
// multisampled picture's edge pixels blend what covers them (sample 0 alone misses a
// primitive whose edge lies at the pixel's centre, as the console's draws do once moved by
// half a pixel); a format of whole numbers has no mean and keeps sample 0.
TEST(GfxTransferTest, AResolveGivesTheMeanOfTheSamples)
{
    struct Row {
        Format format;
        std::array<float, 4> samples; // the first channel of each sample
        float resolved;
    };
    const Row rows[] = {
        {DXGI_FORMAT_R8G8B8A8_UNORM, {0.0f, 1.0f, 1.0f, 0.0f}, 128.0f / 255.0f},
        {DXGI_FORMAT_B8G8R8A8_UNORM, {1.0f, 1.0f, 1.0f, 0.0f}, 191.0f / 255.0f},
        {DXGI_FORMAT_R8_UNORM, {0.0f, 0.0f, 0.0f, 1.0f}, 64.0f / 255.0f},
        {DXGI_FORMAT_R16G16B16A16_FLOAT, {0.0f, 2.0f, 2.0f, 4.0f}, 2.0f},
        {DXGI_FORMAT_R11G11B10_FLOAT, {0.0f, 1.0f, 1.0f, 2.0f}, 1.0f},
        {DXGI_FORMAT_R32_FLOAT, {0.25f, 0.5f, 0.75f, 1.0f}, 0.625f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(formatName(row.format));
        Resource multi(texture(row.format, 1, 1, 1, 4));
        Resource single(texture(row.format, 1, 1));
        const uint32_t bytes = formatInfo(row.format).blockBytes;
        uint8_t* memory = multi.writable();
        ASSERT_NE(memory, nullptr);
        std::string reason;
        for (uint32_t s = 0; s < 4; ++s) {
            const float colour[4] = {row.samples[s], 0.0f, 0.0f, 1.0f};
            ASSERT_TRUE(encodeColour(row.format, colour, memory + multi.layout(0).sampleBytes * s, reason)) << reason;
        }
        ASSERT_TRUE(resolveSamples(single, 0, multi, 0, row.format, reason)) << reason;
        float colour[4];
        ASSERT_TRUE(decodeColour(row.format, single.readable(), colour));
        EXPECT_NEAR(colour[0], row.resolved, 1e-3f);
        EXPECT_EQ(std::memcmp(single.readable(), memory, bytes) == 0, row.samples[0] == row.resolved);
    }

    Resource multi(texture(DXGI_FORMAT_R32_UINT, 2, 1, 1, 4));
    Resource single(texture(DXGI_FORMAT_R32_UINT, 2, 1));
    uint8_t* bytes = multi.writable();
    ASSERT_NE(bytes, nullptr);
    for (uint32_t s = 0; s < 4; ++s) {
        const uint32_t texels[2] = {100 + s, 200 + s};
        std::memcpy(bytes + s * 8, texels, 8);
    }
    std::string reason;
    ASSERT_TRUE(resolveSamples(single, 0, multi, 0, DXGI_FORMAT_R32_UINT, reason)) << reason;
    uint32_t texels[2];
    std::memcpy(texels, single.readable(), 8);
    EXPECT_EQ(texels[0], 100u);
    EXPECT_EQ(texels[1], 200u);
    EXPECT_FALSE(resolveSamples(multi, 0, single, 0, DXGI_FORMAT_R32_UINT, reason));
}

} // namespace
} // namespace qv::plat::gfx
