#include "fixture_files.h"
#include "formats/deflate.h"
#include "formats/deflate_tables.h"
#include "formats/inflate.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

bool inflateAll(const std::vector<uint8_t>& data, std::vector<uint8_t>& out, uint64_t limit,
                uint64_t* position = nullptr)
{
    InflateStream s;
    s.input = data.data();
    s.size = data.size();
    s.outputLimit = limit;
    bool ok = inflate(s, out);
    if (position)
        *position = s.position;
    return ok;
}

// Fixed-code block builders for hand-made streams.
struct FixedBlock {
    std::vector<uint8_t> bytes;
    DeflateWriter w;
    FixedBlock(bool final = true)
    {
        w.out = &bytes;
        w.putBits(final ? 1 : 0, 1);
        w.putBits(1, 2);
    }
    void symbol(int s)
    {
        if (s < 144)
            w.putCode(0x30 + s, 8);
        else if (s < 256)
            w.putCode(0x190 + s - 144, 9);
        else if (s < 280)
            w.putCode(s - 256, 7);
        else
            w.putCode(0xC0 + s - 280, 8);
    }
    void match(int length, int distance)
    {
        using namespace deflate_tables;
        int li = 28;
        while (kLengthBase[li] > length)
            --li;
        symbol(257 + li);
        w.putBits(uint32_t(length - kLengthBase[li]), kLengthExtra[li]);
        int di = 29;
        while (kDistanceBase[di] > distance)
            --di;
        w.putCode(uint32_t(di), 5);
        w.putBits(uint32_t(distance - kDistanceBase[di]), kDistanceExtra[di]);
    }
    std::vector<uint8_t> finish()
    {
        symbol(256);
        if (w.bitCount > 0)
            bytes.push_back(uint8_t(w.bitBuffer));
        return bytes;
    }
};

std::vector<uint32_t> canonicalCodes(const std::vector<uint8_t>& lengths)
{
    int counts[16] = {};
    for (uint8_t l : lengths)
        ++counts[l];
    counts[0] = 0;
    uint32_t next[16] = {};
    uint32_t code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + counts[bits - 1]) << 1;
        next[bits] = code;
    }
    std::vector<uint32_t> codes(lengths.size());
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i])
            codes[i] = next[lengths[i]]++;
    return codes;
}

// A dynamic block header that spells every length with a 5-bit code-length code.
void dynamicHeader(DeflateWriter& w, const std::vector<uint8_t>& lit, const std::vector<uint8_t>& dist)
{
    w.putBits(1, 1);
    w.putBits(2, 2);
    w.putBits(uint32_t(lit.size() - 257), 5);
    w.putBits(uint32_t(dist.size() - 1), 5);
    w.putBits(15, 4);
    static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (int symbol : kOrder)
        w.putBits(symbol < 16 ? 5 : 0, 3);
    for (uint8_t l : lit)
        w.putCode(l, 5);
    for (uint8_t l : dist)
        w.putCode(l, 5);
}

TEST(InflateTest, DecodesZlibStreamsOfEveryLevelByteForByte)
{
    test::TempFolder folder("inflate");
    ASSERT_TRUE(test::runImageFixtures("zlib " + folder.root().string()));
    const auto payload = test::fileBytes(folder / "payload.bin");
    ASSERT_GT(payload.size(), 100000u);
    for (int level = 0; level <= 9; ++level) {
        SCOPED_TRACE(level);
        auto z = test::fileBytes(folder / ("level" + std::to_string(level) + ".z"));
        std::vector<uint8_t> raw(z.begin() + 2, z.end());
        std::vector<uint8_t> out;
        uint64_t position = 0;
        ASSERT_TRUE(inflateAll(raw, out, payload.size() + 1, &position));
        EXPECT_EQ(out, payload);
        EXPECT_EQ(position, raw.size() - 4); // at the Adler-32
    }
}

