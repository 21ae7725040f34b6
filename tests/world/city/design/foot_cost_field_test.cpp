#include "world/city/design/foot_cost_field.h"

#include "world/city/design/city_designer.h"
#include "world/grid/parallel_for.h"

#include <gtest/gtest.h>

#include <random>

namespace qv {
namespace {

struct Ground {
    CityDesignParams params;
    CityPlan plan;
    CityDesigner designer{nullptr, nullptr, &params};

    Ground()
    {
        plan.cell = 6.5f; // window cells of 26 m
        plan.columns = plan.rows = 80;
        plan.cellClass.assign(6400, uint8_t(PlanCell::land));
        plan.zones.assign(6400, 1);
        designer.plan = &plan;
    }
};

// The least costs as the fixed point of relaxing every cell's eight steps until nothing
// changes, for windows whose every cell is open.
std::vector<float> relaxedCosts(const ZoneWindow& window, int32_t start, float windowCell)
{
    const int32_t w = window.width, h = window.height;
    std::vector<float> cost(size_t(w) * size_t(h), 1e30f);
    cost[size_t(start)] = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t c = 0; c < w * h; ++c)
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) {
                    const int32_t nc = c % w + dc, nr = c / w + dr;
                    if ((dc == 0 && dr == 0) || nc < 0 || nr < 0 || nc >= w || nr >= h || cost[size_t(c)] >= 1e30f)
                        continue;
                    const int32_t n = nr * w + nc;
                    const float step = (dc != 0 && dr != 0 ? 1.4142135f : 1.0f) * windowCell * 0.5f *
                                       (std::max(1.0f, window.weights[size_t(n)]) + window.weights[size_t(c)]);
                    if (cost[size_t(c)] + step < cost[size_t(n)]) {
                        cost[size_t(n)] = cost[size_t(c)] + step;
                        changed = true;
                    }
                }
    }
    return cost;
}

TEST(FootCostFieldTest, LeastCostsOnRandomWindowsAtEveryThreadCount)
{
    const Ground ground;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> weight(0.5f, 4);
    struct Job {
        ZoneWindow window;
        int32_t start;
        std::vector<float> expected;
    };
    std::vector<Job> jobs;
    for (int i = 0; i < 24; ++i) {
        ZoneWindow window{0, 0, 5 + int32_t(random() % 12), 5 + int32_t(random() % 12), 1, {}, 0, {}};
        window.weights.resize(size_t(window.width) * size_t(window.height));
        for (float& v : window.weights)
            v = weight(random);
        const auto start = int32_t(random() % window.weights.size());
        jobs.push_back({window, start, relaxedCosts(window, start, 26)});
    }
    for (unsigned threads : {1u, 8u, 64u}) {
        std::vector<std::vector<float>> costs(jobs.size());
        parallelFor(
            jobs.size(),
            [&](size_t i) {
                std::vector<int32_t> predecessor;
                EXPECT_EQ(footCostField(ground.designer, jobs[i].window, jobs[i].start, costs[i], predecessor), -1);
                // Every cell of an open window is reached from another.
                for (size_t c = 0; c < costs[i].size(); ++c)
                    EXPECT_TRUE(int32_t(c) == jobs[i].start || predecessor[c] >= 0) << c;
            },
            threads);
        for (size_t i = 0; i < jobs.size(); ++i)
            for (size_t c = 0; c < costs[i].size(); ++c)
                EXPECT_NEAR(costs[i][c], jobs[i].expected[c], jobs[i].expected[c] * 1e-5f)
                    << "window " << i << " cell " << c << " on " << threads;
    }
}

TEST(FootCostFieldTest, BlockedWindowsOpenNearTheFootOnly)
{
    Ground ground;
    ZoneWindow window{0, 0, 12, 12, 1, std::vector<float>(144, 0), 0, {}};
    // Plan cells under window cell (5, 3) are water; window cell (6, 5) is another zone's.
    for (int r = 12; r < 16; ++r)
        for (int c = 20; c < 24; ++c)
            ground.plan.cellClass[size_t(r) * 80 + size_t(c)] = uint8_t(PlanCell::water);
    for (int r = 20; r < 24; ++r)
        for (int c = 24; c < 28; ++c)
            ground.plan.zones[size_t(r) * 80 + size_t(c)] = 2;
    std::vector<float> cost;
    std::vector<int32_t> predecessor;
    const int32_t start = 5 * 12 + 5;
    EXPECT_EQ(footCostField(ground.designer, window, start, cost, predecessor), -1);
    for (int32_t r = 0; r < 12; ++r)
        for (int32_t c = 0; c < 12; ++c) {
            const bool near = std::abs(c - 5) <= 3 && std::abs(r - 5) <= 3;
            const bool open = near && !(c == 5 && r == 3) && !(c == 6 && r == 5);
            EXPECT_EQ(cost[size_t(r * 12 + c)] < 1e30f, open || r * 12 + c == start) << c << "," << r;
        }
    // One step over a cell crossed at weight 3 from the foot's own blocked cell: 26 / 2 x (3 + 3).
    EXPECT_FLOAT_EQ(cost[size_t(start - 1)], 26 * 0.5f * 6);
    // A target mask: the nearest target is the answer, even a blocked one.
    std::vector<uint8_t> targets(144, 0);
    targets[0] = 1;
    targets[5 * 12 + 7] = 1;
    EXPECT_EQ(footCostField(ground.designer, window, start, cost, predecessor, &targets), 5 * 12 + 7);
    // Out of the window: nothing.
    EXPECT_EQ(footCostField(ground.designer, window, 144, cost, predecessor, &targets), -1);
}

TEST(FootCostFieldTest, EqualCostsExpandInCellOrder)
{
    const Ground ground;
    ZoneWindow window{0, 0, 3, 1, 1, {1, 1, 1}, 0, {}};
    std::vector<float> cost;
    std::vector<int32_t> predecessor;
    // From the middle both ends cost the same; the target mask takes the lower cell first.
    const std::vector<uint8_t> targets = {1, 0, 1};
    EXPECT_EQ(footCostField(ground.designer, window, 1, cost, predecessor, &targets), 0);
}

} // namespace
} // namespace qv
