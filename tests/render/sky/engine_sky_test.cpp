// The engine sky takes the glow the sun law asks for only while it is in force with its dome.
#include "render/sky/engine_sky.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(EngineSkyTest, TakesAGlowOnlyInForceWithItsDome)
{
    struct Case {
        bool enabled;
        bool hasDome;
        int levels;
        int kept;
        uint64_t taken;
    };
    const Case cases[] = {
        {true, true, 3, 3, 1},   {true, true, 0, 0, 1},   {true, true, -1, -1, 0},
        {false, true, 3, -1, 0}, {true, false, 3, -1, 0},
    };
    for (const Case& c : cases) {
        EngineSky sky;
        sky.enabled = c.enabled;
        sky.hasDome = c.hasDome;
        SunGlowSky& asked = sky;
        asked.setGlow(c.levels);
        EXPECT_EQ(sky.glowLevels(), c.kept) << c.enabled << c.hasDome << c.levels;
        EXPECT_EQ(sky.glowsTaken(), c.taken) << c.enabled << c.hasDome << c.levels;
    }
}

} // namespace
} // namespace qv
