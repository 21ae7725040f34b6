#include "render/model_pass/part_fade_class.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(PartFadeClassTest, RolesFollowTheCrossFade)
{
    struct Case {
        int32_t primitive, level, fade, role;
    };
    const Case cases[] = {
        {-1, 2, -1, 0}, {-1, 2, 3, 0},  // every level
        {2, 2, -1, 0},                  // the level, no cross-fade
        {2, 2, 3, 1},   {3, 2, 3, 2},   // a cross-fade from 2 to 3
        {2, 2, 2, 1},                   // a fade level equal to the level
        {1, 2, 3, -1},  {1, 2, -1, -1}, // another level
    };
    for (const Case& c : cases)
        EXPECT_EQ(primitiveRole(c.primitive, c.level, c.fade), c.role)
            << c.primitive << " " << c.level << " " << c.fade;
}

} // namespace
} // namespace qv::test
