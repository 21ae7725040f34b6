// The race's wall texture file: its header, and stone blocks with mortar where expected,
// with no clear texel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "wall_texture.h"

namespace qv {
namespace {

uint16_t word16(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

struct TexelCase {
    uint32_t x;
    uint32_t y;
    uint16_t texel;
};

TEST(WallTextureTest, WritesStoneBlocksAfterItsHeader)
{
    const std::vector<uint8_t> bytes = writeWallTexture(32, 24);
    ASSERT_EQ(bytes.size(), wallTextureHeaderBytes + 32 * 24 * 2);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QVTX");
    EXPECT_EQ(word16(bytes, 4), 32u);
    EXPECT_EQ(word16(bytes, 6), 24u);
    const uint16_t mortar = 10 * 0x421;
    const TexelCase cases[] = {
        // The first row of blocks, its joints and the mortar below it.
        {0, 0, 18 * 0x421},
        {15, 0, mortar},
        {16, 0, 20 * 0x421},
        {31, 0, mortar},
        {3, 7, mortar},
        // The second row's joints half a block along.
        {0, 8, 24 * 0x421},
        {7, 8, mortar},
        {8, 8, 18 * 0x421},
        // The third row, and the last texel.
        {30, 22, 24 * 0x421},
        {31, 23, mortar},
    };
    for (const TexelCase& c : cases)
        EXPECT_EQ(word16(bytes, wallTextureHeaderBytes + 2 * (c.y * 32 + c.x)), c.texel) << c.x << ", " << c.y;
    for (size_t at = wallTextureHeaderBytes; at < bytes.size(); at += 2)
        ASSERT_NE(word16(bytes, at), 0u) << "a clear texel at " << at;
}

} // namespace
} // namespace qv
