// The exhaust block's rule: the afterburner's flame, the jet's Mach number, its potential
// core and shock cells, and the values stored clamped.
#include "render/model_pass/exhaust_placement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

ExhaustNozzleState nozzle(float afterburner, float throttle)
{
    ExhaustNozzleState state;
    state.exitRadius = 0.5f;
    state.nozzleRadius = 0.6f;
    state.holdersDepth = 2.0f;
    state.afterburner = afterburner;
    state.throttle = throttle;
    state.dryGasKelvin = 900.0f;
    state.hazeStrength = 1.0f;
    return state;
}

ModelExhaustBlock blockOf(const ExhaustNozzleState& state, float unitsPerMetre = 1.0f)
{
    ExhaustPlacement placement;
    placement.exit = {1, 2, 3};
    placement.axis = {0, 0, 1};
    placement.u = {1, 0, 0};
    placement.v = {0, 1, 0};
    placement.unitsPerMetre = unitsPerMetre;
    placement.pixelScale = 640.0f;
    ModelExhaustBlock block;
    placement.makeBlock(state, 12.5f, block);
    return block;
}

// The Mach number the block's jet speed was made from: V = M·sqrt(381.71·T / (1 + 0.165·M²)).
double machOf(const ModelExhaustBlock& block, double unitsPerMetre = 1.0)
{
    const double speed = block.meHaze[0] / (0.6 * unitsPerMetre);
    const double t = block.meGas[1];
    // Solve V² (1 + 0.165 M²) = 381.71 T M² for M.
    return std::sqrt(speed * speed / (381.71 * t - 0.165 * speed * speed));
}

TEST(ExhaustPlacementTest, MachNumberShockCellsAndCoreFollowThrottleAndAfterburner)
{
    struct Case {
        float afterburner, throttle;
        double mach;
        bool cells;
    };
    const Case cases[] = {{0.0f, 0.0f, 0.0, false},   {0.0f, 0.6f, 0.45, false}, {0.0f, 0.5999f, 0.449925, false},
                          {0.0f, 1.0f, 1.0, false},   {1.0f, 1.0f, 1.55, true},  {0.0f, 2.0f, 1.0, false},
                          {-1.0f, 0.3f, 0.225, false}};
    for (const Case& c : cases) {
        const ModelExhaustBlock block = blockOf(nozzle(c.afterburner, c.throttle));
        const std::string label = "a " + std::to_string(c.afterburner) + " h " + std::to_string(c.throttle);
        if (c.mach == 0.0)
            EXPECT_EQ(block.meHaze[0], 0.0f) << label;
        else
            EXPECT_NEAR(machOf(block), c.mach, 1e-4) << label;
        const double diameter = 1.0;
        const double expectedCells = c.cells ? std::sqrt(c.mach * c.mach - 1.0) * 1.22 * diameter : 0.0;
        EXPECT_NEAR(block.meJet[1], expectedCells, 1e-5) << label;
        const double core = std::pow(288.0 / block.meGas[1], 0.2) * (1.1 * c.mach * c.mach + 4.2) * diameter;
        EXPECT_NEAR(block.meJet[2], core, 1e-4) << label;
        EXPECT_NEAR(block.meGas[2], 12.0 * core, 1e-3) << label;
        EXPECT_EQ(block.meJet[0], 0.11f);
        EXPECT_EQ(block.meJet[3], 640.0f);
        EXPECT_EQ(block.meGas[0], 288.0f);
        EXPECT_EQ(block.meGas[3], 12.5f);
        EXPECT_EQ(block.meHaze[1], 8.0f);
        EXPECT_EQ(block.meHaze[2], 0.0f);
    }
    // Full afterburner at full throttle: M = 1.55, shock cells sqrt(1.55² − 1) × 1.22 × D apart.
    const ModelExhaustBlock full = blockOf(nozzle(1.0f, 1.0f));
    EXPECT_NEAR(full.meJet[1], std::sqrt(1.55 * 1.55 - 1.0) * 1.22, 1e-5);
    EXPECT_NEAR(full.meGas[1], 2050.0, 1e-3); // the flame's peak, all of it in the core
}

TEST(ExhaustPlacementTest, TheFlameLightsAboveTheSmallestAfterburner)
{
    // 0.005 is not lit: no flame, no visible length, the core at the dry temperature.
    const ModelExhaustBlock unlit = blockOf(nozzle(0.005f, 0.8f));
    EXPECT_EQ(unlit.meFlame[1], 0.0f);
    EXPECT_EQ(unlit.meFlame[3], 0.0f);
    EXPECT_EQ(unlit.mePlume[0], 0.0f);
    const double dry = (900.0 - 288.0) * 0.8 + 288.0;
    EXPECT_NEAR(unlit.meHaze[3], dry, 1e-3);
    EXPECT_NEAR(unlit.meGas[1], dry, 1e-3);
    // The box ends a quarter of the holders' depth past the front.
    EXPECT_NEAR(unlit.meV[3], 0.25 * 2.0 - (1.0 - 2.0 * 0.005) * 2.0, 1e-5);

    const ModelExhaustBlock lit = blockOf(nozzle(0.5f, 0.8f), 2.0f);
    EXPECT_EQ(lit.meFlame[0], 0.0f); // the front at the exit
    EXPECT_NEAR(lit.meFlame[1], 1825.0, 1e-3);
    EXPECT_GT(lit.meFlame[3], 0.0f);
    EXPECT_NEAR(lit.mePlume[0], 2.0 * (6 * 0.5 + 2) * 1.0, 1e-5);
    EXPECT_NEAR(lit.meV[3], 2.0 * (0.1 + 5.0), 1e-5);
    EXPECT_NEAR(lit.meExit[3], 1.0, 1e-6);
    EXPECT_NEAR(lit.meU[3], 1.2, 1e-6);
    EXPECT_NEAR(lit.meAxis[3], 4.0, 1e-6);

    // No afterburner puts the front at the holders.
    EXPECT_NEAR(blockOf(nozzle(0.0f, 0.8f)).meFlame[0], -2.0, 1e-6);

    // A cold idle jet: the core at the air's temperature, so it is not hot.
    const ModelExhaustBlock idle = blockOf(nozzle(0.0f, 0.0f));
    EXPECT_EQ(idle.meGas[1], 288.0f);
    EXPECT_EQ(idle.meHaze[3], 288.0f);
}

TEST(ExhaustPlacementTest, NegativeGuttersAndHazeAreStoredAsZero)
{
    ExhaustNozzleState state = nozzle(0.2f, 0.7f);
    state.gutters = -3;
    state.hazeStrength = -1.0f;
    state.gutterPhaseDegrees = 90.0f;
    state.ringRadii[0] = 0.25f;
    state.ringRadii[1] = 0.5f;
    const ModelExhaustBlock block = blockOf(state, 4.0f);
    EXPECT_EQ(block.meHolder[0], 0.0f);
    EXPECT_NEAR(block.meHolder[1], 1.5707963, 1e-6);
    EXPECT_EQ(block.meHolder[2], 1.0f);
    EXPECT_EQ(block.meHolder[3], 2.0f);
    EXPECT_EQ(block.mePlume[1], 0.0f);
    EXPECT_EQ(block.mePlume[3], 0.0f);
    EXPECT_EQ(block.meExit[0], 1.0f);
    EXPECT_EQ(block.meV[1], 1.0f);
}

} // namespace
} // namespace qv
