#include "core/sun_record.h"

#include <gtest/gtest.h>

#include <climits>

namespace qv {
namespace {

TEST(SunRecordTest, TheFinerSineOnAnyTurn)
{
    struct Case {
        const char* name;
        int32_t turn;
        int32_t index;
        int32_t sine;
    };
    const Case cases[] = {
        {"no turn", 0, 100, 0},
        {"a negative turn", -4096, 100, 0},
        {"a quarter", 4096, 1024, 4096},
        {"back a quarter wraps", 4096, -1024, -4096},
        {"past a whole turn", 4096, 4096 + 1024, 4096},
        // 8192 x sin(2 pi 5000 / 8192) = -5235.7
        {"rounded", 8192, 5000, -5236},
        {"held at 16 bits", 65536, 16384, 32767},
        // The wrap of the index is not carried out in 32 bits, where a turn this large
        // would overflow: 2147483647 x sin(-2 pi / 2147483647) = -6.28.
        {"a turn at the top of the range", INT_MAX, INT_MAX - 1, -6},
        {"the lowest index", INT_MAX, INT_MIN, -6},
    };
    for (const Case& c : cases) {
        SunRecord record;
        record.turn = c.turn;
        EXPECT_EQ(record.finerSine(c.index), c.sine) << c.name;
    }

    SunRecord held;
    held.turn = 4096;
    held.heldRanges = {{1000, 1100}};
    EXPECT_EQ(held.finerSine(1024), 4095) << "inside a held range";
    EXPECT_EQ(held.finerSine(1024 - 4096), 4095) << "wrapped into a held range";
    EXPECT_EQ(held.finerSine(999), 4093) << "just outside the range: 4092.99";
}

} // namespace
} // namespace qv
