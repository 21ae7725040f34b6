#include "bios_fixture.h"

namespace {

using BiosStringsTest = BiosFixture;

constexpr uint32_t a = 0x80100000;
constexpr uint32_t b = 0x80100400;

TEST_F(BiosStringsTest, CopyJoinAndMeasure)
{
    putString(b, "quill");
    EXPECT_EQ(result(0xA0, 0x19, {a, b}), a);
    EXPECT_EQ(string(a), "quill");
    putString(b, "ore!");
    EXPECT_EQ(result(0xA0, 0x16, {a, b, 3}), a);
    EXPECT_EQ(string(a), "quillore");
    EXPECT_EQ(result(0xA0, 0x15, {a, b}), a);
    EXPECT_EQ(string(a), "quillore"
                         "ore!");
    EXPECT_EQ(result(0xA0, 0x1B, {a}), 12u);
    EXPECT_EQ(result(0xA0, 0x1B, {0}), 0u);
    EXPECT_EQ(result(0xA0, 0x19, {0, b}), 0u);

    sys.bus.write8(a + 5, 0x55);
    EXPECT_EQ(result(0xA0, 0x1A, {a, b, 6}), a);
    EXPECT_EQ(sys.bus.read8(a + 4), 0u);
    EXPECT_EQ(sys.bus.read8(a + 5), 0u);
    EXPECT_EQ(sys.bus.read8(a + 6), uint32_t('r')) << "exactly a2 bytes are written";
}

TEST_F(BiosStringsTest, CompareAndSearch)
{
    putString(a, "abcabc");
    putString(b, "abd");
    EXPECT_EQ(result(0xA0, 0x17, {a, b}), uint32_t(-1));
    EXPECT_EQ(result(0xA0, 0x18, {a, b, 2}), 0u);
    EXPECT_EQ(result(0xA0, 0x17, {b, a}), 1u);
    EXPECT_EQ(result(0xA0, 0x17, {0, 0}), 0u);
    EXPECT_EQ(result(0xA0, 0x17, {0, b}), 0xFFFFFFFFu);
    EXPECT_EQ(result(0xA0, 0x17, {a, 0}), 1u);
    EXPECT_EQ(result(0xA0, 0x1E, {a, 'c'}), a + 2);
    EXPECT_EQ(result(0xA0, 0x1C, {a, 'c'}), a + 2);
    EXPECT_EQ(result(0xA0, 0x1F, {a, 'c'}), a + 5);
    EXPECT_EQ(result(0xA0, 0x1D, {a, 'a'}), a + 3);
    EXPECT_EQ(result(0xA0, 0x1E, {a, 'z'}), 0u);
    EXPECT_EQ(result(0xA0, 0x1E, {a, 0}), 0u);
    EXPECT_EQ(result(0xA0, 0x25, {'q'}), uint32_t('Q'));
    EXPECT_EQ(result(0xA0, 0x26, {'Q'}), uint32_t('q'));
    EXPECT_EQ(result(0xA0, 0x25, {0x161}), 0x161u) << "not a byte: unchanged";
}

TEST_F(BiosStringsTest, MemoryCalls)
{
    for (uint32_t i = 0; i < 16; ++i)
        sys.bus.write8(a + i, i);
    // memmove forwards over its own source, and bcopy backwards.
    EXPECT_EQ(result(0xA0, 0x2C, {a + 4, a, 8}), a + 4);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(sys.bus.read8(a + 4 + i), i);
    EXPECT_EQ(result(0xA0, 0x27, {a + 4, a, 8}), a);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(sys.bus.read8(a + i), i);
    EXPECT_EQ(result(0xA0, 0x2B, {b, 0x1AB, 5}), b);
    EXPECT_EQ(sys.bus.read8(b + 4), 0xABu);
    EXPECT_EQ(result(0xA0, 0x2E, {b, 0xAB, 5}), b);
    EXPECT_EQ(result(0xA0, 0x2E, {b, 0xAC, 5}), 0u);
    EXPECT_EQ(result(0xA0, 0x28, {b, 2}), b);
    EXPECT_EQ(result(0xA0, 0x2D, {b, b + 2, 3}), uint32_t(0 - 0xAB));
    EXPECT_EQ(result(0xA0, 0x29, {b + 2, b, 3}), 0xABu);
    EXPECT_EQ(result(0xA0, 0x2D, {b, b + 2, 0}), 0u);
}

TEST_F(BiosStringsTest, LargeCopiesGoInChunksAndOverlapLikeMemmove)
{
    // 1 MiB shifted up by one byte over itself, through the KSEG1 mirror: the copy must
    // run backwards, chunk by chunk.
    const uint32_t size = 0x100000;
    for (uint32_t i = 0; i < size; i += 4)
        sys.bus.write32(0x80080000 + i, i);
    EXPECT_EQ(result(0xA0, 0x2A, {0xA0080001, 0x80080000, size}), 0xA0080001u);
    for (uint32_t i = 0; i < size; i += 0x1001)
        EXPECT_EQ(sys.bus.read8(0x80080001 + i), (i & ~3u) >> (8 * (i & 3)) & 0xFF) << i;
}

} // namespace
