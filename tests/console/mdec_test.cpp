#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "console/mdec.h"
#include "console/system.h"

namespace {

constexpr uint32_t decode24 = 0x30000000;
constexpr uint32_t decode15 = 0x38000000;

// Two halfwords to a word, the first in the low half.
std::vector<uint32_t> packHalves(const std::vector<uint16_t>& halves)
{
    std::vector<uint32_t> words((halves.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < halves.size(); ++i)
        words[i / 2] |= uint32_t(halves[i]) << (16 * (i % 2));
    return words;
}

uint16_t dcWord(uint32_t scale, int32_t value)
{
    return uint16_t(scale << 10 | (uint32_t(value) & 0x3FF));
}

// Cr, Cb, Y1..Y4, each a scaled DC word alone.
std::vector<uint32_t> dcMacroblock(const std::array<int32_t, 6>& values)
{
    std::vector<uint16_t> halves;
    for (int32_t v : values) {
        halves.push_back(dcWord(1, v));
        halves.push_back(0xFE00);
    }
    return packHalves(halves);
}

void loadTables(qv::Mdec& mdec, uint8_t entry)
{
    mdec.writeCommand(0x40000001);
    const uint32_t word = entry * 0x01010101u;
    for (int i = 0; i < 32; ++i)
        mdec.writeCommand(word);
}

std::vector<uint32_t> decode(qv::Mdec& mdec, uint32_t command, const std::vector<uint32_t>& words)
{
    mdec.writeCommand(command | uint32_t(words.size()));
    for (uint32_t w : words)
        mdec.writeCommand(w);
    std::vector<uint32_t> out;
    while (!(mdec.readStatus() & 0x80000000))
        out.push_back(mdec.readData());
    return out;
}

struct Rgb {
    uint32_t r, g, b;
};

uint32_t pack15(Rgb c)
{
    return (c.r >> 3) | (c.g >> 3) << 5 | (c.b >> 3) << 10;
}

} // namespace

TEST(MdecTest, ResetStatusAndControl)
{
    qv::Mdec mdec;
    EXPECT_EQ(mdec.readStatus(), 0x8600FFFFu);
    mdec.writeCommand(0x60000000);
    EXPECT_EQ(mdec.readStatus() & 0x2000FFFF, 0x2000001Fu); // busy, 31 more words
    mdec.writeControl(0x40000000);
    EXPECT_TRUE(mdec.readStatus() & 0x10000000); // data-in request
    mdec.writeControl(0x80000000);
    EXPECT_EQ(mdec.readStatus() & 0xA000FFFF, 0x8000FFFFu);
    EXPECT_EQ(mdec.readData(), 0u);
}

TEST(MdecTest, DcOnlyBlockOfZeroIsGrey128)
{
    qv::Mdec mdec;
    std::vector<uint16_t> halves;
    for (int i = 0; i < 6; ++i) {
        halves.push_back(0x0000);
        halves.push_back(0xFE00);
    }
    const std::vector<uint32_t> out24 = decode(mdec, decode24, packHalves(halves));
    ASSERT_EQ(out24.size(), 192u);
    for (uint32_t w : out24)
        EXPECT_EQ(w, 0x80808080u);
    const std::vector<uint32_t> out15 = decode(mdec, decode15, packHalves(halves));
    ASSERT_EQ(out15.size(), 128u);
    for (uint32_t w : out15)
        EXPECT_EQ(w, 0x42104210u);
    EXPECT_EQ(mdec.decodeLog().size(), 2u);
    EXPECT_EQ(mdec.decodeLog().back().macroblocks, 1u);
    // Two colour macroblocks of six blocks each.
    EXPECT_EQ(mdec.counts().blocksOut, 12u);
}

// Tables of 2 throughout: a DC value v becomes the coefficient 2v, and both IDCT passes
// (1448 = 11585 / 8, then 1448 x / 8192 to the nearest, halves toward zero) turn 1000 into
// 177 then 31, -1000 into -177 then -31, 500 into 88 then 16, -500 into -88 then -16, 1022
// into 181 then 32. With Cr 31 and Cb -31: R = Y + 171, G = Y + 116, B = Y + 74.
TEST(MdecTest, HandMadeMacroblockGivesExactPixels)
{
    qv::Mdec mdec;
    loadTables(mdec, 2);
    const std::vector<uint32_t> words = dcMacroblock({500, -500, 0, 250, -250, 511});
    const Rgb quadrant[4] = {{171, 116, 74}, {187, 132, 90}, {155, 100, 58}, {203, 148, 106}};
    auto expected = [&](int x, int y) { return quadrant[(x >= 8 ? 1 : 0) + (y >= 8 ? 2 : 0)]; };

    const std::vector<uint32_t> out24 = decode(mdec, decode24, words);
    ASSERT_EQ(out24.size(), 192u);
    std::vector<uint8_t> bytes;
    for (uint32_t w : out24)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(w >> (8 * i)));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint8_t* px = &bytes[3 * (y * 16 + x)];
            const Rgb want = expected(x, y);
            EXPECT_EQ(px[0], want.r) << x << "," << y;
            EXPECT_EQ(px[1], want.g) << x << "," << y;
            EXPECT_EQ(px[2], want.b) << x << "," << y;
        }
    }

    // 15-bit with the set-bit-15 flag.
    const std::vector<uint32_t> out15 = decode(mdec, decode15 | 0x02000000, words);
    ASSERT_EQ(out15.size(), 128u);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int p = y * 16 + x;
            const uint32_t got = (out15[p / 2] >> (16 * (p % 2))) & 0xFFFF;
            EXPECT_EQ(got, pack15(expected(x, y)) | 0x8000) << x << "," << y;
        }
    }
    EXPECT_EQ(pack15({171, 116, 74}), 0x25D5u);
}

