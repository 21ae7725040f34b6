#include "world/ground/terrain_stage.h"

#include "world/city/plan/city_set.h"
#include "world/ground/drawable_stage.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A line along x from 0 to 1000 units (250 m at 0.25 m a unit) with its surface 40 units up,
// over a ground 5 units up.
class MotorwayReportTest : public testing::Test {
protected:
    static constexpr uint8_t kLand = kCoverWater + 1;

    void SetUp() override
    {
        test::holdDrawableGround(stage_);
        stage_.ground->heightBase = 5;
        // Land under the lines: 32 by 8 cells of 64 units, a cover texel a cell.
        stage_.set->grid_width = 32;
        stage_.set->grid_height = 8;
        stage_.ground->texelsPerCell = 1;
        stage_.ground->texelsAcross = 32;
        stage_.ground->texelsDown = 8;
        stage_.ground->cover.assign(32 * 8, kLand);
        stage_.city = std::make_unique<CitySet>();
        stage_.city->units = 0.5f;
        DesignLine line;
        line.points = {0, 0, -40, 1000, 0, -40};
        line.pointFlags = {4, 4};
        line.length = 250;
        stage_.design.designLines = {line};
    }

    TerrainStage stage_{TerrainStageTasks{}};
};

TEST_F(MotorwayReportTest, TheNearestLineAndItsSurface)
{
    EXPECT_EQ(stage_.describeMotorwayAt(400, 100),
              "line 0 (the motorway, 250 m) 100 m along, 25.0 m from the point: surface 40 units up (8.8 m over the "
              "ground's 5), on a bridge's span; 3 express and 0 collector lanes each way; 35.3 m wall to wall\n");
    // A second line nearer the point wins; its ends' supports decide the surface. Its
    // surface stands 10 units up over the ground's 5: 1.25 m.
    DesignLine express;
    express.points = {0, 200, -10, 800, 200, -10, 1600, 200, -10};
    express.expressway = 1;
    express.length = 400;
    express.section.express_lanes = 2;
    express.section.collector_lanes = 1;
    struct Case {
        std::vector<uint8_t> codes;
        float bankLimit;   // metres over the ground past which (plus half a metre) it is a bank
        float raisedLimit; // metres over the ground past which it stands on piers
        float x;
        const char* surface;
        bool water = false; // the cell under the point is water
    };
    const Case cases[] = {
        // The stored codes: 1 above the ground on piers, 2 a suspension span, 3 raised on a bank.
        {{1, 1, 2}, 0.3f, 6, 400, "piers"},
        {{1, 1, 2}, 0.3f, 6, 1100, "piers"},
        {{1, 1, 2}, 0.3f, 6, 1300, "a suspension bridge's cables"},
        {{3, 3, 3}, 0.3f, 6, 400, "a bank"},
        // At grade, or a code the line does not use: by the height over the ground.
        {{0, 0, 0}, 0.3f, 6, 400, "a bank"},
        {{0, 0, 0}, 0.75f, 6, 400, "the ground"},
        {{0, 0, 0}, 0.75f, 6, 700, "piers", true},
        {{9, 9, 9}, 0.3f, 1, 400, "piers"},
        // A cut stays a cut however high; either end in a cut or a tunnel makes the stretch a cut.
        {{5, 5, 5}, 0.3f, 1, 400, "a cut"},
        {{0, 6, 6}, 0.3f, 6, 100, "a cut"},
    };
    stage_.design.designLines.push_back(express);
    for (const Case& c : cases) {
        DesignLine& line = stage_.design.designLines[1];
        line.pointFlags = c.codes;
        line.section.fillThreshold = c.bankLimit;
        line.section.raisedThreshold = c.raisedLimit;
        // The cell under the line's second point (x 800, z 200), the nearer end to x 700.
        stage_.ground->cover[3 * 32 + 12] = c.water ? kCoverWater : kLand;
        const std::string text = stage_.describeMotorwayAt(c.x, 190);
        EXPECT_EQ(text.rfind("line 1 (an expressway, 400 m) ", 0), 0u) << text;
        EXPECT_NE(text.find(std::string("on ") + c.surface + ";"), std::string::npos) << text;
        EXPECT_NE(text.find("2 express and 1 collector lanes"), std::string::npos) << text;
    }
}

TEST_F(MotorwayReportTest, WhatIsMissingIsSaid)
{
    // Exactly 300 m (1200 units) from the line is too far.
    EXPECT_EQ(stage_.describeMotorwayAt(500, 1200), "no line of the design's within 300 m\n");
    EXPECT_NE(stage_.describeMotorwayAt(500, 1199), "no line of the design's within 300 m\n");
    stage_.city.reset();
    EXPECT_EQ(stage_.describeMotorwayAt(0, 0), "no city loaded\n");
    stage_.design.designLines.clear();
    EXPECT_EQ(stage_.describeMotorwayAt(0, 0), "no motorway designed\n");
    stage_.ground->built = false;
    EXPECT_EQ(stage_.describeMotorwayAt(0, 0), "no ground loaded\n");
}

} // namespace
} // namespace qv
