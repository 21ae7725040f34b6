#include "render/d3d12/lights/d3d12_frame_light_texts.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FrameLightTextsTest, LampShadowsByTheModeInForce)
{
    LampShadowFacts facts;
    facts.asked = LampShadowMode::Rtxdi;
    facts.rtxdiReason = "no room for its view in the frame's heap";
    EXPECT_EQ(lampShadowsText(facts), "the two strongest's by ray (RTXDI's: no room for its view in the frame's heap)");
    facts.asked = LampShadowMode::Strongest;
    EXPECT_EQ(lampShadowsText(facts), "the two strongest's by ray");
    facts.inForce = LampShadowMode::Rtxdi;
    facts.biasCorrection = 2;
    facts.reservoirBytes = 48ull << 20;
    facts.restirFrames = 9;
    EXPECT_EQ(lampShadowsText(facts), "RTXDI 3.1 (ReSTIR DI, fused spatiotemporal, pairwise bias correction) over each "
                                      "pixel's cell's lamps, its reservoirs 48 MB, 9 frames");
    facts.inForce = LampShadowMode::Every;
    EXPECT_EQ(lampShadowsText(facts), "every lamp's by 4 rays over its disc at every pixel (the reference)");
    facts.inForce = LampShadowMode::None;
    EXPECT_EQ(lampShadowsText(facts), "none");
}

TEST(FrameLightTextsTest, TheGridsSummary)
{
    LightGridFacts grid;
    grid.cellsX = 16;
    grid.cellsZ = 8;
    grid.cellSize = 40;
    EXPECT_EQ(describeLightGrid(grid), ""); // nothing in it
    grid.lamps = true;
    grid.lampCells = 4;
    grid.lampEntries = 10;
    grid.longestLamps = 5;
    EXPECT_EQ(describeLightGrid(grid),
              "; the grid 16x8 cells of 40 units, 4 with lamps, 2.5 lamps a list there on average, 5 at most");
    grid.emitters = 3;
    grid.emitterCells = 2;
    grid.emitterEntries = 3;
    grid.longestEmitters = 2;
    grid.framesOwnEmitters = 1;
    grid.emitterListsMade = 7;
    grid.emitterRows = 21;
    grid.bodyLamps = 2;
    grid.measuredTables = 1;
    EXPECT_EQ(describeLightGrid(grid),
              "; the grid 16x8 cells of 40 units, 4 with lamps, 2.5 lamps a list there on average, 5 at most; 3 "
              "emitters for the path, in 2 cells, 1.5 a list there on average, 2 at most (2 of them kept, their lists "
              "made 7 times, their rows 21; 1 the frame's own); 2 bodies' lamps among them, through 1 measured tables");
    grid.cellsZ = 0;
    EXPECT_EQ(describeLightGrid(grid), "");
}

} // namespace
} // namespace qv