TEST(MdecTest, InputArrivingInPiecesDecodesAndHashes)
{
    qv::Mdec mdec;
    // Scale 0 stores in natural order, doubled; 0xFE00 before the DC is skipped unhashed.
    std::vector<uint16_t> halves = {0xFE00, 0x0000, 0xFE00};
    mdec.writeCommand(0x20000000 | 2);
    mdec.writeCommand(packHalves(halves)[0]);
    EXPECT_EQ(mdec.counts().macroblocks, 0u);
    mdec.writeCommand(packHalves(halves)[1]);
    EXPECT_EQ(mdec.counts().macroblocks, 1u);
    EXPECT_EQ(mdec.counts().blocksOut, 1u) << "a mono block";
    EXPECT_EQ(mdec.readStatus() & 0x80000000, 0u);
    int words = 0;
    while (!(mdec.readStatus() & 0x80000000)) {
        EXPECT_EQ(mdec.readData(), 0x42104210u);
        ++words;
    }
    EXPECT_EQ(words, 32);
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint64_t h : {0x0000ull, 0xFE00ull})
        hash = (hash ^ h) * 0x100000001B3ull;
    EXPECT_EQ(mdec.decodeLog().back().inputHash, hash);

    mdec.writeCommand(0x20000000);
    EXPECT_EQ(mdec.decodeLog().size(), 2u);
    EXPECT_EQ(mdec.decodeLog().back().macroblocks, 0u);
    EXPECT_EQ(mdec.decodeLog().back().number, 2u);
}

TEST(MdecTest, TablesCommands)
{
    qv::Mdec mdec;
    // Luminance only, copied to chrominance: a colour DC of 1 x 3 decodes the same in
    // every block, so Cr = Cb and every pixel has the same colour.
    mdec.writeCommand(0x40000000);
    for (int i = 0; i < 16; ++i)
        mdec.writeCommand(0x03030303);
    EXPECT_EQ(mdec.readStatus() & 0x20000000, 0u);
    const std::vector<uint32_t> out = decode(mdec, decode24, dcMacroblock({300, 300, 300, 300, 300, 300}));
    ASSERT_EQ(out.size(), 192u);
    EXPECT_EQ(out[0], out[96]); // both start a pixel: bytes 0 and 384
    EXPECT_NE(out[0], 0x80808080u);

    // An IDCT table of zeros makes every block 0 (grey), whatever the coefficients.
    mdec.writeCommand(0x60000000);
    for (int i = 0; i < 32; ++i)
        mdec.writeCommand(0);
    for (uint32_t w : decode(mdec, decode24, dcMacroblock({300, 300, 300, 300, 300, 300})))
        EXPECT_EQ(w, 0x80808080u);
}

