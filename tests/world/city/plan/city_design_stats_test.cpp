#include "world/city/plan/city_design_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace qv {

namespace {

template <typename T>
T at(const CityDesignStats& stats, size_t offset)
{
    T value;
    std::memcpy(&value, stats.bytes().data() + offset, sizeof value);
    return value;
}

TEST(CityDesignStatsTest, NamedValuesLieWhereTheFilesHoldThem)
{
    CityDesignStats stats;
    stats.rampFeet = 7;
    stats.liveStreetKm[7] = 2.5f;
    stats.crossWaterSeconds = 1.25;
    stats.unlisted436[0] = 9;
    EXPECT_EQ(at<uint32_t>(stats, 20), 7u);
    EXPECT_EQ(at<float>(stats, 368 + 28), 2.5f);
    EXPECT_EQ(at<double>(stats, 624), 1.25);
    EXPECT_EQ(stats.bytes()[436], 9);
}

TEST(CityDesignStatsTest, ComparesByteForByte)
{
    CityDesignStats a, b;
    a.designSeconds = std::nan("");
    b.designSeconds = a.designSeconds;
    EXPECT_EQ(a, b);
    b.unlisted264[3] = 1;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace qv
