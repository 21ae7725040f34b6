#include "world/city/plan/city_set.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(BuildingHeightTest, OwnHeightStyleOrThreeMetres)
{
    CitySet city;
    city.units = 0.5f;
    CityStyle style;
    style.storeyHeight = 3.5f;
    style.lo0 = 2;
    style.hi0 = 4;
    style.lo1 = 10;
    style.hi1 = 20;
    city.styles = {style};
    struct Case {
        float height;
        uint32_t style;
        float share;
        float t;
        float units;
    };
    const Case cases[] = {
        {7, 0, 0.5f, 1, 7},     {-12, 0, 0.5f, 1, 12}, {0, 5, 0.5f, 1, 6},   // 3 m at 0.5 m a unit
        {0, 0, 0, 0, 14},       {0, 0, 1, 0, 28},      {0, 0, 0.5f, 1, 105}, // 15 storeys
        {0, 0, 0.5f, 0.5f, 63},                                              // 6 .. 12, 9 storeys
    };
    for (const Case& c : cases) {
        CityBuilding building;
        building.height = c.height;
        building.style = c.style;
        building.rank = c.share;
        EXPECT_FLOAT_EQ(city.buildingHeight(building, c.t), c.units) << c.height << " " << c.style << " " << c.t;
    }
    // A style of no storeys still stands one storey high.
    city.styles[0].lo0 = city.styles[0].hi0 = 0;
    CityBuilding low;
    EXPECT_FLOAT_EQ(city.buildingHeight(low, 0), 7);
}

} // namespace
} // namespace qv
