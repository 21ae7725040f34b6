#include "render/pass_prep/foliage_plan.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct LevelWant {
    uint32_t level, firstThread, threads, perCell, groups, before;
};

struct LevelGiven {
    uint32_t level, firstCell, cells, firstThread, threads;
};

struct PlanCase {
    const char* what;
    uint32_t base;
    std::vector<LevelGiven> levels;
    std::vector<LevelWant> want;
    uint32_t totalGroups, totalThreads;
};

TEST(FoliagePlanTest, LevelsGroupsAndPassBlocks)
{
    const PlanCase cases[] = {
        {"one placement a cell",
         1,
         {{0, 0, 10, 0, 10}, {5, 10, 3, 10, 3}},
         {{0, 0, 10, 1, 1, 0}, {5, 10, 3, 1, 1, 1}},
         2,
         13},
        {"25 placements a cell at level 2, 40 threads left of them",
         100,
         {{2, 7, 5, 0, 40}},
         {{2, 0, 40, 25, 1, 0}},
         1,
         40},
        // 100 / 8 rounds up to 13; 100 / 1024 to 1.
        {"rounding up",
         100,
         {{0, 0, 1, 0, 100}, {3, 1, 64, 100, 832}, {10, 65, 2, 932, 2}},
         {{0, 0, 100, 100, 2, 0}, {3, 100, 832, 13, 13, 2}, {10, 932, 2, 1, 1, 15}},
         16,
         934},
        {"a level whose cells hold no thread", 64, {{0, 0, 4, 0, 0}, {1, 4, 2, 0, 70}}, {{1, 0, 70, 32, 2, 0}}, 2, 70},
        {"no cells", 64, {}, {}, 0, 0},
        {"no base", 0, {{0, 0, 10, 0, 10}}, {}, 0, 0},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        FoliageLayout layout;
        layout.perCellBase = c.base;
        for (const LevelGiven& l : c.levels) {
            layout.firstCell[l.level] = l.firstCell;
            layout.cells[l.level] = l.cells;
            layout.firstThread[l.level] = l.firstThread;
            layout.threads[l.level] = l.threads;
            layout.cellCount += l.cells;
        }
        if (c.base == 0)
            layout.cellCount = 10;
        FoliagePlan plan;
        plan.levels.resize(3);
        plan.totalGroups = 99;
        plan.pass.tPass3 = {1, 1, 1, 1};
        foliageDispatchPlan(layout, plan);
        EXPECT_EQ(plan.totalGroups, c.totalGroups);
        EXPECT_EQ(plan.totalThreads, c.totalThreads);
        ASSERT_EQ(plan.levels.size(), c.want.size());
        const float total = float(c.totalGroups);
        for (size_t i = 0; i < c.want.size(); ++i) {
            const LevelWant& w = c.want[i];
            const FoliageLevel& got = plan.levels[i];
            EXPECT_EQ(got.groups, w.groups) << i;
            EXPECT_EQ(got.pass.tPass,
                      (Float4{float(w.firstThread), float(w.perCell), float(w.level), float(w.threads)}));
            EXPECT_EQ(got.pass.tPass2, (Float4{0, float(w.before), total, total}));
            EXPECT_EQ(got.pass.tPass3, (Float4{float(layout.cellCount), 0, 0, 0})) << "where the threads begin";
            EXPECT_EQ(got.pass.tPass4, (Float4{1, 0, 0, 0}));
        }
        EXPECT_EQ(plan.pass.tPass, (Float4{}));
        EXPECT_EQ(plan.pass.tPass3, (Float4{}));
        if (c.want.empty()) {
            EXPECT_EQ(plan.pass.tPass2, (Float4{}));
            EXPECT_EQ(plan.pass.tPass4, (Float4{}));
        } else {
            EXPECT_EQ(plan.pass.tPass2, (Float4{0, 0, total, total}));
            EXPECT_EQ(plan.pass.tPass4, (Float4{1, 0, 0, 0}));
        }
    }
}

} // namespace
} // namespace qv
