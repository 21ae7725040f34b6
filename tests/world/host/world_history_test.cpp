#include "world/host/world_history.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// A drawn world of the title's step `step` with a camera at eye x.
TitleWorld worldAt(uint64_t step, double eyeX = 0.0)
{
    TitleWorld world;
    world.drawn = true;
    world.step = step;
    world.stageFolder = "course";
    world.camera.valid = 1;
    world.camera.eye = {eyeX, 0, 0};
    world.camera.lens = 256;
    world.camera.canvasWidth = 320;
    world.camera.canvasHeight = 240;
    return world;
}

WorldBody bodyAt(uint64_t id, double x)
{
    WorldBody body;
    body.id = id;
    body.modelKey = 7;
    body.position = {x, 0, 0};
    return body;
}

TEST(WorldHistoryTest, StepsTwoRefreshesApartAreDrawnOneStepLate)
{
    WorldHistory history;
    const TitleWorld first = worldAt(1, 0.0);
    const TitleWorld second = worldAt(2, 10.0);
    history.take(10, &first);
    history.take(12, &second);
    ASSERT_EQ(history.period(), 2u);
    struct Row {
        double position;
        uint64_t step;
        float fraction;
        double eyeX;
    };
    const Row rows[] = {
        {11, 1, 1.0f, 0.0},
        {12, 1, 0.0f, 0.0},
        {13, 1, 0.5f, 5.0},
        {14, 2, 1.0f, 10.0},
        {20, 2, 1.0f, 10.0},
        // Before the oldest step: the oldest.
        {9, 1, 1.0f, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position);
        history.select(row.position);
        EXPECT_EQ(history.selection().fraction, row.fraction);
        TitleWorld drawn;
        ASSERT_TRUE(history.interpolate(drawn));
        EXPECT_EQ(drawn.step, row.step);
        EXPECT_DOUBLE_EQ(drawn.camera.eye[0], row.eyeX);
    }
}

TEST(WorldHistoryTest, OneKeptStepIsDrawnAtEveryPositionAndNoneFails)
{
    WorldHistory history;
    TitleWorld drawn;
    history.select(5);
    EXPECT_FALSE(history.interpolate(drawn));
    const TitleWorld only = worldAt(3, 4.0);
    history.take(5, &only);
    for (double position : {0.0, 5.0, 5.5, 100.0}) {
        history.select(position);
        ASSERT_TRUE(history.interpolate(drawn));
        EXPECT_EQ(drawn.step, 3u);
        EXPECT_EQ(drawn.camera.eye[0], 4.0);
    }
}

TEST(WorldHistoryTest, EveryCutReason)
{
    struct Case {
        const char* what;
        uint64_t nextStep;
        uint64_t gap;
        void (*change)(TitleWorld&);
        const char* reason;
    };
    const Case cases[] = {
        {"count jumped", 9, 2, nullptr, "a step was skipped (the title's count jumped)"},
        {"no count on the newer", 0, 2, nullptr, nullptr},
        {"five refreshes", 8, 5, nullptr, "the steps were further apart than a few refreshes"},
        {"four refreshes", 8, 4, nullptr, nullptr},
        {"camera went", 8, 2, [](TitleWorld& w) { w.camera.valid = 0; }, "the camera came or went"},
        {"shot", 8, 2, [](TitleWorld& w) { w.camera.changes = 3; }, "the camera's shot changed"},
        {"moved 11 m against 10", 8, 2,
         [](TitleWorld& w) {
             w.metresPerUnit = 0.5;
             w.cutMove = 5.0;
             w.camera.eye[0] = 11.0;
         },
         "the camera moved further than a step moves"},
        {"moved 9 m against 10", 8, 2,
         [](TitleWorld& w) {
             w.metresPerUnit = 0.5;
             w.cutMove = 5.0;
             w.camera.eye[0] = 9.0;
         },
         nullptr},
        {"turned 10 degrees against 5", 8, 2,
         [](TitleWorld& w) {
             w.cutTurn = 5.0;
             const float c = float(std::cos(10 * M_PI / 180)), s = float(std::sin(10 * M_PI / 180));
             w.camera.rotation = {c, 0, s, 0, 1, 0, -s, 0, c};
         },
         "the camera turned further than a step turns"},
        {"turned 4 degrees against 5", 8, 2,
         [](TitleWorld& w) {
             w.cutTurn = 5.0;
             const float c = float(std::cos(4 * M_PI / 180)), s = float(std::sin(4 * M_PI / 180));
             w.camera.rotation = {c, 0, s, 0, 1, 0, -s, 0, c};
         },
         nullptr},
    };
    const TitleWorld newest = worldAt(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TitleWorld next = worldAt(c.nextStep);
        if (c.change)
            c.change(next);
        const char* reason = WorldHistory::cutReason(newest, next, c.gap);
        if (c.reason)
            EXPECT_STREQ(reason, c.reason);
        else
            EXPECT_EQ(reason, nullptr) << reason;
    }
    TitleWorld noCount = worldAt(0);
    EXPECT_EQ(WorldHistory::cutReason(noCount, worldAt(9), 2), nullptr) << "0 then 9";
    noCount.camera.valid = 0;
    TitleWorld neither = worldAt(1);
    neither.camera.valid = 0;
    EXPECT_EQ(WorldHistory::cutReason(noCount, neither, 2), nullptr) << "neither has a camera";
}

