#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "console/exe_header.h"

namespace {

void putWord(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = uint8_t(value >> (8 * i));
}

std::vector<uint8_t> headerBytes(std::size_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), "PS-X EXE", 8);
    return bytes;
}

TEST(ExeHeaderTest, ReadsEachFieldAtItsOffset)
{
    std::vector<uint8_t> bytes = headerBytes(2048 + 16);
    const uint32_t words[] = {0x80010080, 0x80020000, 0x80010000, 16,         0x80030000,
                              0x40,       0x80040000, 0x100,      0x801FF000, 0x800};
    for (std::size_t i = 0; i < std::size(words); ++i)
        putWord(bytes, 16 + 4 * i, words[i]);
    qv::ExeHeader header;
    ASSERT_TRUE(qv::readExeHeader(bytes, header));
    EXPECT_EQ(header.entry, 0x80010080u);
    EXPECT_EQ(header.gp, 0x80020000u);
    EXPECT_EQ(header.textAddress, 0x80010000u);
    EXPECT_EQ(header.textSize, 16u);
    EXPECT_EQ(header.bssAddress, 0x80040000u);
    EXPECT_EQ(header.bssSize, 0x100u);
    EXPECT_EQ(header.stackAddress, 0x801FF000u);
    EXPECT_EQ(header.stackSize, 0x800u);
    EXPECT_TRUE(header.textFits(bytes.size()));
}

TEST(ExeHeaderTest, RefusesShortFilesAndOtherMagic)
{
    qv::ExeHeader header;
    EXPECT_FALSE(qv::readExeHeader(headerBytes(2047), header));
    std::vector<uint8_t> other = headerBytes(4096);
    other[7] = 'X';
    EXPECT_FALSE(qv::readExeHeader(other, header));
    EXPECT_TRUE(qv::readExeHeader(headerBytes(2048), header));
}

TEST(ExeHeaderTest, TextFitsOnlyWhenTheFileHoldsItWithoutWrapping)
{
    const struct {
        uint32_t textSize;
        std::size_t fileSize;
        bool fits;
    } cases[] = {
        {0, 2048, true}, {8, 2056, true}, {8, 2055, false}, {0xFFFFFFFF - 2047, 2048, false}, {0xFFFFFFFF, 4096, false},
    };
    for (const auto& c : cases) {
        qv::ExeHeader header;
        header.textSize = c.textSize;
        EXPECT_EQ(header.textFits(c.fileSize), c.fits) << c.textSize << " in " << c.fileSize;
    }
}

} // namespace