TEST(MdecTest, DmaCarriesWordsInAndOut)
{
    auto machine = std::make_unique<qv::System>();
    qv::Bus& bus = machine->bus;
    std::vector<uint32_t> stream = {0x40000001};
    for (int i = 0; i < 32; ++i)
        stream.push_back(0x02020202);
    const std::vector<uint32_t> block = dcMacroblock({500, -500, 0, 250, -250, 511});
    stream.push_back(decode15 | uint32_t(block.size()));
    stream.insert(stream.end(), block.begin(), block.end());
    stream.push_back(0); // one word of padding to make the block size even
    for (std::size_t i = 0; i < stream.size(); ++i)
        bus.write32(0x10000 + 4 * uint32_t(i), stream[i]);

    bus.write32(0x1F801824, 0x60000000); // both DMA requests on
    bus.write32(0x1F801080, 0x10000);
    bus.write32(0x1F801084, uint32_t(stream.size() - 1));
    bus.write32(0x1F801088, 0x01000201);
    EXPECT_EQ(machine->mdec.counts().wordsIn, 32u + block.size());
    EXPECT_TRUE(bus.read32(0x1F801824) & 0x08000000); // data-out request

    bus.write32(0x1F801090, 0x20000);
    bus.write32(0x1F801094, 0x00040020); // 4 blocks of 32 words
    bus.write32(0x1F801098, 0x01000200);
    EXPECT_EQ(machine->mdec.counts().wordsOut, 128u);
    EXPECT_EQ(bus.read32(0x20000) & 0xFFFF, pack15({171, 116, 74}));
    EXPECT_EQ(bus.read32(0x20000 + 4 * 127) >> 16, pack15({203, 148, 106}));
    EXPECT_TRUE(bus.read32(0x1F801824) & 0x80000000);
}

// A coefficient that lands on the last position ends its block with or without an end code
// after it; the next block's first word is never taken as a coefficient.
TEST(MdecTest, ABlockFilledToItsLastPositionEndsThere)
{
    // Scale 0: block A is all zeros with a zero coefficient run to position 63 (62 skipped),
    // block B a DC of 400, doubled to 800, which both transform passes turn into 141, then 25.
    const uint16_t toLast = 62 << 10;
    const uint16_t dc400 = dcWord(0, 400);
    const std::vector<uint16_t> streams[] = {
        {0x0000, toLast, dc400, 0xFE00},
        {0x0000, toLast, 0xFE00, dc400, 0xFE00, 0xFE00},
    };
    for (const std::vector<uint16_t>& halves : streams) {
        qv::Mdec mdec;
        const std::vector<uint32_t> out = decode(mdec, 0x20000000, packHalves(halves));
        ASSERT_EQ(out.size(), 64u) << halves.size();
        EXPECT_EQ(mdec.decodeLog().back().macroblocks, 2u);
        EXPECT_EQ(out[0], 0x42104210u); // grey 128
        EXPECT_EQ(out[32], pack15({153, 153, 153}) * 0x10001u);
    }
}

// Each transform pass rounds to the nearest whole number for negative sums as for positive
// ones, so opposite coefficients give pixels equally far from grey. Tables of 2: DC values
// of 250 and 500 become 500 and 1000, then 88 and 177, then 16 and 31.
TEST(MdecTest, TheTransformRoundsNegativeSumsLikePositiveOnes)
{
    qv::Mdec mdec;
    loadTables(mdec, 2);
    const std::vector<uint32_t> out = decode(mdec, decode24, dcMacroblock({0, 0, 250, -250, 500, -500}));
    ASSERT_EQ(out.size(), 192u);
    const uint8_t grey[4] = {144, 112, 159, 97}; // Y1, Y2 (x >= 8), Y3 (y >= 8), Y4
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const std::size_t at = 3 * std::size_t(y * 16 + x);
            const uint8_t red = uint8_t(out[at / 4] >> (8 * (at % 4)));
            EXPECT_EQ(int(red), int(grey[(x >= 8 ? 1 : 0) + (y >= 8 ? 2 : 0)])) << x << "," << y;
        }
    }
}
