#include "core/mem_predicate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

class MemPredicateTest : public testing::Test {
protected:
    std::vector<uint8_t> ram = std::vector<uint8_t>(0x200000);

    void putWord(uint32_t offset, uint32_t value) { std::memcpy(&ram[offset], &value, 4); }
    bool holds(const std::string& text)
    {
        MemPredicate condition;
        std::string reason;
        EXPECT_TRUE(condition.parse(text, reason)) << text << ": " << reason;
        return condition.holds(ram.data());
    }
};

TEST_F(MemPredicateTest, ReadsWordsThroughEveryMirrorOfRam)
{
    putWord(0x10000, 3);
    EXPECT_TRUE(holds("word[0x80010000] == 3"));
    EXPECT_TRUE(holds("word[0x00010000] == 3"));
    EXPECT_TRUE(holds("word[0xA0010000] == 3"));
    EXPECT_FALSE(holds("word[0x80010000] != 3"));
}

TEST_F(MemPredicateTest, FollowsPointersAndStopsAtNull)
{
    putWord(0xF0000, 0x80020000);
    ram[0x20010] = 2;
    EXPECT_TRUE(holds("half[word[0x800F0000] + 0x10] in 1, 2, 3"));
    ram[0x20010] = 4;
    EXPECT_FALSE(holds("half[word[0x800F0000] + 0x10] in 1, 2, 3"));
    putWord(0xF0000, 0);
    EXPECT_FALSE(holds("half[word[0x800F0000] + 0x10] in 0, 1, 2, 3, 4"));
}

TEST_F(MemPredicateTest, MasksOffsetsAndLowBitsOfNumbers)
{
    ram[0x10000] = 0x80;
    EXPECT_TRUE(holds("byte[0x80010000] & 0x80 != 0"));
    ram[0x10000] = 0x7F;
    EXPECT_FALSE(holds("byte[0x80010000] & 0x80 != 0"));

    putWord(0xFFFC, 1);
    EXPECT_TRUE(holds("word[0x80010000 - 4] == 1"));
    EXPECT_TRUE(holds("word[0x80010000 + - 4] == 1"));

    putWord(0x10000, 0);
    EXPECT_TRUE(holds("word[0x80010000] == 0x100000000"));
    putWord(0x10000, 0xFFFFFFFF);
    EXPECT_TRUE(holds("word[0x80010000] == 0xFFFFFFFF"));
}

TEST_F(MemPredicateTest, MisalignedOrOutsideRamNeverHolds)
{
    EXPECT_FALSE(holds("word[0x80010000 + 2] == 0"));
    EXPECT_FALSE(holds("word[0x1F800000] == 0"));
    EXPECT_FALSE(holds("word[0x80200000] == 0"));
    MemPredicate condition;
    std::string reason;
    ASSERT_TRUE(condition.parse("word[0] == 0", reason));
    EXPECT_TRUE(condition.holds(ram.data()));
    EXPECT_FALSE(condition.holds(nullptr));
}

TEST_F(MemPredicateTest, AndNeedsEveryTerm)
{
    putWord(0x10000, 1);
    ram[0x10004] = 2;
    EXPECT_TRUE(holds("word[0x80010000] == 1 && byte[0x80010004] == 2"));
    EXPECT_FALSE(holds("word[0x80010000] == 1 && byte[0x80010004] == 3"));
}

TEST_F(MemPredicateTest, RefusalsGiveTheirTextsAndLeaveItEmpty)
{
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"word[0x80010000] = 1", "unexpected '=' in a memory condition"},
        {"word[0x80010000] == -1", "expected a number (decimal, or hexadecimal after 0x), not '-'"},
        {"word[0x80010000] == 1 byte[0x80010000] == 2", "unexpected 'byte'"},
        {"word[0x80010000] == 012", "expected a number (decimal, or hexadecimal after 0x), not '012'"},
        {"word[0x80010000] in 1,", "expected a number (decimal, or hexadecimal after 0x), not ''"},
        {"", "expected word[...], half[...] or byte[...], not ''"},
        {"long[0] == 1", "expected word[...], half[...] or byte[...], not 'long'"},
        {"word 0] == 1", "expected [ after word"},
        {"half[0x10 == 1", "expected ] to close half[...]"},
        {"byte[0x10] < 1", "unexpected '<' in a memory condition"},
        {"byte[0x10] 1", "expected ==, != or in after a value, not '1'"},
        {"word[0x80010000] == 0x8000000000000000",
         "expected a number (decimal, or hexadecimal after 0x), not '0x8000000000000000'"},
    };
    for (const auto& c : cases) {
        MemPredicate condition;
        std::string reason;
        ASSERT_TRUE(condition.parse("word[0] == 0", reason));
        EXPECT_FALSE(condition.parse(c.text, reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
        EXPECT_TRUE(condition.empty()) << c.text;
        EXPECT_FALSE(condition.holds(ram.data())) << c.text;
    }
}

TEST_F(MemPredicateTest, CopiesShareTheirValues)
{
    MemPredicate condition;
    std::string reason;
    ASSERT_TRUE(condition.parse("word[0x80010000] == 5", reason));
    const MemPredicate copy = condition;
    EXPECT_EQ(copy.terms[0].value.get(), condition.terms[0].value.get());
    putWord(0x10000, 5);
    EXPECT_TRUE(copy.holds(ram.data()));
}

} // namespace
} // namespace qv