TEST(WorldHistoryTest, AtACutOneSideIsHeld)
{
    WorldHistory history;
    const TitleWorld first = worldAt(1, 0.0);
    TitleWorld second = worldAt(2, 10.0);
    second.camera.changes = 1;
    history.take(10, &first);
    history.take(12, &second);
    ASSERT_EQ(history.counters().cuts, 1u);
    EXPECT_STREQ(history.counters().lastCut, "the camera's shot changed");
    TitleWorld drawn;
    history.select(13.98);
    EXPECT_TRUE(history.selection().atCut);
    ASSERT_TRUE(history.interpolate(drawn));
    EXPECT_EQ(drawn.camera.eye[0], 0.0) << "the older, unchanged";
    history.select(14);
    ASSERT_TRUE(history.interpolate(drawn));
    EXPECT_EQ(drawn.camera.eye[0], 10.0);
}

TEST(WorldHistoryTest, BodiesBlendOrHoldTheirSide)
{
    WorldHistory history;
    TitleWorld first = worldAt(1);
    first.bodies = {bodyAt(1, 0.0), bodyAt(2, 0.0), bodyAt(3, 0.0)};
    first.bodies[0].nodes.push_back({"wheel", {0, 0, 0, 1}, {0, 0, 0}, {0, 0, 0}});
    first.bodies[0].controls = {{"brake", 0.0f}};
    first.metresPerUnit = 1.0;
    first.cutMove = 50.0;
    TitleWorld second = worldAt(2);
    second.metresPerUnit = 1.0;
    second.cutMove = 50.0;
    second.bodies = {bodyAt(1, 10.0), bodyAt(2, 10.0), bodyAt(3, 100.0), bodyAt(4, 0.0)};
    second.bodies[0].nodes.push_back({"wheel", {0, 0, 1, 0}, {0, 0, 0}, {2, 0, 0}});
    second.bodies[0].controls = {{"brake", 1.0f}};
    second.bodies[1].modelKey = 8;
    history.take(10, &first);
    history.take(12, &second);
    history.select(13);
    TitleWorld drawn;
    ASSERT_TRUE(history.interpolate(drawn));
    ASSERT_EQ(drawn.bodies.size(), 3u) << "the newer's new body waits";
    EXPECT_EQ(drawn.bodies[0].position[0], 5.0);
    EXPECT_NEAR(drawn.bodies[0].nodes[0].rotation[2], std::sqrt(0.5), 1e-6) << "half a half turn";
    EXPECT_EQ(drawn.bodies[0].nodes[0].translation[0], 1.0);
    EXPECT_EQ(drawn.bodies[0].controls[0].value, 0.5f);
    EXPECT_EQ(drawn.bodies[1].position[0], 0.0) << "another model key: the older";
    EXPECT_EQ(drawn.bodies[2].position[0], 0.0) << "a body's own cut: held";
    EXPECT_EQ(history.counters().heldPoses, 1u);
}

TEST(WorldHistoryTest, TheIntakeCountsWhatEachRefreshBrought)
{
    WorldHistory history;
    TitleWorld a = worldAt(1);
    history.take(1, &a);
    a.bodies.push_back(bodyAt(1, 0.0));
    history.take(2, &a);
    a.bodies[0].controls = {{"head", 1.0f}};
    history.take(3, &a);
    EXPECT_EQ(history.count(), 1u) << "the same step described again";
    EXPECT_EQ(history.counters().answeredAgain, 2u);
    EXPECT_EQ(history.slot(0).world.bodies[0].controls.size(), 1u) << "the newest answer replaces it";
    history.take(4, &a);
    EXPECT_EQ(history.counters().answeredAgain, 2u) << "the same answer again counts nothing";

    TitleWorld none;
    none.reason = "the race is paused";
    history.take(5, &none);
    EXPECT_EQ(history.count(), 0u);
    history.take(6, nullptr);
    EXPECT_EQ(history.counters().noWorld, 2u);
    EXPECT_EQ(history.counters().spellsOfNone, 1u);
    EXPECT_EQ(history.counters().lastNoWorld, "the title described no world");

    TitleWorld b = worldAt(0, 1.0);
    b.camera.note = "the chase view's rule did not hold";
    history.take(7, &b);
    b.camera.eye[0] = 2.0;
    history.take(9, &b);
    EXPECT_EQ(history.count(), 2u) << "without a count a changed pose is a new step";
    EXPECT_EQ(history.counters().coarser, 1u) << "a new step through a coarser camera";
    b.stageFolder = "another";
    b.camera.eye[0] = 3.0;
    history.take(10, &b);
    EXPECT_EQ(history.count(), 1u) << "another stage forgets the kept steps";
    EXPECT_EQ(history.counters().steps, 4u);
    EXPECT_EQ(history.counters().refreshes, 9u);
}

