#include "model/model_reading.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ModelReadingTest, ThreeNumbersMakeAVector)
{
    struct Case {
        const char* text;
        bool read;
        float x, y, z;
    };
    const Case cases[] = {
        {"[1.5, -2, 300]", true, 1.5f, -2.0f, 300.0f},
        {"[1, 2]", false, 0, 0, 0},
        {"[1, 2, 3, 4]", false, 0, 0, 0},
        {"{\"x\": 1}", false, 0, 0, 0},
        {"7", false, 0, 0, 0},
        // Elements are not checked for their kind: a text keeps the number 0.
        {"[\"a\", 1e40, 0.1]", true, 0.0f, float(1e40), 0.1f},
    };
    for (const Case& c : cases) {
        json::Value value;
        ASSERT_TRUE(json::parseText(c.text, value, nullptr)) << c.text;
        float x = -9, y = -9, z = -9;
        ASSERT_EQ(readVec3(&value, x, y, z), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(x, c.x) << c.text;
            EXPECT_EQ(y, c.y) << c.text;
            EXPECT_EQ(z, c.z) << c.text;
        } else {
            EXPECT_EQ(x, -9) << c.text;
        }
    }
    float x = 0, y = 0, z = 0;
    EXPECT_FALSE(readVec3(nullptr, x, y, z));
}

} // namespace
} // namespace qv
