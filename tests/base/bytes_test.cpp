#include "base/bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace {

const std::array<uint8_t, 6> sample = {0x01, 0x80, 0xFE, 0xFF, 0x7F, 0x10};

} // namespace

TEST(BytesTest, ReadsInEitherOrder)
{
    EXPECT_EQ(qv::le16(sample.data()), 0x8001);
    EXPECT_EQ(qv::le16(sample.data() + 2), 0xFFFE);
    EXPECT_EQ(qv::le32(sample.data()), 0xFFFE8001u);
    EXPECT_EQ(qv::le32(sample.data() + 2), 0x107FFFFEu);
    EXPECT_EQ(qv::be32(sample.data()), 0x0180FEFFu);
    // A signed half read through le16 keeps its sign.
    EXPECT_EQ(int16_t(qv::le16(sample.data() + 2)), -2);
}

TEST(BytesTest, WritesReadBackAndTouchNothingElse)
{
    std::array<uint8_t, 8> bytes{};
    bytes.fill(0xAA);
    qv::putLe16(&bytes[1], 0x1234);
    EXPECT_EQ(bytes, (std::array<uint8_t, 8>{0xAA, 0x34, 0x12, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
    bytes.fill(0xAA);
    qv::putLe32(&bytes[2], 0x89ABCDEF);
    EXPECT_EQ(bytes, (std::array<uint8_t, 8>{0xAA, 0xAA, 0xEF, 0xCD, 0xAB, 0x89, 0xAA, 0xAA}));
    EXPECT_EQ(qv::le32(&bytes[2]), 0x89ABCDEFu);
    bytes.fill(0xAA);
    qv::putBe32(&bytes[3], 0x89ABCDEF);
    EXPECT_EQ(bytes, (std::array<uint8_t, 8>{0xAA, 0xAA, 0xAA, 0x89, 0xAB, 0xCD, 0xEF, 0xAA}));
    EXPECT_EQ(qv::be32(&bytes[3]), 0x89ABCDEFu);
}

TEST(BytesTest, CheckedReadsStopAtTheEndOfTheSpan)
{
    constexpr size_t huge = std::numeric_limits<size_t>::max();
    struct Case {
        size_t at;
        bool has16;
        bool has32;
    };
    const Case cases[] = {
        {0, true, true},          {2, true, true},      // the last four bytes
        {3, true, false},         {4, true, false},     // the last two bytes
        {5, false, false},        {6, false, false},    // just past the end
        {7, false, false},        {huge, false, false}, // would wrap an at + 4 test round to a small number
        {huge - 2, false, false},
    };
    for (const Case& c : cases) {
        uint16_t half = 0x5555;
        uint32_t word = 0x55555555;
        EXPECT_EQ(qv::readLe16(sample, c.at, half), c.has16) << c.at;
        EXPECT_EQ(qv::readLe32(sample, c.at, word), c.has32) << c.at;
        EXPECT_EQ(half, c.has16 ? qv::le16(&sample[c.at]) : 0x5555) << c.at;
        EXPECT_EQ(word, c.has32 ? qv::le32(&sample[c.at]) : 0x55555555u) << c.at;
    }
}

TEST(BytesTest, CheckedReadsOfAnEmptySpanFail)
{
    uint16_t half = 0;
    uint32_t word = 0;
    EXPECT_FALSE(qv::readLe16({}, 0, half));
    EXPECT_FALSE(qv::readLe32({}, 0, word));
}
