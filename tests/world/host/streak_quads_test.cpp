#include "world/host/streak_quads.h"

#include <gtest/gtest.h>

#include <array>

namespace qv {
namespace {

// One record's centre and fins on the picture at step t, at distance z.
StreakStep stepAt(double t, double z, double intensity)
{
    StreakStep step;
    step.time = t;
    const double x = 100.0 + 10.0 * t;
    for (const auto& at : {std::array<double, 2>{0, 0}, {0, 0}, {4, 0}, {0, 4}})
        step.points.insert(step.points.end(), {x + at[0], 50.0 + at[1], z});
    step.intensities = {intensity};
    return step;
}

StreakSetLook setOf(int32_t span)
{
    StreakSetLook set;
    set.colour[0] = 1.0f;
    set.colour[1] = 0.5f;
    set.span = span;
    set.records = 1;
    set.width = 2.0;
    return set;
}

StreakHistory historyOf(int steps, double intensity = 1.0)
{
    StreakHistory history;
    for (int t = 0; t < steps; ++t)
        keepStreakStep(history, stepAt(t, 10.0, intensity), 4);
    return history;
}

TEST(StreakQuadsTest, ASpanOfFourGivesNineQuadsFadingToBlack)
{
    const StreakLens lens{256.0, 1.0, {160, 120}, 1.0};
    std::vector<StreakQuad> quads;
    buildStreakQuads({setOf(4)}, historyOf(4), lens, 1.5, false, quads);
    ASSERT_EQ(quads.size(), 9u);
    EXPECT_EQ(quads[0].fin, 1u);
    EXPECT_EQ(quads[8].step, 2u);
    EXPECT_EQ(quads[8].fin, 3u);
    // Newest first: the centre and fin 2 now, then a step back.
    EXPECT_EQ(quads[1].corners[0][0], 130.0);
    EXPECT_EQ(quads[1].corners[1][0], 134.0);
    EXPECT_EQ(quads[1].corners[2][0], 120.0);
    EXPECT_EQ(quads[1].depth, 10.0);
    EXPECT_EQ(quads[1].width, 3.0);
    EXPECT_EQ(quads[0].colours[0][0], 255);
    EXPECT_EQ(quads[0].colours[0][1], 127);
    EXPECT_EQ(quads[0].colours[2][0], 191);
    EXPECT_EQ(quads[3].colours[2][0], 143);
    EXPECT_EQ(quads[6].colours[2][0], 0);

    // A left-handed view expects the fins the other way round, and draws none of these.
    quads.clear();
    buildStreakQuads({setOf(4)}, historyOf(4), lens, 1.0, true, quads);
    EXPECT_TRUE(quads.empty());
    // A set of one step, no intensity, a centre behind the eye, or past the reach: nothing.
    buildStreakQuads({setOf(1)}, historyOf(4), lens, 1.0, false, quads);
    buildStreakQuads({setOf(4)}, historyOf(4, 0.0), lens, 1.0, false, quads);
    StreakHistory behind = historyOf(3);
    keepStreakStep(behind, stepAt(3, 0.0, 1.0), 4);
    buildStreakQuads({setOf(4)}, behind, lens, 1.0, false, quads);
    StreakSetLook near = setOf(4);
    near.reach = 4.0;
    buildStreakQuads({near}, historyOf(4), lens, 2.0, false, quads);
    EXPECT_TRUE(quads.empty());
    // A short history draws the step pairs it holds.
    buildStreakQuads({setOf(4)}, historyOf(2), lens, 1.0, false, quads);
    EXPECT_EQ(quads.size(), 3u);
}

TEST(StreakQuadsTest, TheHistoryKeepsWhatTheLongestSpanReaches)
{
    StreakHistory history = historyOf(8);
    // Reaching 3 steps back from step 7 needs steps 4 to 7.
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history.front().time, 4.0);
    // The same time replaces the newest step; going back, or another layout, starts again.
    keepStreakStep(history, stepAt(7.0 + 1e-10, 20.0, 1.0), 4);
    EXPECT_EQ(history.size(), 4u);
    EXPECT_EQ(history.back().points[2], 20.0);
    keepStreakStep(history, stepAt(6.5, 10.0, 1.0), 4);
    EXPECT_EQ(history.size(), 1u);
    StreakStep longer = stepAt(7.0, 10.0, 1.0);
    longer.points.resize(24);
    keepStreakStep(history, longer, 4);
    EXPECT_EQ(history.size(), 1u);
    // Never fewer than two, however far apart.
    longer.time = 100.0;
    keepStreakStep(history, longer, 4);
    EXPECT_EQ(history.size(), 2u);

    // Between steps a point is interpolated; before the oldest there is none.
    history = historyOf(3);
    double point[3];
    ASSERT_TRUE(streakPointAt(history, 0, 1.25, point));
    EXPECT_DOUBLE_EQ(point[0], 112.5);
    EXPECT_TRUE(streakPointAt(history, 0, 9.0, point));
    EXPECT_EQ(point[0], 120.0);
    EXPECT_FALSE(streakPointAt(history, 0, -0.5, point));
    EXPECT_FALSE(streakPointAt(history, 4, 1.0, point));

    EXPECT_EQ(streakSteps({}), 2);
    StreakSetLook trail = setOf(3);
    trail.trail = true;
    trail.ageOffset = 2;
    EXPECT_EQ(streakSteps({setOf(4), trail}), 5);
    EXPECT_EQ(streakByte(1.0), 255);
    EXPECT_EQ(streakByte(0.5), 127);
    EXPECT_EQ(streakByte(-1.0), 0);
    EXPECT_EQ(streakByte(7.0), 255);
}

TEST(StreakQuadsTest, TheListingNamesEveryQuadAndFlare)
{
    StreakList list;
    list.bodiesKept = 1;
    StreakList::Record quad{7, false, 0, 1, 2, 3, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}, {{255, 0, 0}, {}, {1, 2, 3}, {}}};
    StreakList::Record flare{7, true, 1, 4, 0, 5, {{1, 2}, {3, 4}, {5, 6}, {}}, {{255, 255, 255}, {}, {}, {}}};
    list.records = {quad, flare};
    EXPECT_EQ(list.describe(), "streaks: 1 quads, 1 bodies kept; flares: 1 triangles\n"
                               "  body 7 set 0 record 1 step 2-3 fin 3: 1.0,2.0 3.0,4.0 5.0,6.0 7.0,8.0  rgb "
                               "FF0000/000000/010203/000000\n"
                               "  body 7 flare set 1 point 4 triangle 5: 1.0,2.0 3.0,4.0 5.0,6.0  rgb "
                               "FFFFFF/000000/000000\n");
}

} // namespace
} // namespace qv
