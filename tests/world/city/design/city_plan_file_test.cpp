#include "world/city/plan/city_plan_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv {
namespace {

TEST(CityPlanFileTest, NoFileLeavesTheDefaults)
{
    test::TempFolder folder;
    CityPlanFile plan;
    plan.downtown = {1, 2};
    plan.planNotes = "old; ";
    readCityPlan(folder.root(), plan);
    EXPECT_EQ(plan, CityPlanFile{});
    EXPECT_EQ(plan.motorway, RoadSection{});
    EXPECT_EQ(plan.expressway, expresswaySection());
}

TEST(CityPlanFileTest, ReadsEveryLineKind)
{
    test::TempFolder folder;
    std::ofstream(folder.root() / "city_plan.txt", std::ios::binary)
        << "downtown 10 20 # the old town\r\n"
           "quiet 1.5 -2\n"
           "downtown 5\n"
           "suspension 1 2 3 4 5 6\n"
           "suspension 1 2 3\n"
           "underground 7 8 9\n"
           "underground 7\n"
           "replace stadium 12 4096 7\n"
           "structure glass 3 4\n"
           "structure tower 0 2 x 9\n"
           "section tram lane_m 3\n"
           "section expressway lane_m 3.5 width 9 express_lanes 0.4\n"
           "motorway\n"
           "motorway 24 31.5\n"
           "# downtown 1 1\n"
           "unknown 1 2\n";
    CityPlanFile plan;
    readCityPlan(folder.root(), plan);
    EXPECT_EQ(plan.downtown, (std::vector<float>{10, 20}));
    EXPECT_EQ(plan.quiet, (std::vector<float>{1.5f, -2}));
    EXPECT_EQ(plan.suspensions, (std::vector<std::vector<float>>{{1, 2, 3, 4, 5, 6}}));
    EXPECT_EQ(plan.undergrounds, (std::vector<std::vector<float>>{{7, 8}}));
    std::vector<uint8_t> replaced(13, 0);
    replaced[12] = 2;
    replaced[7] = 2;
    EXPECT_EQ(plan.replaced, replaced);
    EXPECT_EQ(plan.kindMaterial, (std::vector<uint8_t>{0, 0, 2}));
    EXPECT_FLOAT_EQ(plan.expressway.lane_m, 3.5f);
    EXPECT_EQ(plan.expressway.express_lanes, 1u);
    EXPECT_EQ(plan.motorway, RoadSection{});
    EXPECT_EQ(plan.sectionGiven, (std::array<uint8_t, 2>{0, 1}));
    EXPECT_EQ(plan.motorwayWidths, (std::vector<float>{24, 31.5f}));
    EXPECT_EQ(plan.planNotes, "a section of neither the motorway nor an expressway (tram); "
                              "a section key the design does not have (width); ");
}

TEST(CityPlanFileTest, AnUnreadableFileIsNoted)
{
    test::TempFolder folder;
    std::filesystem::create_directory(folder.root() / "city_plan.txt");
    CityPlanFile plan;
    readCityPlan(folder.root(), plan);
    EXPECT_TRUE(plan.downtown.empty());
    EXPECT_EQ(plan.planNotes.rfind("not read: ", 0), 0u) << plan.planNotes;
}

} // namespace
} // namespace qv
