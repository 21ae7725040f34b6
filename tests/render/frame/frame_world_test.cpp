#include "render/frame/frame_world.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FrameWorldTest, MetresPerUnitFollowTheStagesShift)
{
    struct Case {
        bool metres;
        int32_t shift;
        double expected;
    };
    for (const Case& c : std::vector<Case>{{true, 4, 1},
                                           {false, 0, 1},
                                           {false, 1, 0.5},
                                           {false, 16, 1.0 / 65536},
                                           {false, 17, 1},
                                           {false, -2, 1}}) {
        FrameWorld world;
        world.unitsAreMetres = c.metres;
        world.unitShift = c.shift;
        EXPECT_EQ(world.metresPerUnit(), c.expected) << c.shift;
    }
}

} // namespace
} // namespace qv
