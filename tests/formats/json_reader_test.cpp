#include "formats/json_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>

#include <string>

namespace qv::json {
namespace {

struct Refused {
    std::string text;
    std::string error; // the whole error text
};

class JsonRefusedTest : public testing::TestWithParam<Refused> {};

TEST_P(JsonRefusedTest, RefusesWithWordsAndPlace)
{
    Value value;
    std::string error;
    EXPECT_FALSE(parseText(GetParam().text, value, &error));
    EXPECT_EQ(error, GetParam().error);
}

std::string nested(int depth, const std::string& inside)
{
    return std::string(size_t(depth), '[') + inside + std::string(size_t(depth), ']');
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, JsonRefusedTest,
    testing::Values(
        Refused{"", "JSON: the document ends where a value was expected at line 1, column 1"},
        Refused{"  \n", "JSON: the document ends where a value was expected at line 2, column 1"},
        Refused{"\xEF\xBB\xBF{}", "JSON: an unexpected character at line 1, column 1"},
        Refused{"\f1", "JSON: an unexpected character at line 1, column 1"},
        Refused{"[1,]", "JSON: an unexpected character at line 1, column 4"},
        Refused{"[1,", "JSON: the document ends where a value was expected at line 1, column 4"},
        Refused{"[1", "JSON: the document ends inside an array at line 1, column 3"},
        Refused{"[1 2]", "JSON: ',' or ']' was expected in an array at line 1, column 4"},
        Refused{"{", "JSON: a member name was expected at line 1, column 2"},
        Refused{"{\"a\":1,}", "JSON: a member name was expected at line 1, column 8"},
        Refused{"{a:1}", "JSON: a member name was expected at line 1, column 2"},
        Refused{"{\"a\"", "JSON: ':' was expected after a member name at line 1, column 5"},
        Refused{"{\"a\" 1}", "JSON: ':' was expected after a member name at line 1, column 6"},
        Refused{"{\"a\":1", "JSON: the document ends inside an object at line 1, column 7"},
        Refused{"{\"a\":1 \"b\"}", "JSON: ',' or '}' was expected in an object at line 1, column 8"},
        Refused{"01", "JSON: something after the end of the document at line 1, column 2"},
        Refused{"-", "JSON: a number with no digits at line 1, column 2"},
        Refused{"-a", "JSON: a number with no digits at line 1, column 2"},
        Refused{"+1", "JSON: an unexpected character at line 1, column 1"},
        Refused{".5", "JSON: an unexpected character at line 1, column 1"},
        Refused{"1.", "JSON: a fraction with no digits at line 1, column 3"},
        Refused{"1e+", "JSON: an exponent with no digits at line 1, column 4"},
        Refused{"1E", "JSON: an exponent with no digits at line 1, column 3"},
        Refused{"1e400", "JSON: a number too large for a double at line 1, column 6"},
        Refused{"-1.8e308", "JSON: a number too large for a double at line 1, column 9"},
        Refused{"[0.5, 1234567890e300]", "JSON: a number too large for a double at line 1, column 21"},
        Refused{"tru", "JSON: an unknown word at line 1, column 1"},
        Refused{"nul", "JSON: an unknown word at line 1, column 1"},
        Refused{"True", "JSON: an unexpected character at line 1, column 1"},
        Refused{"fals e", "JSON: an unknown word at line 1, column 1"},
        Refused{"nullnull", "JSON: something after the end of the document at line 1, column 5"},
        Refused{"truex", "JSON: something after the end of the document at line 1, column 5"},
        Refused{"\"a\tb\"", "JSON: a control character inside a string at line 1, column 4"},
        Refused{std::string("\"a\0b\"", 5), "JSON: a control character inside a string at line 1, column 4"},
        Refused{"\"a\nb\"", "JSON: a control character inside a string at line 2, column 1"},
        Refused{"\"\\x\"", "JSON: an unknown escape at line 1, column 4"},
        Refused{"\"\\", "JSON: the document ends inside an escape at line 1, column 3"},
        Refused{"\"abc", "JSON: the document ends inside a string at line 1, column 5"},
        Refused{"\"\\u12x5\"", "JSON: a \\u escape with a character that is not hexadecimal at line 1, column 7"},
        Refused{"\"\\u12", "JSON: a \\u escape is cut short at line 1, column 4"},
        Refused{"\"\\uDE00\"", "JSON: a lone low surrogate at line 1, column 8"},
        Refused{"\"\\uD83D\"", "JSON: a lone high surrogate at line 1, column 8"},
        Refused{"\"\\uD83D", "JSON: a lone high surrogate at line 1, column 8"},
        Refused{"\"\\uD83Dx\\u0041\"", "JSON: a lone high surrogate at line 1, column 8"},
        Refused{"\"\\uD83D\\u0041\"", "JSON: a high surrogate not followed by a low one at line 1, column 14"},
        Refused{"\"\\uD83D\\uD83D\"", "JSON: a high surrogate not followed by a low one at line 1, column 14"},
        Refused{"{}\r\n  x", "JSON: something after the end of the document at line 2, column 3"},
        Refused{"[\n\"\xC3\xA9\" x]", "JSON: ',' or ']' was expected in an array at line 2, column 6"},
        Refused{nested(257, "1"), "JSON: nesting deeper than the reader allows at line 1, column 258"},
        Refused{std::string(100000, '['), "JSON: nesting deeper than the reader allows at line 1, column 258"},
        Refused{"{\"a\":" + nested(256, "1") + "}",
                "JSON: nesting deeper than the reader allows at line 1, column 262"}));

struct Accepted {
    std::string text;
    Kind kind;
};

class JsonAcceptedTest : public testing::TestWithParam<Accepted> {};

TEST_P(JsonAcceptedTest, ReadsTheValue)
{
    Value value;
    std::string error = "untouched";
    EXPECT_TRUE(parseText(GetParam().text, value, &error));
    EXPECT_EQ(value.kind, GetParam().kind);
    EXPECT_EQ(error, "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, JsonAcceptedTest,
    testing::Values(Accepted{"null", Kind::Null}, Accepted{" \t\r\ntrue ", Kind::Bool}, Accepted{"false", Kind::Bool},
                    Accepted{"-0", Kind::Number}, Accepted{"0.5e-3", Kind::Number}, Accepted{"1E+2", Kind::Number},
                    Accepted{"1e-400", Kind::Number}, Accepted{"1.7976931348623157e308", Kind::Number},
                    Accepted{"\"\"", Kind::String}, Accepted{"\"\\/\\\"\"", Kind::String}, Accepted{"[]", Kind::Array},
                    Accepted{"[ ]", Kind::Array}, Accepted{"{ }", Kind::Object}, Accepted{"[[],{}]", Kind::Array},
                    Accepted{nested(256, "1"), Kind::Array}, Accepted{nested(257, ""), Kind::Array},
                    Accepted{"{\"\":{\"\":[]}}", Kind::Object}, Accepted{"\"\xFF\xFE raw bytes\"", Kind::String}));

TEST(JsonReaderTest, NumbersAtTheLimits)
{
    const struct {
        const char* text;
        double number;
    } cases[] = {{"0", 0},
                 {"-0.0", -0.0},
                 {"1e-400", 0},
                 {"4.9406564584124654e-324", 4.9406564584124654e-324},
                 {"1.7976931348623157e308", 1.7976931348623157e308},
                 {"-2147483648", -2147483648.0},
                 {"123.456e2", 12345.6},
                 {"0.0000000000000000000000000000000000001e-300", 0}};
    for (const auto& c : cases) {
        Value value;
        ASSERT_TRUE(parseText(c.text, value, nullptr)) << c.text;
        EXPECT_EQ(value.number, c.number) << c.text;
    }
}

// Numbers of every form and length, short and long, each read as the nearest double: the
// one the general conversion gives, bit for bit, sign of zero too.
TEST(JsonReaderTest, NumbersAreTheNearestDouble)
{
    std::mt19937 random(7);
    const auto digitsOf = [&](int count, bool leading) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += char('0' + (i == 0 && !leading ? 1 + random() % 9 : random() % 10));
        return out;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        text += random() % 4 ? digitsOf(1 + int(random() % 18), false) : "0";
        if (random() % 2)
            text += "." + digitsOf(1 + int(random() % 20), true);
        if (random() % 3 == 0)
            text += std::string(random() % 2 ? "e" : "E") + (random() % 2 ? "-" : "+") + std::to_string(random() % 40);
        double expected = 0;
        std::from_chars(text.data() + (text[0] == '-'), text.data() + text.size(), expected);
        if (text[0] == '-')
            expected = -expected;
        Value value;
        ASSERT_TRUE(parseText(text, value, nullptr)) << text;
        EXPECT_EQ(std::bit_cast<uint64_t>(value.number), std::bit_cast<uint64_t>(expected)) << text;
    }
}

// Lists of every length around the point where a list stops gathering its items with the
// open ones, nested in each other: every item is kept, in order.
TEST(JsonReaderTest, ListsOfEveryLengthKeepTheirItemsInOrder)
{
    for (int length = 0; length <= 40; ++length) {
        std::string text = "{";
        for (int m = 0; m < length; ++m) {
            text += std::string(m ? "," : "") + "\"m" + std::to_string(m) + "\":[";
            for (int e = 0; e < m; ++e)
                text += std::string(e ? "," : "") + "[" + std::to_string(e) + "]";
            text += "]";
        }
        text += "}";
        Value value;
        ASSERT_TRUE(parseText(text, value, nullptr)) << text;
        ASSERT_EQ(value.members.size(), size_t(length));
        for (int m = 0; m < length; ++m) {
            const Member& member = value.members[size_t(m)];
            EXPECT_EQ(member.name, "m" + std::to_string(m));
            ASSERT_EQ(member.value.elements.size(), size_t(m));
            for (int e = 0; e < m; ++e) {
                ASSERT_EQ(member.value.elements[size_t(e)].elements.size(), 1u);
                EXPECT_EQ(member.value.elements[size_t(e)].elements[0].number, e);
            }
        }
    }
}

TEST(JsonReaderTest, StringEscapesDecodeToUtf8)
{
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {{"\"\\u00e9\"", "\xC3\xA9"},
                 {"\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},
                 {"\"\\u0041\\u07FF\\u0800\\uFFFF\"", "A\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
                 {"\"\\u0000\"", std::string(1, '\0')},
                 {"\"\\b\\f\\n\\r\\t\"", "\b\f\n\r\t"},
                 {"\"\xC3\xA9\"", "\xC3\xA9"}};
    for (const auto& c : cases) {
        Value value;
        ASSERT_TRUE(parseText(c.text, value, nullptr)) << c.text;
        EXPECT_EQ(value.text, c.bytes) << c.text;
    }
}

TEST(JsonReaderTest, ObjectsKeepDuplicateMembersInOrder)
{
    Value value;
    ASSERT_TRUE(parseText("{\"a\":1,\"b\":[true,null],\"a\":2}", value, nullptr));
    ASSERT_EQ(value.members.size(), 3u);
    EXPECT_EQ(value.members[2].name, "a");
    EXPECT_EQ(member(value, "a")->number, 1);
    EXPECT_EQ(count(value), 3u);
    ASSERT_NE(memberArray(value, "b"), nullptr);
    EXPECT_EQ(count(*memberArray(value, "b")), 2u);
    EXPECT_EQ(memberArray(value, "a"), nullptr);
    EXPECT_EQ(member(value, "A"), nullptr);
    EXPECT_EQ(member(value.members[1].value, "a"), nullptr);
}

TEST(JsonReaderTest, OnlyTheFirstFailureIsKept)
{
    Value value;
    std::string error = "earlier";
    EXPECT_FALSE(parseText("[1,\"\\q\" x", value, &error));
    EXPECT_EQ(error, "JSON: an unknown escape at line 1, column 7");
    EXPECT_FALSE(parseDocument("[1", 2, value, nullptr)); // no error text asked for
}

TEST(JsonReaderTest, LengthBoundsTheText)
{
    const char text[] = "[1,2]xyz";
    Value value;
    ASSERT_TRUE(parseDocument(text, 5, value, nullptr));
    EXPECT_EQ(count(value), 2u);
}

// A cut document, one past the largest size and a short one whose tree would take
// gigabytes all fail with a sentence.
TEST(JsonReaderTest, CutOversizedAndCostlyDocumentsFailWithASentence)
{
    std::string manyArrays = "[";
    for (int i = 0; i < 2000000; ++i)
        manyArrays += "[],";
    manyArrays += "[]]";
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"asset":{"version":"2.0"},"nodes":[{"name":"a"},{"na)", "JSON: the document ends inside a string"},
        {std::string((64u << 20) + 1, ' '), "JSON: the document is larger than one may be (64 MiB)"},
        {manyArrays, "JSON: the document needs more memory than one may take (256 MiB)"},
    };
    for (const auto& c : cases) {
        Value value;
        std::string error;
        EXPECT_FALSE(parseText(c.text, value, &error));
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(value.kind, Kind::Null);
    }
}

TEST(JsonAccessTest, MemberReadersFallBackOnOtherKinds)
{
    Value value;
    ASSERT_TRUE(parseText(R"({"i":3.9,"n":-3.9,"big":3e10,"s":"x","t":true})", value, nullptr));
    const struct {
        const char* name;
        int32_t integer;
    } ints[] = {{"i", 3}, {"n", -3}, {"big", INT32_MIN}, {"s", 7}, {"missing", 7}};
    for (const auto& c : ints)
        EXPECT_EQ(memberInt(value, c.name, 7), c.integer) << c.name;
    EXPECT_EQ(memberNumber(value, "i", 0), 3.9);
    EXPECT_EQ(memberNumber(value, "t", 5), 5);
    EXPECT_EQ(memberText(value, "s", "f"), "x");
    EXPECT_EQ(memberText(value, "i", "f"), "f");
    EXPECT_EQ(count(*member(value, "s")), 0u);
}

TEST(JsonAccessTest, IntegerRuleAtItsEdges)
{
    const struct {
        double number;
        int32_t integer;
    } cases[] = {{2147483647.9, 2147483647},
                 {2147483648.0, INT32_MIN},
                 {-2147483648.0, INT32_MIN},
                 {-2147483647.5, -2147483647},
                 {-0.5, 0},
                 {std::nan(""), INT32_MIN},
                 {1e300, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(toInt32(c.number), c.integer) << c.number;
}

TEST(JsonAccessTest, ReadFloatsTakesNumbersOnly)
{
    Value value;
    ASSERT_TRUE(parseText(R"([0.5, "x", 0.25, 9])", value, nullptr));
    float out[4] = {1, 1, 1, 1};
    readFloats(&value, out, 3);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 0.25f);
    EXPECT_EQ(out[3], 1.0f);
    float untouched[2] = {3, 3};
    readFloats(nullptr, untouched, 2);
    readFloats(&value.elements[1], untouched, 2);
    EXPECT_EQ(untouched[0], 3.0f);
}

} // namespace
} // namespace qv::json
