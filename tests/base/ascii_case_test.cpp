#include "base/ascii_case.h"

#include <gtest/gtest.h>

TEST(AsciiCaseTest, ChangesOnlyAsciiLetters)
{
    struct Case {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"", "", ""},
        {"D3D12", "d3d12", "D3D12"},
        {"Track.BIN", "track.bin", "TRACK.BIN"},
        {"@[`{", "@[`{", "@[`{"},                // the neighbours of A-Z and a-z
        {"\xC3\x89Z", "\xC3\x89z", "\xC3\x89Z"}, // a UTF-8 capital É stays as it is
        {"\xC9\xE9", "\xC9\xE9", "\xC9\xE9"},    // Latin-1 letters are bytes like any other
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qv::toLower(c.text), c.lower) << c.text;
        EXPECT_EQ(qv::toUpper(c.text), c.upper) << c.text;
    }
}

TEST(AsciiCaseTest, CharactersKeepEveryByteButLetters)
{
    for (int value = 0; value < 256; ++value) {
        const char c = char(value);
        const bool capital = value >= 'A' && value <= 'Z';
        const bool small = value >= 'a' && value <= 'z';
        EXPECT_EQ(qv::toLowerChar(c), capital ? char(value + 32) : c) << value;
        EXPECT_EQ(qv::toUpperChar(c), small ? char(value - 32) : c) << value;
    }
}

TEST(AsciiCaseTest, EqualsIgnoringCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"", "", true},    {"On", "on", true},      {"bu", "BU", true}, {"on", "one", false},
        {"", "x", false},  {"[", "{", false}, // 0x5B and 0x7B differ by the case bit but are not letters
        {"@", "`", false}, {"\xC9", "\xE9", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qv::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(qv::equalsIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}
