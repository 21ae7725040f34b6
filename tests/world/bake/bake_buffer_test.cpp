#include "world/bake/bake_buffer.h"

#include "world/bake/bake_budget.h"
#include "world/bake/pack_bits.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace qv {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void putFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put32(out, bits);
}

std::vector<uint8_t> grid(uint32_t unpacked, const std::vector<uint8_t>& packed)
{
    std::vector<uint8_t> out;
    put32(out, unpacked);
    put32(out, uint32_t(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

TEST(BakeBufferTest, FieldsReadInOrder)
{
    std::vector<uint8_t> bytes;
    put32(bytes, 0xCAFEF00D);
    put32(bytes, uint32_t(-12));
    putFloat(bytes, 6.5f);
    bytes.push_back(2);
    bytes.push_back(0x7F);
    put32(bytes, 2);
    putFloat(bytes, 1.5f);
    putFloat(bytes, -3.0f);
    put32(bytes, 1);
    put32(bytes, 77);
    put32(bytes, 3);
    bytes.insert(bytes.end(), {9, 8, 7});
    put32(bytes, 4);
    bytes.insert(bytes.end(), {'Q', 'V', 'C', 'D'});
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8});

    BakeBuffer in(bytes);
    uint32_t u = 0;
    int32_t i = 0;
    float f = 0;
    bool flag = false;
    uint8_t raw = 0;
    std::vector<float> floats;
    std::vector<uint32_t> words;
    std::vector<uint8_t> list;
    std::string text;
    uint64_t block = 0;
    in.read(u);
    in.read(i);
    in.read(f);
    in.readBool(flag);
    in.readByte(raw);
    in.readFloats(floats);
    in.readWords(words);
    in.readBytes(list);
    in.readText(text);
    in.readRaw(&block, 8);
    EXPECT_TRUE(in.good());
    EXPECT_TRUE(in.finished());
    EXPECT_EQ(u, 0xCAFEF00Du);
    EXPECT_EQ(i, -12);
    EXPECT_EQ(f, 6.5f);
    EXPECT_TRUE(flag);
    EXPECT_EQ(raw, 0x7F);
    EXPECT_EQ(floats, (std::vector<float>{1.5f, -3.0f}));
    EXPECT_EQ(words, (std::vector<uint32_t>{77}));
    EXPECT_EQ(list, (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(text, "QVCD");
    EXPECT_EQ(block, 0x0807060504030201ull);
}

TEST(BakeBufferTest, AFileCutInsideAFieldFailsIt)
{
    const std::vector<uint8_t> bytes = {1, 2, 3};
    BakeBuffer in(bytes);
    uint32_t u = 5;
    in.read(u);
    EXPECT_FALSE(in.good());
    EXPECT_EQ(u, 0u);
    // Once failed, every later read fails, even one the bytes could serve.
    uint8_t byte = 9;
    in.readByte(byte);
    EXPECT_EQ(byte, 0);
    std::array<uint8_t, 2> block = {4, 4};
    in.readRaw(block.data(), 2);
    EXPECT_EQ(block, (std::array<uint8_t, 2>{4, 4}));
}

struct Large {
    std::array<uint8_t, 0x100000> body{};
    uint32_t tag = 0;
};

void readLarge(BakeBuffer& in, Large& item)
{
    in.read(item.tag);
}

TEST(BakeBufferTest, CountsAreCheckedBeforeAnythingIsAllocated)
{
    struct Case {
        const char* name;
        uint32_t count;
        size_t bytesAfter;
    };
    // A record of 4 bytes on the file and 1 MiB in memory: 4,000,000,000 of them cannot be
    // on the file; 100 of them fit the file but not twice its bytes plus 64 MiB.
    const Case cases[] = {
        {"a count the bytes left cannot hold", 4000000000u, 16},
        {"a count within the file but beyond the budget", 100, 400},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        put32(bytes, c.count);
        bytes.resize(bytes.size() + c.bytesAfter);
        BakeBuffer in(bytes);
        std::vector<Large> list;
        in.readRecords(list, 4, readLarge);
        EXPECT_FALSE(in.good()) << c.name;
        EXPECT_EQ(list.capacity(), 0u) << c.name;
    }
}

TEST(BakeBufferTest, TheListThatCrossesTheBudgetIsRefused)
{
    // Each list of 40 records fits the bytes left, and 40 MiB fits the budget of about
    // 64 MiB; the second 40 MiB does not.
    std::vector<uint8_t> bytes;
    for (int list = 0; list < 2; ++list) {
        put32(bytes, 40);
        for (uint32_t i = 0; i < 40; ++i)
            put32(bytes, i);
    }
    BakeBuffer in(bytes);
    std::vector<Large> first, second;
    in.readRecords(first, 4, readLarge);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(first.size(), 40u);
    EXPECT_EQ(first[39].tag, 39u);
    in.readRecords(second, 4, readLarge);
    EXPECT_FALSE(in.good());
    EXPECT_TRUE(second.empty());
}

TEST(BakeBufferTest, ListsFailOnCountsBeyondTheBytes)
{
    std::vector<uint8_t> bytes;
    put32(bytes, 3);
    putFloat(bytes, 1);
    putFloat(bytes, 2);
    BakeBuffer in(bytes);
    std::vector<float> floats = {7};
    in.readFloats(floats);
    EXPECT_FALSE(in.good());
    EXPECT_TRUE(floats.empty());
}

TEST(BakeBufferTest, PackBitsGrids)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool good;
        std::vector<uint8_t> grid;
    };
    const std::vector<uint8_t> many(128, 0xAB);
    const Case cases[] = {
        {"a literal piece", grid(3, {2, 5, 6, 7}), true, {5, 6, 7}},
        {"control 255 gives two copies", grid(2, {255, 9}), true, {9, 9}},
        {"control 129 gives 128 copies", grid(128, {129, 0xAB}), true, many},
        {"control 128 is skipped alone", grid(2, {128, 1, 4, 5}), true, {4, 5}},
        {"nothing at all", grid(0, {}), true, {}},
        {"one byte more than stated", grid(2, {2, 5, 6, 7}), false, {}},
        {"one byte fewer than stated", grid(4, {2, 5, 6, 7}), false, {}},
        {"a literal whose bytes are missing", grid(3, {2, 5, 6}), false, {}},
        {"a run whose byte is missing", grid(2, {255}), false, {}},
        {"more than 64 bytes for each packed one", grid(129, {129, 1}), false, {}},
        {"a packed length beyond the file", {2, 0, 0, 0, 9, 0, 0, 0, 255, 1}, false, {}},
        {"cut inside the lengths", {2, 0, 0, 0, 9, 0}, false, {}},
    };
    for (const Case& c : cases) {
        BakeBuffer in(c.file);
        std::vector<uint8_t> out = {1, 2};
        in.readPackBits(out);
        EXPECT_EQ(in.good(), c.good) << c.name;
        EXPECT_EQ(out, c.grid) << c.name;
    }
}

TEST(BakeBufferTest, APackBitsGridReservesOnlyWhatTheBudgetHasLeft)
{
    const std::vector<uint8_t> file = grid(128, {129, 0xAB});
    BakeBuffer in(file);
    ASSERT_TRUE(in.charge(2 * uint64_t(file.size()) + kBakeBudgetExtra - 100));
    std::vector<uint8_t> out;
    in.readPackBits(out);
    EXPECT_FALSE(in.good()) << "128 bytes unpacked, 100 left in the budget";
    EXPECT_TRUE(out.empty());

    BakeBuffer roomy(file);
    ASSERT_TRUE(roomy.charge(2 * uint64_t(file.size()) + kBakeBudgetExtra - 128));
    roomy.readPackBits(out);
    EXPECT_TRUE(roomy.good());
    EXPECT_EQ(out.size(), 128u);
}

TEST(BakeBufferTest, PackedGridsRoundTrip)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.push_back(uint8_t(i % 700 < 300 ? 6 : i * 7));
    const std::vector<uint8_t> file = grid(uint32_t(bytes.size()), test::packBits(bytes));
    BakeBuffer in(file);
    std::vector<uint8_t> out;
    in.readPackBits(out);
    EXPECT_TRUE(in.good());
    EXPECT_TRUE(in.finished());
    EXPECT_EQ(out, bytes);
}

} // namespace
} // namespace qv