TEST(WorldHistoryTest, AFifthStepPushesTheOldestOut)
{
    WorldHistory history;
    for (uint64_t step = 1; step <= 5; ++step) {
        TitleWorld world = worldAt(step);
        if (step == 5)
            world.camera.changes = 1;
        history.take(step * 2, &world);
    }
    ASSERT_EQ(history.count(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(history.slot(i).world.step, i + 2);
        EXPECT_EQ(history.slot(i).landed, (i + 2) * 2);
    }
    EXPECT_STREQ(history.slot(3).cutReason, "the camera's shot changed");
    WorldHistory::Slot slot;
    slot.world = worldAt(6);
    slot.landed = 12;
    history.push(slot);
    EXPECT_EQ(history.slot(3).world.step, 6u);
    EXPECT_EQ(history.slot(3).cutReason, nullptr);
    EXPECT_FALSE(slot.world.drawn) << "the pushed slot's world is left empty";
}

TEST(WorldHistoryTest, StepsTextDescribesTheNewestTwo)
{
    WorldHistory history;
    EXPECT_EQ(history.stepsText(), "no steps kept: the title has no world now\n");
    TitleWorld world = worldAt(4, 1.5);
    world.metresPerUnit = 0.25;
    world.fog.on = 1;
    world.fog.near = -320;
    world.fog.far = 0x1400000;
    world.fog.lens = 256;
    world.fog.farColour = {16, 32, 48};
    WorldBody body = bodyAt(9, 2.0);
    body.label = "car";
    body.nodes.push_back({"wheel", {0, 0, 0, 1}, {1, 2, 3}, {0, 0, 0}});
    world.bodies.push_back(body);
    history.take(30, &world);
    EXPECT_EQ(history.stepsText(),
              R"(the newest step: step 4, landed on refresh 30; stage course, 0.250000 m a unit
  camera shot 0: eye 1.500 0.000 0.000 rows 1.000000 0.000000 0.000000 | 0.000000 1.000000 0.000000 | 0.000000 0.000000 1.000000; lens 256.00 at 0.00,0.00 on 320x240
  haze: DQA -320 DQB 20971520 H 256 toward 16,32,48 sixteenths
  body 9 (car) model 0000000000000007: at 2.000 0.000 0.000 axes 1.000000 0.000000 0.000000 | 0.000000 1.000000 0.000000 | 0.000000 0.000000 1.000000
    part wheel: turn 0.000000 0.000000 0.000000 1.000000 about 1.000 2.000 3.000 moved 0.000 0.000 0.000
)");
    TitleWorld next = worldAt(5);
    history.take(32, &next);
    const std::string text = history.stepsText();
    EXPECT_TRUE(text.starts_with("the step before: step 4, landed on refresh 30")) << text;
    EXPECT_NE(text.find("\nthe newest step: step 5, landed on refresh 32"), std::string::npos) << text;
}

TEST(WorldHistoryTest, TheSummaryNamesTheCutsAndTheLastWorldless)
{
    WorldHistory history;
    const TitleWorld first = worldAt(1);
    TitleWorld second = worldAt(3);
    history.take(10, &first);
    history.take(12, &second);
    history.select(13);
    EXPECT_EQ(history.describe(),
              "  world (modern.world): 2 steps over 2 refreshes, one every 2 refreshes; drawing 0.50 of the way from "
              "step 1 (refresh 10) to 3 (refresh 12) - a cut, the step before held: a step was skipped (the title's "
              "count jumped)\n"
              "    1 cuts (the last at refresh 12: a step was skipped (the title's count jumped)); 0 body poses held "
              "across a body's own cut; 0 refreshes with no world; 0 spells of none between refreshes that had one\n"
              "    0 steps through a coarser camera of the title's\n");
    history.take(14, nullptr);
    EXPECT_EQ(history.describe(),
              "  world (modern.world): 2 steps over 3 refreshes, one every 2 refreshes; no world now - the title "
              "described no world\n"
              "    1 cuts (the last at refresh 12: a step was skipped (the title's count jumped)); 0 body poses held "
              "across a body's own cut; 1 refreshes with no world (the last at refresh 14: the title described no "
              "world); 1 spells of none between refreshes that had one\n"
              "    0 steps through a coarser camera of the title's\n");
}

} // namespace
} // namespace qv
