// The designed streets query: its type and box, the head line and the cap of 400 lines.
#include "render/reports/streets_report.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

StreetSegment street(float x0, float z0, float x1, float z1, float half, int type)
{
    return {x0, z0, x1, z1, half, float(type), 0, 0, 0, 0, 0, 0};
}

TEST(StreetsReportTest, TypeAndBoxPickTheSegments)
{
    const std::vector<StreetSegment> streets = {street(0, 0, 100, 0, 6, 0), street(-50, 20, -50, 300, 3.5f, 4),
                                                street(500, 500, 600, 650, 12, 0)};
    const struct {
        const char* arguments;
        const char* answer;
    } cases[] = {
        {"", "designed streets: 3 segments in all, 3 matching, 3 shown\n"
             "  0 type 0 half 6.0 m: 0 0 -> 100 0\n"
             "  1 type 4 half 3.5 m: -50 20 -> -50 300\n"
             "  2 type 0 half 12.0 m: 500 500 -> 600 650\n"},
        {" 0", "designed streets: 3 segments in all, 2 matching, 2 shown\n"
               "  0 type 0 half 6.0 m: 0 0 -> 100 0\n"
               "  2 type 0 half 12.0 m: 500 500 -> 600 650\n"},
        {" -1 -100 -100 100 100", "designed streets: 3 segments in all, 2 matching, 2 shown\n"
                                  "  0 type 0 half 6.0 m: 0 0 -> 100 0\n"
                                  "  1 type 4 half 3.5 m: -50 20 -> -50 300\n"},
        // The box's edges touch: a segment ending on it matches.
        {" 0 100 0 200 0", "designed streets: 3 segments in all, 1 matching, 1 shown\n"
                           "  0 type 0 half 6.0 m: 0 0 -> 100 0\n"},
        {" 7", "designed streets: 3 segments in all, 0 matching, 0 shown\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(streetsReport(streets, c.arguments), c.answer) << c.arguments;
}

TEST(StreetsReportTest, AtMost400LinesAreShown)
{
    const std::vector<StreetSegment> streets(500, street(1, 2, 3, 4, 5, 2));
    const std::string answer = streetsReport(streets, "");
    EXPECT_TRUE(answer.starts_with("designed streets: 500 segments in all, 500 matching, 400 shown\n"));
    EXPECT_EQ(std::count(answer.begin(), answer.end(), '\n'), 401);
}

} // namespace
} // namespace qv
