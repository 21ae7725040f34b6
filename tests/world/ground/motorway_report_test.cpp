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
    void SetUp() override
    {
        test::holdDrawableGround(stage_);
        stage_.ground->heightBase = 5;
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
    // A second line nearer the point wins; its ends' kinds decide the surface.
    DesignLine express;
    express.points = {0, 200, -10, 800, 200, -10, 1600, 200, -10};
    express.pointFlags = {1, 1, 2};
    express.expressway = 1;
    express.length = 400;
    express.section.express_lanes = 2;
    express.section.collector_lanes = 1;
    stage_.design.designLines.push_back(express);
    struct Case {
        float x;
        const char* surface;
    };
    const Case cases[] = {{400, "a bank"}, {1100, "a bank"}, {1300, "piers"}};
    for (const Case& c : cases) {
        const std::string text = stage_.describeMotorwayAt(c.x, 190);
        EXPECT_EQ(text.rfind("line 1 (an expressway, 400 m) ", 0), 0u) << text;
        EXPECT_NE(text.find(std::string("on ") + c.surface + ";"), std::string::npos) << text;
        EXPECT_NE(text.find("2 express and 1 collector lanes"), std::string::npos) << text;
    }
    // Either end in a cut or a tunnel makes the stretch between them a cut.
    stage_.design.designLines[1].pointFlags = {0, 6, 6};
    EXPECT_NE(stage_.describeMotorwayAt(100, 190).find("on a cut;"), std::string::npos);
    stage_.design.designLines[1].pointFlags = {9, 9, 9};
    EXPECT_NE(stage_.describeMotorwayAt(100, 190).find("on the ground;"), std::string::npos);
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
