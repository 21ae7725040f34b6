#include "world/ground/terrain_stage.h"

#include "world/ground/drawable_stage.h"
#include "world/ground/look_from.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A stage looking straight along +z from the origin through a 320 x 240 picture, H 160.
std::unique_ptr<TerrainStage> lookingAlongZ()
{
    auto stage = std::make_unique<TerrainStage>(TerrainStageTasks{});
    stage->h = 160;
    return stage;
}

TEST(GroundFollowTest, BoxOutsideViewTakesThePlanesTheCornersAllLieBeyondAndWithinViewNone)
{
    // At depth 100 the view spans x -100 .. 100 and y -75 .. 75 (H 160, centre 160, 120).
    struct Case {
        const char* name;
        float box[6]; // x0, x1, y0, y1, z0, z1
        bool outside;
        bool within; // every corner inside every plane
    };
    const Case cases[] = {
        {"in the middle", {-10, 10, -10, 10, 90, 110}, false, true},
        {"behind the camera", {-10, 10, -10, 10, -50, -20}, true, false},
        {"on the near plane", {-10, 10, -10, 10, 0.5f, 1}, true, false},
        {"straddling the near plane", {-10, 10, -10, 10, 0.5f, 5}, false, false},
        {"left of the view", {-300, -200, -10, 10, 90, 110}, true, false},
        {"right of the view", {200, 300, -10, 10, 90, 110}, true, false},
        {"above the view", {-10, 10, -300, -200, 90, 110}, true, false},
        {"below the view", {-10, 10, 200, 300, 90, 110}, true, false},
        // x1 = 319 is the last pixel column: the right plane lies at 320.
        {"on the right edge's pixel column", {99.9f, 99.95f, -1, 1, 100, 100}, false, true},
        {"just past it", {100.1f, 100.2f, -1, 1, 100, 100}, true, false},
        {"straddling the right plane", {90, 110, -1, 1, 100, 100}, false, false},
        {"across two planes but wholly beyond neither", {-300, 300, -300, 300, 90, 110}, false, false},
        {"beyond the left and the top together", {-300, -200, -300, -200, 90, 110}, true, false},
    };
    const auto stage = lookingAlongZ();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float nearest = 0, farthest = 0;
        bool within = !c.within;
        EXPECT_EQ(stage->boxOutsideView(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4], c.box[5], &nearest, &farthest,
                                        &within),
                  c.outside);
        EXPECT_EQ(within, c.within);
        EXPECT_FLOAT_EQ(nearest, c.box[4]);
        EXPECT_FLOAT_EQ(farthest, c.box[5]);
    }
}

TEST(GroundFollowTest, BoxOnScreenIsTheRectangleItsPartInFrontCoversCutToThePicture)
{
    // H 160 and the centre 160, 120: ten units at depth 100 are 16 pixels.
    struct Case {
        const char* name;
        float box[6]; // x0, x1, y0, y1, z0, z1
        float width, height;
    };
    const Case cases[] = {
        {"flat at depth 100", {-10, 10, -10, 10, 100, 100}, 32, 32},
        {"deep: its near face is the widest", {-10, 10, -10, 10, 50, 100}, 64, 64},
        {"behind the camera", {-10, 10, -10, 10, -50, -20}, 0, 0},
        {"left of the view", {-300, -200, -10, 10, 90, 110}, 0, 0},
        {"over the right edge: cut at it", {50, 200, -10, 10, 100, 100}, 80, 32},
        {"larger than the picture", {-300, 300, -300, 300, 90, 110}, 320, 240},
        // Where its edges cross the near plane the box reaches the picture's edges.
        {"straddling the near plane below the eye", {-10, 10, 0, 10, -50, 50}, 320, 120},
    };
    const auto stage = lookingAlongZ();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<float, 2> extent = stage->boxOnScreen(c.box[0], c.box[1], c.box[2], c.box[3], c.box[4],
                                                               c.box[5]);
        EXPECT_NEAR(extent[0], c.width, 1e-3f);
        EXPECT_NEAR(extent[1], c.height, 1e-3f);
    }
}

