#include <gtest/gtest.h>

#include <vector>

#include "console/xa_adpcm.h"

namespace {

using qv::XaDecoder;

// A block whose every group has the same unit headers and sample bytes.
std::vector<uint8_t> uniformBlock(uint8_t header, uint8_t sampleByte)
{
    std::vector<uint8_t> block(XaDecoder::blockSize, 0);
    for (size_t g = 0; g < 18; ++g) {
        for (size_t u = 0; u < 8; ++u)
            block[g * 128 + 4 + u] = header;
        for (size_t i = 16; i < 128; ++i)
            block[g * 128 + i] = sampleByte;
    }
    return block;
}

TEST(XaDecoderTest, SampleCountsFollowTheCodingByte)
{
    struct Case {
        uint8_t coding;
        size_t samples;
    };
    for (const Case c : {Case{0x00, 4032}, Case{0x01, 2016}, Case{0x10, 2016}, Case{0x11, 1008}, Case{0x04, 4032}}) {
        XaDecoder decoder;
        decoder.decode(uniformBlock(0x00, 0x21).data(), c.coding);
        EXPECT_EQ(decoder.left().size(), c.samples) << int(c.coding);
        EXPECT_EQ(decoder.right().size(), c.samples) << int(c.coding);
    }
}

TEST(XaDecoderTest, StereoSplitsUnitsAndMonoCopiesLeft)
{
    XaDecoder decoder;
    // Byte 0x21: even units (low nibble) 1, odd units (high nibble) 2; shift 4.
    decoder.decode(uniformBlock(0x04, 0x21).data(), 0x01);
    EXPECT_EQ(decoder.left()[0], 0x1000 >> 4);
    EXPECT_EQ(decoder.right()[0], 0x2000 >> 4);
    decoder.decode(uniformBlock(0x04, 0x21).data(), 0x00);
    EXPECT_EQ(decoder.left()[0], 0x1000 >> 4);
    EXPECT_EQ(decoder.left()[28], 0x2000 >> 4); // unit 1 follows unit 0 on the one channel
    EXPECT_EQ(decoder.right(), decoder.left());
}

TEST(XaDecoderTest, EightBitSamplesAreHighBytes)
{
    XaDecoder decoder;
    decoder.decode(uniformBlock(0x02, 0x81).data(), 0x10);
    EXPECT_EQ(decoder.left()[0], int16_t(0x8100) >> 2);
}

TEST(XaDecoderTest, FiltersPredictFromTheTwoPreviousOutputs)
{
    struct Case {
        uint8_t header;
        int16_t expected[3];
    };
    // One nibble of 1 then zeros: 4,096, then only the prediction.
    const Case cases[] = {
        {0x10, {4096, 3840, 3600}}, // 60/64
        {0x20, {4096, 7360, 9897}}, // 115/64 and -52/64
        {0x30, {4096, 6272, 6084}}, // 98/64 and -55/64
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block(XaDecoder::blockSize, 0);
        block[4] = c.header;
        block[16] = 0x01; // unit 0, sample 0
        XaDecoder decoder;
        decoder.decode(block.data(), 0x00);
        for (size_t j = 0; j < 3; ++j)
            EXPECT_EQ(decoder.left()[j], c.expected[j]) << std::hex << int(c.header) << " sample " << j;
    }
}

TEST(XaDecoderTest, ShiftsAbove12CountAsNine)
{
    XaDecoder nine, fifteen;
    nine.decode(uniformBlock(0x09, 0x77).data(), 0x00);
    fifteen.decode(uniformBlock(0x0F, 0x77).data(), 0x00);
    EXPECT_EQ(fifteen.left(), nine.left());
    EXPECT_EQ(nine.left()[0], 0x7000 >> 9);
}

TEST(XaDecoderTest, HistoryRunsAcrossBlocksUntilCleared)
{
    XaDecoder decoder;
    decoder.decode(uniformBlock(0x10, 0x11).data(), 0x00);
    const int16_t last = decoder.left().back();
    ASSERT_NE(last, 0);
    decoder.decode(uniformBlock(0x10, 0x00).data(), 0x00);
    EXPECT_EQ(decoder.left()[0], (last * 60) >> 6);
    decoder.clearHistory();
    decoder.decode(uniformBlock(0x10, 0x00).data(), 0x00);
    EXPECT_EQ(decoder.left()[0], 0);
}

} // namespace
