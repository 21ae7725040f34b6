#include "core/sun_record.h"
#include "world/stage/title_angles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv {
namespace {

SunRecord turnOf(int32_t n)
{
    SunRecord record;
    record.turn = n;
    return record;
}

TEST(TitleAnglesTest, SineTable)
{
    SunRecord record = turnOf(4096);
    EXPECT_EQ(record.finerSine(0), 0);
    EXPECT_EQ(record.finerSine(1024), 4096);
    EXPECT_EQ(record.finerSine(-1024), -4096);     // wrapped to 3072
    EXPECT_EQ(record.finerSine(4096 + 512), 2896); // 4096 sin 45 = 2896.3
    EXPECT_EQ(record.finerSine(2048), 0);
    record.heldRanges = {{1020, 1030}};
    EXPECT_EQ(record.finerSine(1024), 4095);
    EXPECT_EQ(record.finerSine(1031), record.finerSine(1017));
    EXPECT_EQ(turnOf(32768).finerSine(8192), 32767) << "held at the largest halfword";
    EXPECT_EQ(turnOf(0).finerSine(5), 0);
}

TEST(TitleAnglesTest, FindsTheFirstAngleOfAFormedMatrix)
{
    struct Case {
        int32_t n, a, b, c;
    };
    const Case cases[] = {{4096, 300, 100, 1000}, {4096, 3500, 4000, 20}, {8192, 1234, 7000, 5000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.n);
        const TitleTrig trig(turnOf(k.n));
        ASSERT_TRUE(trig.usable());
        int16_t m[9];
        titleRotation(trig, k.a, k.b, k.c, m);
        std::vector<int32_t> angles;
        titleAnglesFor(trig, m, angles);
        const int32_t wanted = k.a > k.n / 2 ? k.a - k.n : k.a;
        EXPECT_NE(std::find(angles.begin(), angles.end(), wanted), angles.end());
        EXPECT_TRUE(std::is_sorted(angles.begin(), angles.end()));
        EXPECT_EQ(std::adjacent_find(angles.begin(), angles.end()), angles.end());
    }
    // The identity is the rotation of no angles, and of half turns about all three axes.
    const TitleTrig trig(turnOf(4096));
    const int16_t identity[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    std::vector<int32_t> angles;
    titleAnglesFor(trig, identity, angles);
    EXPECT_EQ(angles, (std::vector<int32_t>{0, 2048}));
}

TEST(TitleAnglesTest, OnlyATitlesTableSearches)
{
    for (int32_t n : {0, 2048, 5000, 65536}) {
        const TitleTrig trig(turnOf(n));
        EXPECT_FALSE(trig.usable()) << n;
        const int16_t identity[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
        std::vector<int32_t> angles{7};
        titleAnglesFor(trig, identity, angles);
        EXPECT_TRUE(angles.empty());
    }
}

} // namespace
} // namespace qv