TEST(InflateTest, StoredBlocks)
{
    std::vector<uint8_t> out;
    uint64_t position = 0;
    // An empty final stored block, then bytes the decoder must leave alone.
    EXPECT_TRUE(inflateAll({0x01, 0x00, 0x00, 0xFF, 0xFF, 0xAA, 0xBB}, out, 10, &position));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(position, 5u);

    const std::vector<uint8_t> three = {0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c'};
    EXPECT_TRUE(inflateAll(three, out, 3)); // fills the output exactly to the limit
    EXPECT_EQ(out, (std::vector<uint8_t>{'a', 'b', 'c'}));
    out.clear();
    EXPECT_FALSE(inflateAll(three, out, 2));
    out.clear();
    EXPECT_FALSE(inflateAll({0x01, 0x03, 0x00, 0xFD, 0xFF, 'a', 'b', 'c'}, out, 9)); // NLEN
    out.clear();
    EXPECT_FALSE(inflateAll({0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b'}, out, 9)); // past the input
    out.clear();
    EXPECT_FALSE(inflateAll({0x00, 0x01, 0x00, 0xFE, 0xFF, 'a'}, out, 9)); // never final
}

TEST(InflateTest, FixedBlockLimitsAndDistances)
{
    FixedBlock abc;
    for (char c : {'a', 'b', 'c'})
        abc.symbol(c);
    auto stream = abc.finish();
    std::vector<uint8_t> out;
    EXPECT_TRUE(inflateAll(stream, out, 4));
    out.clear();
    EXPECT_FALSE(inflateAll(stream, out, 3)) << "the end-of-block code at the limit fails";
    out.clear();
    stream.pop_back();
    EXPECT_FALSE(inflateAll(stream, out, 99)) << "a stream cut inside its block";

    FixedBlock atSize;
    atSize.symbol('x'), atSize.symbol('y'), atSize.match(3, 2);
    out.clear();
    EXPECT_TRUE(inflateAll(atSize.finish(), out, 99));
    EXPECT_EQ(std::string(out.begin(), out.end()), "xyxyx");
    FixedBlock beyond;
    beyond.symbol('x'), beyond.symbol('y'), beyond.match(3, 3);
    out.clear();
    EXPECT_FALSE(inflateAll(beyond.finish(), out, 99));

    FixedBlock run;
    run.symbol('z'), run.match(258, 1);
    out.clear();
    EXPECT_TRUE(inflateAll(run.finish(), out, 999));
    EXPECT_EQ(out, std::vector<uint8_t>(259, 'z'));

    FixedBlock reserved;
    reserved.symbol('z'), reserved.symbol(286);
    out.clear();
    EXPECT_FALSE(inflateAll(reserved.finish(), out, 999));

    out.clear();
    EXPECT_FALSE(inflateAll({0x07}, out, 9)) << "block type 3";
}

// Matches are copied in steps of several bytes where their source lies far enough back:
// each distance and length around those steps against a copy made byte by byte, with a
// literal after the match that must land right after it.
TEST(InflateTest, MatchesOfShortAndLongDistancesRebuildTheirBytes)
{
    for (int distance : {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 100, 32768})
        for (int length : {3, 4, 7, 8, 9, 15, 16, 17, 31, 257, 258}) {
            SCOPED_TRACE(testing::Message() << "distance " << distance << ", length " << length);
            std::vector<uint8_t> expected;
            FixedBlock block;
            for (int i = 0; i < distance; ++i) {
                const uint8_t byte = uint8_t('a' + (i * 7) % 26);
                expected.push_back(byte);
                block.symbol(byte);
            }
            block.match(length, distance);
            for (int i = 0; i < length; ++i)
                expected.push_back(expected[expected.size() - size_t(distance)]);
            block.symbol('!');
            expected.push_back('!');
            std::vector<uint8_t> out;
            ASSERT_TRUE(inflateAll(block.finish(), out, expected.size() + 1));
            EXPECT_EQ(out, expected);
        }
}

TEST(InflateTest, BytesAlreadyInTheOutputAreHistory)
{
    FixedBlock block;
    block.match(8, 5);
    std::vector<uint8_t> out = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_TRUE(inflateAll(block.finish(), out, 99));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hellohellohel");

    FixedBlock tooFar;
    tooFar.match(3, 6);
    out = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(inflateAll(tooFar.finish(), out, 99));
}

// Codes of every length up to the longest, so both the short codes' table and the walk
// of the longer ones decode: symbol i of 'a'..'n' has a code of i + 1 bits, 'o' and the
// end of the block 15 bits each.
TEST(InflateTest, CodesOfEveryLengthUpTo15Bits)
{
    std::vector<uint8_t> lit(257, 0), dist(1, 0);
    for (int i = 0; i < 14; ++i)
        lit['a' + i] = uint8_t(i + 1);
    lit['o'] = 15, lit[256] = 15;
    dist[0] = 1;
    const auto codes = canonicalCodes(lit);
    const std::string text = "oabnmcolkdejihgfao";
    std::vector<uint8_t> bytes;
    DeflateWriter w;
    w.out = &bytes;
    dynamicHeader(w, lit, dist);
    for (char c : text)
        w.putCode(codes[uint8_t(c)], lit[uint8_t(c)]);
    w.putCode(codes[256], 15);
    if (w.bitCount > 0)
        bytes.push_back(uint8_t(w.bitBuffer));
    bytes.push_back(0xEE); // not part of the stream
    std::vector<uint8_t> out;
    uint64_t position = 0;
    ASSERT_TRUE(inflateAll(bytes, out, 99, &position));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
    EXPECT_EQ(position, bytes.size() - 1);
    bytes.resize(bytes.size() - 2);
    out.clear();
    EXPECT_FALSE(inflateAll(bytes, out, 99)) << "the end-of-block code cut short";
}

TEST(InflateTest, HuffmanTablesRefuseOversubscribedCodes)
{
    HuffmanTable t;
    const uint8_t over[3] = {1, 1, 1};
    const uint8_t incomplete[1] = {1};
    EXPECT_FALSE(buildHuffmanTable(t, over, 3));
    EXPECT_TRUE(buildHuffmanTable(t, incomplete, 1));
}

TEST(InflateTest, DynamicHeaderMayDeclare288Codes)
{
    std::vector<uint8_t> lit(288, 0), dist(32, 0);
    lit['A'] = 2, lit[256] = 2, lit[286] = 2, lit[287] = 2;
    dist[0] = 1, dist[31] = 1;
    auto codes = canonicalCodes(lit);
    auto build = [&](std::initializer_list<int> symbols) {
        std::vector<uint8_t> bytes;
        DeflateWriter w;
        w.out = &bytes;
        dynamicHeader(w, lit, dist);
        for (int s : symbols)
            w.putCode(codes[s], lit[s]);
        w.putCode(codes[256], 2);
        if (w.bitCount > 0)
            bytes.push_back(uint8_t(w.bitBuffer));
        return bytes;
    };
    std::vector<uint8_t> out;
    EXPECT_TRUE(inflateAll(build({'A', 'A'}), out, 99));
    EXPECT_EQ(out, (std::vector<uint8_t>{'A', 'A'}));
    out.clear();
    EXPECT_FALSE(inflateAll(build({'A', 286}), out, 99));
}

TEST(InflateTest, MissingCodeOfIncompleteTableFails)
{
    std::vector<uint8_t> lit(257, 0), dist(1, 0);
    lit['A'] = 1, lit[256] = 2; // code 11 is missing
    std::vector<uint8_t> bytes;
    DeflateWriter w;
    w.out = &bytes;
    dynamicHeader(w, lit, dist);
    w.putCode(0, 1);
    w.putBits(0xFFFF, 16);
    std::vector<uint8_t> out;
    EXPECT_FALSE(inflateAll(bytes, out, 99));
}

} // namespace
} // namespace qv
