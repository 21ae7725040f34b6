#include "model/model_reading.h"

#include <gtest/gtest.h>

#include <array>

namespace qv {
namespace {

TEST(ModelReadingTest, ThreeNumbersMakeAVector)
{
    struct Case {
        const char* text;
        bool read;
        std::array<float, 3> expected;
    };
    const Case cases[] = {
        {"[1.5, -2, 300]", true, {1.5f, -2.0f, 300.0f}},
        {"[1e40, 0.1, -0]", true, {float(1e40), 0.1f, -0.0f}},
        {"[1, 2]", false, {}},
        {"[1, 2, 3, 4]", false, {}},
        {"{\"x\": 1}", false, {}},
        {"7", false, {}},
        // An element that is not a number gives no vector, and nothing is written.
        {"[\"a\", 1, 2]", false, {}},
        {"[1, 2, null]", false, {}},
        {"[1, [2], 3]", false, {}},
        {"[true, 2, 3]", false, {}},
    };
    for (const Case& c : cases) {
        json::Value value;
        ASSERT_TRUE(json::parseText(c.text, value, nullptr)) << c.text;
        const std::array<float, 3> untouched{-9.0f, -9.0f, -9.0f};
        std::array<float, 3> out = untouched;
        ASSERT_EQ(readVec3(&value, out), c.read) << c.text;
        EXPECT_EQ(out, c.read ? c.expected : untouched) << c.text;
    }
    std::array<float, 3> out{};
    EXPECT_FALSE(readVec3(nullptr, out));
}

} // namespace
} // namespace qv
