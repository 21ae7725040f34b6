#include "world/city/plan/point_grid.h"
#include "world/city/plan/segment_grid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(BucketGridTest, CellsByTruncationAndOneCellBeyondTheFarEdge)
{
    PointGrid points;
    points.reset(0, 0, 100, 40, 48);
    EXPECT_EQ(points.columns, 4); // ceil(100 / 48) + 1
    EXPECT_EQ(points.rows, 2);
    points.add(-47, -1, 1, 0, 1, 0);       // less than a cell before the origin: column 0
    points.add(191.9f, 95.9f, 0, 0, 2, 0); // inside the last cell
    points.add(192, 10, 0, 0, 3, 0);       // columns x cell past the origin: dropped
    points.add(-48.5f, 10, 0, 0, 4, 0);    // more than a cell before: dropped
    std::vector<uint32_t> ids;
    points.forEachNear(0, 0, 1000, [&](const PointGrid::Entry& e) {
        ids.push_back(e.id);
        return false;
    });
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2}));
    // A visitor that has its answer ends the walk.
    int visits = 0;
    points.forEachNear(0, 0, 1000, [&](const PointGrid::Entry&) { return ++visits == 1; });
    EXPECT_EQ(visits, 1);

    SegmentGrid segments;
    segments.reset(0, 0, 100, 40, 48);
    segments.add(500, 500, 600, 600, 7, 8); // wholly outside: an id, no cell
    segments.add(10, 10, 60, 10, 9, 3);
    EXPECT_EQ(segments.itemFirst, (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(segments.itemSecond, (std::vector<uint32_t>{8, 3}));
    ids.clear();
    segments.forEachInBox(1000, 1000, -1000, -1000, [&](uint32_t id) {
        ids.push_back(id);
        return false;
    });
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 1})); // once for each cell that lists it
}

TEST(BucketGridTest, ExtentsThatGiveNoNumberMakeNoCells)
{
    PointGrid points;
    points.reset(0, 0, std::nanf(""), 10, 48);
    EXPECT_EQ(points.columns, 0);
    points.add(1, 1, 0, 0, 0, 0);
    EXPECT_TRUE(points.entries.empty());
    SegmentGrid segments;
    segments.reset(0, 0, 1e30f, 1e30f, 1);
    EXPECT_TRUE(segments.cells.empty());
    segments.add(0, 0, 1, 1, 0, 0);
    EXPECT_EQ(segments.itemFirst.size(), 1u);
}

} // namespace
} // namespace qv
