#include "test_paths.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

uint32_t word(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(GuestProgramTest, StoreLoopHasAConsoleExecutableHeader)
{
    const std::vector<uint8_t> exe = readFile(std::string(QV_GUEST_DIR) + "/store_loop.exe");
    ASSERT_GT(exe.size(), 2048u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(exe.data()), 8), "PS-X EXE");
    const uint32_t pc = word(exe, 16);
    const uint32_t textAddress = word(exe, 24);
    const uint32_t textSize = word(exe, 28);
    EXPECT_EQ(textAddress, 0x80010000u);
    EXPECT_EQ(pc, 0x80010000u);
    EXPECT_EQ(word(exe, 20), 0u);
    EXPECT_EQ(word(exe, 48), 0x801FFFF0u);
    EXPECT_EQ(textSize % 2048, 0u);
    EXPECT_EQ(exe.size(), 2048u + textSize);
    // The entry's first instruction is the start-up code's "lui $sp, 0x801f".
    EXPECT_EQ(word(exe, 2048 + (pc - textAddress)), 0x3C1D801Fu);
}

TEST(GuestProgramTest, StoreLoopStoresItsValue)
{
    // The known value is assembled into the text as lui plus ori or addiu.
    const std::vector<uint8_t> exe = readFile(std::string(QV_GUEST_DIR) + "/store_loop.exe");
    ASSERT_GT(exe.size(), 2048u);
    bool high = false, low = false;
    for (size_t at = 2048; at + 4 <= exe.size(); at += 4) {
        const uint32_t w = word(exe, at);
        high |= (w >> 26) == 0x0F && (w & 0xFFFF) == 0x51ED;
        low |= ((w >> 26) == 0x0D || (w >> 26) == 0x09) && (w & 0xFFFF) == 0x5EED;
    }
    EXPECT_TRUE(high && low);
}
