#include "world/city/design/step_grid_queries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(StepGridQueriesTest, BuildingsNearAndOverlapping)
{
    // A 20 x 10 m building at (100, 100) turned 90 degrees: 10 m a side along z, 5 along x.
    std::vector<PlanBuilding> buildings(1);
    buildings[0].x = buildings[0].z = 100;
    buildings[0].halfLength = 10;
    buildings[0].halfWidth = 5;
    buildings[0].dirX = 0;
    buildings[0].dirZ = 1;
    PointGrid centres;
    centres.reset(0, 0, 200, 200, 64);
    centres.add(100, 100, 0, 0, 0, 0);
    EXPECT_TRUE(nearBuilding(centres, buildings, 107, 100, 20, 2.5f));
    EXPECT_FALSE(nearBuilding(centres, buildings, 107, 100, 20, 2));
    EXPECT_TRUE(nearBuilding(centres, buildings, 100, 111, 20, 1.5f));
    EXPECT_FALSE(nearBuilding(centres, buildings, 30, 30, 20, 100)); // its cell is not searched

    struct Case {
        PlanRect rect;
        bool overlaps;
    };
    const float c45 = std::sqrt(0.5f);
    const Case cases[] = {
        {{110, 100, 5, 5, 1, 0}, false}, // touching the side: shrunk apart
        {{109, 100, 5, 5, 1, 0}, true},
        {{100, 116, 6.8f, 1, 0, 1}, true},         // end to end, 0.8 m into it
        {{108.2f, 112.2f, 3, 3, c45, c45}, false}, // past the corner diagonally
        {{106, 111, 3, 3, c45, c45}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overlapsBuilding(centres, buildings, c.rect, 40), c.overlaps) << c.rect.cx << "," << c.rect.cz;
}

} // namespace
} // namespace qv
