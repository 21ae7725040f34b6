#include "world/terrain/polyline_nearest.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

TEST(PolylineNearestTest, Cases)
{
    struct Case {
        const char* what;
        std::vector<DesignSegment> line;
        float x, z, expected;
    };
    const Case cases[] = {
        {"empty", {}, 1, 1, 0},
        {"middle of a segment", {{0, 0, 10, 10, 0, 20}}, 5, 3, 15},
        {"before the first end", {{0, 0, 10, 10, 0, 20}}, -4, 0, 10},
        {"past the second end", {{0, 0, 10, 10, 0, 20}}, 14, 1, 20},
        {"nearer second segment", {{0, 0, 1, 10, 0, 2}, {0, 5, 7, 10, 5, 9}}, 5, 4, 8},
        {"tie goes to the first", {{0, 0, 1, 10, 0, 1}, {0, 2, 3, 10, 2, 3}}, 5, 1, 1},
        {"zero-length segments", {{4, 4, 6, 4, 4, 9}, {0, 0, 2, 0, 0, 5}}, 1, 1, 2},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(polylineNearest(c.line, c.x, c.z), c.expected) << c.what;
}

} // namespace
} // namespace qv
