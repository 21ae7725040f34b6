#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>

using namespace std::string_view_literals;

namespace {

constexpr int32_t untouched = 12345;

template <typename Number>
struct IntegerCase {
    std::string_view text;
    int base;
    std::optional<Number> value;
};

// Each text read in its base: the number where one is given, else a failure that leaves
// the out value as it was.
template <typename Number>
void expectReads(std::initializer_list<IntegerCase<Number>> cases, bool (*read)(std::string_view, int, Number&))
{
    for (const IntegerCase<Number>& c : cases) {
        Number out = untouched;
        EXPECT_EQ(read(c.text, c.base, out), c.value.has_value()) << c.text << " base " << c.base;
        EXPECT_EQ(out, c.value.value_or(untouched)) << c.text << " base " << c.base;
    }
}

} // namespace

TEST(NumberTextTest, ReadWholeInt32)
{
    expectReads<int32_t>(
        {
            {"0", 10, 0},
            {"42", 10, 42},
            {"-42", 10, -42},
            {"+7", 10, 7},
            {" \t5", 10, 5}, // leading blanks are the C library's
            {"5 ", 10, std::nullopt},
            {"", 10, std::nullopt},
            {" ", 10, std::nullopt},
            {"-", 10, std::nullopt},
            {"12x", 10, std::nullopt},
            {"1.5", 10, std::nullopt},
            {"0x10", 10, std::nullopt},
            {"12\0"sv, 10, std::nullopt}, // a NUL inside the text does not end it
            {"2147483647", 10, INT32_MAX},
            {"-2147483648", 10, INT32_MIN},
            {"2147483648", 10, INT32_MAX},
            {"4294967297", 10, INT32_MAX}, // not wrapped round to 1
            {"-2147483649", 10, INT32_MIN},
            {"99999999999999999999999", 10, INT32_MAX},
            {"-99999999999999999999999", 10, INT32_MIN},
            {"0x10", 0, 16},
            {"-0x10", 0, -16},
            {"010", 0, 8},
            {"08", 0, std::nullopt},
            {"0x", 0, std::nullopt},
            {"ff", 16, 255},
            {"0xFF", 16, 255},
        },
        qv::readWholeInt32);
}

TEST(NumberTextTest, ReadWholeUint32)
{
    expectReads<uint32_t>(
        {
            {"80010000", 16, 0x80010000u},
            {"0x80010000", 16, 0x80010000u},
            {"FFFFFFFF", 16, 0xFFFFFFFFu},
            {"+5", 16, 5},
            {"100000000", 16, std::nullopt},
            {"ffffffffffffffffffffffff", 16, std::nullopt},
            {"-1", 16, std::nullopt}, // not wrapped round to 0xFFFFFFFF
            {" -1", 16, std::nullopt},
            {"-0", 16, std::nullopt},
            {"", 16, std::nullopt},
            {"12g", 16, std::nullopt},
            {"1 ", 16, std::nullopt},
            {"4294967295", 10, 0xFFFFFFFFu},
            {"4294967296", 10, std::nullopt},
            {"0x10", 0, 16},
        },
        qv::readWholeUint32);
}

TEST(NumberTextTest, ReadWholeDouble)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::string_view text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1.5", 1.5},        {"-2", -2.0},          {"1e3", 1000.0},       {".5", 0.5},
        {" 2", 2.0},         {"0x10", 16.0},        {"inf", infinity},     {"-Infinity", -infinity},
        {"1e999", infinity}, {"2 ", std::nullopt},  {"", std::nullopt},    {"\t", std::nullopt},
        {".", std::nullopt}, {"1,5", std::nullopt}, {"abc", std::nullopt}, {"3\0"sv, std::nullopt},
    };
    for (const Case& c : cases) {
        double out = -7.0;
        EXPECT_EQ(qv::readWholeDouble(c.text, out), c.value.has_value()) << c.text;
        EXPECT_EQ(out, c.value.value_or(-7.0)) << c.text;
    }
    double out = 0;
    ASSERT_TRUE(qv::readWholeDouble("nan", out));
    EXPECT_TRUE(std::isnan(out));
}

TEST(NumberTextTest, ClampToInt32)
{
    EXPECT_EQ(qv::clampToInt32(0), 0);
    EXPECT_EQ(qv::clampToInt32(-5), -5);
    EXPECT_EQ(qv::clampToInt32(INT32_MAX), INT32_MAX);
    EXPECT_EQ(qv::clampToInt32(int64_t(INT32_MAX) + 1), INT32_MAX);
    EXPECT_EQ(qv::clampToInt32(int64_t(INT32_MIN) - 1), INT32_MIN);
    EXPECT_EQ(qv::clampToInt32(INT64_MAX), INT32_MAX);
    EXPECT_EQ(qv::clampToInt32(INT64_MIN), INT32_MIN);
}
