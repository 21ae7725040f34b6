// Which wave cascades a frame freezes: a table of cameras, lengths and settings.
#include "render/pass_prep/water_wave_frame.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(WaterWaveFrameTest, TheWaterFreezesTheCascadesAPixelOutgrows)
{
    // A camera 300 units up, h 200, at scale 1: a pixel is 300 x 0.25 / 200 = 0.375 units.
    struct Case {
        const char* what;
        float units;
        float y;
        std::array<float, 3> lengths;
        uint32_t cascades;
        bool freeze;
        float footprint;
        std::array<bool, 3> active;
        uint32_t frozen;
    };
    const Case cases[] = {
        {"the finest cascade frozen", 0.25f, -300, {2, 40, 400}, 3, true, 0.375f, {false, true, true}, 1},
        {"freezing off", 0.25f, -300, {2, 40, 400}, 3, false, 0.375f, {true, true, true}, 0},
        {"a cascade of length 0", 0.25f, -300, {0, 2, 400}, 3, true, 0.375f, {true, false, true}, 1},
        {"no units: 0.2 a unit", 0.0f, -300, {2, 40, 400}, 3, true, 0.3f, {false, true, true}, 1},
        {"below the water: one unit up", 0.25f, 50, {2, 40, 400}, 3, true, 0.00125f, {true, true, true}, 0},
        {"two cascades", 0.25f, -300, {2, 2, 2}, 2, true, 0.375f, {false, false, true}, 2},
    };
    for (const Case& c : cases) {
        const WaterWaveFrame frame = waterWaveFrame(c.units, 1, c.y, 200, c.lengths, c.cascades, 16, c.freeze);
        EXPECT_FLOAT_EQ(frame.footprint, c.footprint) << c.what;
        EXPECT_FLOAT_EQ(frame.twoTexels[0], 2 * c.lengths[0] / 16) << c.what;
        EXPECT_EQ(frame.active, c.active) << c.what;
        EXPECT_EQ(frame.frozenCount, c.frozen) << c.what;
    }
    // The smallest footprint, and a detail below 2 read as 2.
    const WaterWaveFrame tiny = waterWaveFrame(0.001f, 16, -1, 100000, {8, 0, 0}, 1, 1, true);
    EXPECT_FLOAT_EQ(tiny.footprint, 0.0001f);
    EXPECT_FLOAT_EQ(tiny.twoTexels[0], 8.0f);
}

} // namespace
} // namespace qv::test