TEST(GroundFollowTest, TheFramesFirstStatedProjectionWinsAndColoursAreLevelSamples)
{
    TerrainStage stage{TerrainStageTasks{}};
    EXPECT_EQ(stage.h, 296);
    EXPECT_EQ(stage.x1, 319);
    GroundProjection first;
    first.valid = true;
    first.h = 250.7f;
    first.centreX = 150, first.centreY = 100;
    first.x1 = 511, first.y1 = 447;
    first.offsetX = 0, first.offsetY = 256;
    GroundProjection second = first;
    second.h = 400;
    second.x1 = 255;
    const uint8_t grey[4][3] = {{128, 128, 128}, {64, 64, 64}, {255, 0, 1}, {9, 9, 9}};

    GroundProjection none;
    stage.takeGroundPrimitive(none, false, grey, 0);
    EXPECT_FALSE(stage.projectionStated);
    stage.takeGroundPrimitive(first, true, grey, 2);
    stage.takeGroundPrimitive(second, false, grey + 2, 1);
    EXPECT_TRUE(stage.projectionStated);
    EXPECT_EQ(stage.h, 250);
    EXPECT_EQ(stage.x1, 511);
    EXPECT_EQ(stage.offsetY, 256);
    EXPECT_EQ(stage.groundPrimitives, 3u);
    EXPECT_EQ(stage.flaggedPrimitives, 1u);
    EXPECT_EQ(stage.levelCount, 3u);
    EXPECT_DOUBLE_EQ(stage.levelSum, 1.0 + 0.5 + 256.0 / 3 / 128);

    // A new frame clears the stated flag, not the projection.
    stage.beginFrame(nullptr, true, false);
    EXPECT_FALSE(stage.projectionStated);
    EXPECT_EQ(stage.h, 250);
    stage.takeGroundPrimitive(second, false, grey, 0);
    EXPECT_EQ(stage.h, 400);
}

TEST(GroundFollowTest, TheLevelIsSmoothedAndCountsItsSteadyFrames)
{
    TerrainStage stage{TerrainStageTasks{}};
    stage.level = 1;
    stage.levelSteady = 3;
    stage.levelFrames = 5;
    stage.smoothLevel(); // no samples: nothing moves
    EXPECT_EQ(stage.level, 1);
    EXPECT_EQ(stage.levelSteady, 3u);
    EXPECT_EQ(stage.levelFrames, 5);

    stage.levelSum = 4; // mean 2
    stage.levelCount = 2;
    stage.smoothLevel();
    EXPECT_FLOAT_EQ(stage.level, 1.1f);
    EXPECT_FLOAT_EQ(stage.levelChange, 0.1f);
    EXPECT_EQ(stage.levelSteady, 0u);
    EXPECT_EQ(stage.levelFrames, 0);

    stage.level = 0.01f; // a dark level's change is taken against 0.05
    stage.levelSum = 0.11;
    stage.levelCount = 1;
    stage.smoothLevel();
    EXPECT_FLOAT_EQ(stage.levelChange, 0.01f / 0.05f);

    stage.level = 1;
    stage.levelSum = 1;
    stage.levelCount = 1;
    stage.smoothLevel();
    stage.smoothLevel();
    EXPECT_EQ(stage.levelSteady, 2u);
}

// The ground's underside may be left out only while the eye is over the ground round it; a
// mirrored view turns it the other way on the screen.
TEST(GroundFollowTest, TheGroundsUndersideTurnsClockwiseForTheTitlesViewOverTheGround)
{
    struct Case {
        const char* name;
        float eye;         // height of the eye over the zero, in cell (1, 1) of 4 x 4
        uint32_t hillCell; // the column in row 1 of a cell whose ground rises to `hill`
        float hill;
        bool mirrored; // the view's right row turned round
        bool ground;   // a built ground is held
        GroundUnderside underside;
    };
    const Case cases[] = {
        {"over the ground", 150, 2, 100, false, true, GroundUnderside::clockwise},
        {"mirrored", 150, 2, 100, true, true, GroundUnderside::counterClockwise},
        {"under the ground's top in its cell", 90, 2, 100, false, true, GroundUnderside::shown},
        {"under a hill in the next cell", 150, 2, 180, false, true, GroundUnderside::shown},
        {"over the ground, a hill two cells off", 150, 3, 400, false, true, GroundUnderside::clockwise},
        {"no ground held", 150, 2, 100, false, false, GroundUnderside::shown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = std::make_unique<TerrainStage>(TerrainStageTasks{});
        if (c.ground) {
            test::holdDrawableGround(*stage);
            stage->ground->cellLow.assign(16, 0.0f);
            stage->ground->cellHigh.assign(16, 100.0f);
            stage->ground->cellHigh[4 + c.hillCell] = c.hill;
            stage->ground->altitudeMax = 400;
        }
        test::lookFrom(stage->camera, 96, c.eye, 96, 0.4f, 0.3f);
        if (c.mirrored)
            for (int i = 0; i < 3; ++i)
                stage->camera.rotation[i] = -stage->camera.rotation[i];
        EXPECT_EQ(stage->groundUnderside(), c.underside);
    }
}

} // namespace
} // namespace qv
