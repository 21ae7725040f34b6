#include "world/city/plan/stadium_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>

namespace qv {
namespace {

// Bit for bit, field by field: the bytes between the flag and the first count are padding,
// which no constructor sets.
bool sameShape(const StadiumShape& a, const StadiumShape& b)
{
    constexpr size_t counts = offsetof(StadiumShape, tiers);
    return a.hasTrack == b.hasTrack && std::memcmp(&a.tiers, &b.tiers, sizeof a - counts) == 0;
}

TEST(StadiumShapeTest, TheSeedDecidesEverything)
{
    EXPECT_TRUE(sameShape(stadiumShape(0.3125f), stadiumShape(0.3125f)));
    // Whole-number seeds leave the low 24 bits clear, so seeds 256 apart draw alike.
    EXPECT_TRUE(sameShape(stadiumShape(1), stadiumShape(257)));
    EXPECT_FALSE(sameShape(stadiumShape(0.25f), stadiumShape(0.5f)));
    // Seed 0 hashes the keys alone.
    EXPECT_EQ(stadiumHash01(0, stadiumDrawKey(1)), stadiumHash01(-0.0f, stadiumDrawKey(1)));
    // Seeds no integer holds are clamped before the conversion.
    for (float seed : {std::nanf(""), 1e30f, -1e30f, INFINITY})
        EXPECT_GE(stadiumShape(seed).halfLength, 60);
}

TEST(StadiumShapeTest, RingsFollowTheBack)
{
    for (int i = 0; i < 400; ++i) {
        const StadiumShape s = stadiumShape(float(i) / 400);
        SCOPED_TRACE(i);
        if (s.tiers == 1) {
            EXPECT_FLOAT_EQ(s.outerWallOffset, s.upperTierOffset * 0.42f);
            EXPECT_EQ(s.lowerTierOffset, s.upperTierOffset);
        } else {
            EXPECT_FLOAT_EQ(s.outerWallOffset, s.lowerTierOffset + 8);
        }
        EXPECT_FLOAT_EQ(s.backOffset, s.upperTierOffset + 2.5f);
        if (s.facadeKind == 0) {
            EXPECT_GE(s.apronOffset, s.backOffset + 18.5f);
        }
        if (s.roofKind == 2) {
            EXPECT_GE(s.apronOffset, s.backOffset + 16);
        }
        EXPECT_GE(s.apronOffset, s.backOffset + 6.5f);
        EXPECT_FLOAT_EQ(s.carParkOffset, s.apronOffset + 26);
        EXPECT_GE(s.carShare, 0.04f);
        EXPECT_LE(s.carShare, 0.09f);
        EXPECT_EQ(s.hasTrack, s.halfLength >= 91);
    }
}

TEST(StadiumShapeTest, TheOutlineTurnsFromTheEnd)
{
    StadiumShape s;
    s.halfLength = 60;
    s.halfWidth = 40;
    s.exponent = 4;
    const StadiumPoint end = stadiumOutlinePoint(s, 0, 5);
    EXPECT_FLOAT_EQ(end.x, 65);
    EXPECT_FLOAT_EQ(end.z, 0);
    const StadiumPoint side = stadiumOutlinePoint(s, 40, 0);
    EXPECT_NEAR(side.z, 40, 1e-4);
    // A quarter turn in floats leaves a tiny x with the cosine's sign.
    EXPECT_NE(side.x, 0);
    EXPECT_LT(std::fabs(side.x), 0.1f);
    EXPECT_EQ(std::signbit(side.x), std::signbit(std::cos(40 * 6.2831855f / 160)));
    EXPECT_LT(stadiumOutlinePoint(s, 80, 0).x, -59.9f);
}

} // namespace
} // namespace qv
