#include "world/bake/bake_key.h"

#include "base/fnv64.h"

#include <gtest/gtest.h>

#include <array>

namespace qv {
namespace {

// Worked out apart from this code with exact integers: h = 0x14650FB0739D0383, then for each
// byte h = (h ^ b) * 0x100000001B3 mod 2^64.
TEST(BakeKeyTest, KeyHashStartsFromTheProgramsOwnBasis)
{
    EXPECT_EQ(bakeKeyHash(""), 0x14650FB0739D0383ull);
    EXPECT_EQ(bakeKeyHash("a"), 0x44bd8ad473cd9906ull);
    EXPECT_EQ(bakeKeyHash("city.txt"), 0x029a4d93fc556a8aull);
}

TEST(BakeKeyTest, WordsAreTakenEightBytesAtATimeThenByBytes)
{
    const std::array<uint8_t, 9> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const uint64_t start = 0x14650FB0739D0383ull;
    const uint64_t word = 0x0807060504030201ull;
    uint64_t sevenBytes = start;
    for (int i = 0; i < 7; ++i)
        sevenBytes = (sevenBytes ^ bytes[i]) * 0x100000001B3ull;
    struct Case {
        size_t count;
        uint64_t expected;
    };
    const Case cases[] = {
        {0, start},
        {7, sevenBytes},
        {8, (start ^ word) * 0x100000001B3ull},
        {9, (((start ^ word) * 0x100000001B3ull) ^ 9) * 0x100000001B3ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fnv1aWords(start, bytes.data(), c.count), c.expected) << c.count << " bytes";
}

TEST(BakeKeyTest, SplitLines)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"one\n\ntwo\n", {"one", "", "two"}},
        {"\n", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitLines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(BakeKeyTest, DescribeKeyChanges)
{
    const std::string key = "revision 4\nground 00000000000000aa\nedge 00000000000000bb\n"
                            "input city.txt 12 0000000000000001\ninput landuse.txt 3 0000000000000002\n";
    struct Case {
        const char* name;
        std::string stored;
        std::string current;
        std::string said;
    };
    const Case cases[] = {
        {"equal keys", key, key, "the key"},
        {"the digest of city.txt", key,
         "revision 4\nground 00000000000000aa\nedge 00000000000000bb\n"
         "input city.txt 12 0000000000000009\ninput landuse.txt 3 0000000000000002\n",
         "city.txt"},
        {"the first line", key,
         "revision 5\nground 00000000000000aa\nedge 00000000000000bb\n"
         "input city.txt 12 0000000000000001\ninput landuse.txt 3 0000000000000002\n",
         "revision"},
        {"a file gone missing", key,
         "revision 4\nground 00000000000000aa\nedge 00000000000000bb\n"
         "input city.txt 12 0000000000000001\ninput landuse.txt none\n",
         "landuse.txt"},
        {"two changed lines of one name", "ground 1\nground 2\n", "ground 3\nground 4\nedge 1\n", "ground (2), edge"},
        {"an empty stored key", "", "revision 4\nground 1\ninput city.txt none\n", "revision, ground, city.txt"},
        {"a dropped line names nothing", key, "revision 4\n", "the key"},
        {"a line without a blank", "a\n", "whole\n", "whole"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeKeyChanges(c.stored, c.current), c.said) << c.name;
}

} // namespace
} // namespace qv
