#include "render/frame/frame_world.h"

#include "world/atmosphere/atmo_stage.h"

#include <gtest/gtest.h>

#include <vector>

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

// A sky table of one radiance everywhere, as the shaders would read it back.
std::vector<float> evenSky(float r, float g, float b)
{
    std::vector<float> table;
    for (int i = 0; i < AtmoStage::skyTableSize * AtmoStage::skyTableSize; ++i)
        table.insert(table.end(), {r, g, b});
    return table;
}

// The view takes the sky light the atmosphere projects from its table while the atmosphere
// is ready, counts a projection only when it brings another light, and holds none once the
// atmosphere is not ready; the model passes read it a colour at a time.
TEST(FrameWorldTest, TheViewTakesTheSkyLightTheAtmosphereProjectedWhileItIsReady)
{
    RendererOptions options;
    options.skyMode = SkyMode::physical;
    AtmoStage atmosphere;
    atmosphere.options = &options;
    atmosphere.switches = {true, true, true, true};
    FrameWorld world;
    std::array<std::array<float, 9>, 3> rows{};
    rows[2][8] = 7.0f;

    world.updateIrradiance(atmosphere);
    EXPECT_FALSE(world.irradiance.valid) << "nothing projected yet";
    EXPECT_FALSE(irradianceByColour(world, rows));
    EXPECT_EQ(rows[2][8], 7.0f);

    atmosphere.projectSkyToSh(evenSky(0.5f, 1.0f, 2.0f));
    world.updateIrradiance(atmosphere);
    ASSERT_TRUE(world.irradiance.valid);
    EXPECT_EQ(world.irradiance.updates, 1u);
    EXPECT_EQ(world.irradiance.coefficients, atmosphere.ambientSh);
    ASSERT_TRUE(irradianceByColour(world, rows));
    for (size_t b = 0; b < 9; ++b)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(rows[c][b], atmosphere.ambientSh[b * 3 + c]) << b << " " << c;
    // Band 0 of blue is four times red's, as the sky's radiance is.
    EXPECT_NEAR(rows[2][0], 4.0f * rows[0][0], 1e-4f * rows[2][0]);

    world.updateIrradiance(atmosphere);
    EXPECT_EQ(world.irradiance.updates, 1u) << "the same light is not taken again";
    atmosphere.projectSkyToSh(evenSky(1.0f, 1.0f, 1.0f));
    world.updateIrradiance(atmosphere);
    EXPECT_EQ(world.irradiance.updates, 2u);
    EXPECT_EQ(world.irradiance.coefficients, atmosphere.ambientSh);

    options.skyMode = SkyMode::modern;
    world.updateIrradiance(atmosphere);
    EXPECT_FALSE(world.irradiance.valid) << "the sky is not the atmosphere's";
    std::array<float, 27> copied{};
    EXPECT_FALSE(world.copyIrradiance(copied));
}

} // namespace
} // namespace qv
