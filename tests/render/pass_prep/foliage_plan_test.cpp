#include "render/pass_prep/foliage_plan.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct LevelWant {
    uint32_t level, first, cells, perCell, groups, before;
};

struct PlanCase {
    const char* what;
    uint32_t base;
    std::vector<std::array<uint32_t, 3>> levels; // level, first cell, cells
    std::vector<LevelWant> want;
    uint32_t totalGroups, totalThreads;
};

TEST(FoliagePlanTest, LevelsGroupsAndPassBlocks)
{
    const PlanCase cases[] = {
        {"one thread a cell", 1, {{0, 0, 10}, {5, 10, 3}}, {{0, 0, 10, 1, 1, 0}, {5, 10, 3, 1, 1, 1}}, 2, 13},
        {"25 threads a cell at level 2", 100, {{2, 7, 5}}, {{2, 7, 5, 25, 2, 0}}, 2, 125},
        // 100 / 8 rounds up to 13; 100 / 1024 to 1.
        {"rounding up",
         100,
         {{0, 0, 1}, {3, 1, 64}, {10, 65, 2}},
         {{0, 0, 1, 100, 2, 0}, {3, 1, 64, 13, 13, 2}, {10, 65, 2, 1, 1, 15}},
         16,
         934},
        {"no cells", 64, {}, {}, 0, 0},
        {"no base", 0, {{0, 0, 10}}, {}, 0, 0},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        FoliageLayout layout;
        layout.perCellBase = c.base;
        for (const auto& [level, first, cells] : c.levels) {
            layout.firstCell[level] = first;
            layout.cells[level] = cells;
            layout.cellCount += cells;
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
            EXPECT_EQ(got.pass.tPass, (Float4{float(w.first), float(w.perCell), float(w.level), float(w.cells)}));
            EXPECT_EQ(got.pass.tPass2, (Float4{0, float(w.before), total, total}));
            EXPECT_EQ(got.pass.tPass3, (Float4{}));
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
