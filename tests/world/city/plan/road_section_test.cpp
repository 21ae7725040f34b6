#include "world/city/plan/road_section.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(RoadSectionTest, HalfWidthsOfTheTwoSections)
{
    const RoadSection motorway;
    EXPECT_FLOAT_EQ(sectionHalfWidthWithWall(motorway), 17.65f);
    EXPECT_FLOAT_EQ(sectionHalfWidth(motorway), 17.15f);
    EXPECT_FLOAT_EQ(sectionHalfWidthWithWall(expresswaySection()), 13.2f);
    // No collector lanes: the separator and the outer shoulders still count.
    RoadSection wide;
    wide.separator_m = 1;
    wide.collector_shoulder_m = 2;
    wide.outer_shoulder_m = 3;
    EXPECT_FLOAT_EQ(sectionHalfWidth(wide), 17.15f + 6);
}

TEST(RoadSectionTest, ExpresswayDiffersInSixValues)
{
    RoadSection expressway = expresswaySection();
    EXPECT_EQ(expressway.express_lanes, 2u);
    EXPECT_FLOAT_EQ(expressway.rampTaper, 90);
    expressway.express_lanes = 3;
    expressway.inner_shoulder_m = 3.0f;
    expressway.express_shoulder_m = 2.5f;
    expressway.rampGrade = 0.055f;
    expressway.rampTaper = 130;
    expressway.rampLanding = 20;
    EXPECT_EQ(expressway, RoadSection{});
}

TEST(RoadSectionTest, SettingKeys)
{
    struct Case {
        const char* key;
        float value;
        bool taken;
        float halfWidth; // with the wall, after the key
    };
    const Case cases[] = {
        {"lane_m", 3.5f, true, 16.9f},
        {"express_lanes", 0, true, 17.65f - 2 * 3.75f},
        {"express_lanes", 2.9f, true, 17.65f - 3.75f},
        {"collector_lanes", -2, true, 17.65f},
        {"collector_lanes", 1.5f, true, 17.65f + 3.75f},
        {"wall_m", 1.5f, true, 18.65f},
        {"Lane_M", 9, false, 17.65f},
        {"deckDepth", 9, false, 17.65f},
        {"express_lanes", 1e30f, true, 0},
    };
    for (const Case& c : cases) {
        RoadSection section;
        EXPECT_EQ(setSectionKey(section, c.key, c.value), c.taken) << c.key;
        if (c.halfWidth > 0)
            EXPECT_NEAR(sectionHalfWidthWithWall(section), c.halfWidth, 1e-4) << c.key << " " << c.value;
        else
            EXPECT_EQ(section.express_lanes, UINT32_MAX);
    }
}

} // namespace
} // namespace qv
