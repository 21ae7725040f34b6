#include "cpu/gte_divide.h"

#include <gtest/gtest.h>

namespace {

TEST(GteDivideTest, ReciprocalTableEnds)
{
    const uint8_t* unr = qv::gteReciprocalTable();
    EXPECT_EQ(unr[0], 0xFF);
    EXPECT_EQ(unr[1], 0xFD);
    EXPECT_EQ(unr[244], 5);
    EXPECT_EQ(unr[256], 0);
}

TEST(GteDivideTest, QuotientsAndOverflowAtTheEdges)
{
    struct Case {
        uint32_t h, sz3, quotient;
        bool overflow;
    };
    const Case cases[] = {
        {1000, 0, 0x1FFFF, true},   // no depth
        {1000, 500, 0x1FFFF, true}, // H equal to twice SZ3
        {0xFFFF, 1, 0x1FFFF, true},
        {999, 500, 0x1FF7D, false}, // just below the limit
        {0xFFFF, 0x8000, 0x1FFFE, false},
        {0x8000, 0x8000, 0x10000, false},
        {1, 1, 0x10000, false},
        {1000, 1000, 0x10000, false},
        {0, 1, 0, false},
        {0, 0, 0x1FFFF, true},
        {0x1234, 0xFFFF, 0x1234, false},
    };
    for (const Case& c : cases) {
        bool overflow = false;
        EXPECT_EQ(qv::gteDivide(c.h, c.sz3, overflow), c.quotient) << c.h << "/" << c.sz3;
        EXPECT_EQ(overflow, c.overflow) << c.h << "/" << c.sz3;
    }
}

} // namespace
