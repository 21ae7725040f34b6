#include "world/city/plan/segment_geometry.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(SegmentGeometry, SegmentsCross)
{
    struct Case {
        const char* name;
        float a[4], c[4]; // A-B and C-D as x0, z0, x1, z1
        bool crosses, written;
        float t, u;
    };
    const Case cases[] = {
        {"a square cross", {0, 0, 10, 0}, {4, -5, 4, 5}, true, true, 0.4f, 0.5f},
        {"touching at A's start", {0, 0, 10, 0}, {0, -5, 0, 5}, true, true, 0, 0.5f},
        {"touching at both ends", {0, 0, 10, 0}, {10, 0, 10, 8}, true, true, 1, 0},
        {"past B's end", {0, 0, 10, 0}, {12, -5, 12, 5}, false, true, 1.2f, 0.5f},
        {"short of C-D", {0, 0, 10, 0}, {4, 1, 4, 5}, false, true, 0.4f, -0.25f},
        {"parallel", {0, 0, 10, 0}, {0, 1, 10, 1}, false, false, 0, 0},
        {"on one line", {0, 0, 10, 0}, {5, 0, 15, 0}, false, false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float t = -7, u = -7;
        EXPECT_EQ(segmentsCross(k.a[0], k.a[1], k.a[2], k.a[3], k.c[0], k.c[1], k.c[2], k.c[3], t, u), k.crosses);
        if (k.written) {
            EXPECT_FLOAT_EQ(t, k.t);
            EXPECT_FLOAT_EQ(u, k.u);
        } else {
            EXPECT_EQ(t, -7);
            EXPECT_EQ(u, -7);
        }
    }
}

} // namespace
} // namespace qv
