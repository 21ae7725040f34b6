#include "world/city/plan/plan_regions.h"

#include "world/city/design/city_designer.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(PlanRegionsTest, EachRegionNearAPointIsFlaggedOnce)
{
    CityPlan plan;
    plan.cell = 100; // a window of three cells each way
    plan.columns = 10;
    plan.rows = 1;
    const std::vector<int32_t> labels = {0, 1, 1, 0, 0, 0, 0, 0, 2, 3};
    uint32_t counter = 0;
    // Points in map units of 2 m: at cells 0, 2 (both nearest to region 1) and 5 (none within
    // three cells); at cell 7, regions 2 and 3 lie one and two cells off: 2 wins.
    const std::vector<uint8_t> flags = regionsNearPoints(labels, 3, plan, 2, {25, 0, 125, 0, 275, 0, 375, 0}, counter);
    EXPECT_EQ(flags, (std::vector<uint8_t>{0, 1, 1, 0}));
    EXPECT_EQ(counter, 2u);
}

TEST(PlanRegionsTest, AlongTheMotorway)
{
    CityDesignParams params;
    CityPlan plan;
    plan.motorwayHalfWidth = 10;
    CityDesigner designer(nullptr, nullptr, &params);
    designer.plan = &plan;
    designer.units = 1;
    EXPECT_FALSE(designer.alongMotorway(0, 0, 10, 0)); // no motorway
    plan.designLines.resize(1);
    plan.designLines[0].points = {0, 0, 0, 100, 0, 0};
    designer.indexMotorway();
    EXPECT_TRUE(designer.alongMotorway(0, 29, 100, 29));
    EXPECT_FALSE(designer.alongMotorway(0, 29, 100, 31));
    // A bent line: both ends of the chord near it, its middle 45 m off.
    plan.designLines[0].points = {0, 0, 0, 50, 100, 0, 100, 0, 0};
    designer.indexMotorway();
    EXPECT_FALSE(designer.alongMotorway(0, 0, 100, 0));
    EXPECT_TRUE(designer.alongMotorway(0, 0, 50, 100));
}

} // namespace
} // namespace qv
