#include "app/debug/debug_words.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

using Words = std::vector<std::string>;

TEST(DebugWordsTest, LinesAreCutAtBlanksAndTabsWithQuotesKeepingTheirBlanks)
{
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"status", {"status"}},
        {"  bp\t80010000   80010004 ", {"bp", "80010000", "80010004"}},
        {"a\"b c\"d", {"ab cd"}},
        {"scene dump \"my  file.obj\"", {"scene", "dump", "my  file.obj"}},
        {"shot \"\"", {"shot", ""}},
        {"\"abc", {"abc"}},
        {"say \"open and more words", {"say", "open and more words"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitCommandWords(c.line), c.words) << c.line;
    EXPECT_EQ(joinWords({"scene", "dump", "my", "file"}, 2), "my file");
    EXPECT_EQ(joinWords({"scene"}, 1), "");
    EXPECT_EQ(joinWords({"scene"}, 5), "");
}

TEST(DebugWordsTest, NumbersTakeTheWholeWord)
{
    const struct {
        const char* word;
        bool hex;
        uint32_t hexValue;
        bool number;
        uint64_t numberValue;
    } cases[] = {
        {"80010000", true, 0x80010000, true, 80010000},
        {"0x1267", true, 0x1267, true, 4711},
        {"017", true, 0x17, true, 15},
        {"ff", true, 0xFF, false, 0},
        {"", false, 0, false, 0},
        {"12zz", false, 0, false, 0},
        {"-1", false, 0, false, 0},
        {" 5", false, 0, false, 0},
        {"100000000", false, 0, true, 100000000},
        {"18446744073709551616", false, 0, false, 0},
    };
    for (const auto& c : cases) {
        uint32_t hex = 7;
        uint64_t number = 7;
        EXPECT_EQ(parseHex(c.word, &hex), c.hex) << c.word;
        EXPECT_EQ(parseNumber(c.word, &number), c.number) << c.word;
        EXPECT_EQ(hex, c.hex ? c.hexValue : 7u) << c.word;
        EXPECT_EQ(number, c.number ? c.numberValue : 7u) << c.word;
    }
}

TEST(DebugWordsTest, ANumberWordWithANulByteInsideItIsNoNumber)
{
    // The C library stops at the NUL; the word goes on past it.
    const std::string words[] = {std::string("80010000\0xyz", 12), std::string("\0\x01\x02", 3), std::string("\0", 1),
                                 std::string("12\0", 3)};
    for (const std::string& word : words) {
        uint32_t hex = 7;
        uint64_t number = 7;
        EXPECT_FALSE(parseHex(word, &hex)) << word.size();
        EXPECT_FALSE(parseNumber(word, &number)) << word.size();
        EXPECT_EQ(hex, 7u);
        EXPECT_EQ(number, 7u);
    }
}

TEST(DebugWordsTest, RegisterNames)
{
    const struct {
        const char* word;
        int index;
    } cases[] = {{"zero", 0}, {"$at", 1}, {"a0", 4},  {"t7", 15}, {"s0", 16},  {"t8", 24}, {"gp", 28},
                 {"sp", 29},  {"fp", 30}, {"s8", 30}, {"ra", 31}, {"$ra", 31}, {"r0", 0},  {"r31", 31},
                 {"r32", -1}, {"RA", -1}, {"r", -1},  {"rx", -1}, {"", -1},    {"$", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(registerIndex(c.word), c.index) << c.word;
}

TEST(DebugWordsTest, ALineIsCutAt2047CharactersAndAlwaysEnds)
{
    std::string text = "x";
    appendLine(text, "%s", std::string(5000, 'a').c_str());
    ASSERT_EQ(text.size(), 1u + 2047u + 1u);
    EXPECT_EQ(text.back(), '\n');
    appendLine(text, "frame %d", 3);
    EXPECT_EQ(text.substr(2049), "frame 3\n");
}

} // namespace
} // namespace qv::test
