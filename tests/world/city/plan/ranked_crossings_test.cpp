#include "world/city/plan/ranked_crossings.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(RankedCrossingsTest, CarryHalfWidthsOfEqualOrHigherRank)
{
    const std::vector<StreetLine> streets = {
        {{}, 4, 10}, {{}, 0, 24}, {{}, 4, 8}, {{}, 2, 11}, {{}, 7, 30},
    };
    // The query: a local along z = 0; one crossing segment of each other street.
    const std::vector<CrossingRecord> records = {
        {0, 0, 100, 0, 0},  {10, -5, 10, 5, 1}, {20, -5, 20, 5, 2},
        {30, -5, 30, 5, 3}, {40, -5, 40, 5, 4}, {50, -5, 50, 5, 0}, // the query's own street: never
    };
    SegmentGrid grid;
    grid.reset(-10, -10, 110, 10, 96);
    for (uint32_t i = 0; i < records.size(); ++i)
        grid.add(records[i].x0, records[i].z0, records[i].x1, records[i].z1, i, 0);
    std::vector<std::pair<float, float>> out;
    rankedCrossings(grid, records, streets, records[0], 4, {0, -1, 100, 1}, out);
    EXPECT_EQ(out, (std::vector<std::pair<float, float>>{{0.1f, 12}, {0.2f, 4}, {0.3f, 5.5f}, {0.4f, 15}}));
    out.clear();
    rankedCrossings(grid, records, streets, records[0], 0, {0, -1, 100, 1}, out); // as an arterial
    EXPECT_EQ(out, (std::vector<std::pair<float, float>>{{0.1f, 12}, {0.2f, 0}, {0.3f, 0}, {0.4f, 15}}));
}

} // namespace
} // namespace qv
