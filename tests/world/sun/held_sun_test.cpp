// The sun's direction held from frame to frame: turned into the world through the camera,
// the jumps between frames and the frames that gave no direction.
#include "world/sun/held_sun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// A camera turned a quarter about y: view x is world z, view z is world -x.
constexpr float kQuarter[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};

SunLight bodySeen(float x, float y, float z)
{
    SunLight body;
    body.drawn = true;
    body.lensKnown = true;
    body.view[0] = x;
    body.view[1] = y;
    body.view[2] = z;
    return body;
}

TEST(HeldSunTest, HoldsTheWorldDirectionAndNotesTheLargestJump)
{
    HeldSun held;
    SunLight ahead = bodySeen(0, 0, 2);
    holdSunDirection(held, ahead, false, kQuarter);
    ASSERT_TRUE(held.held);
    EXPECT_FLOAT_EQ(held.direction[0], -1.0f) << "the transpose turns view z into world -x, normalised";
    EXPECT_FLOAT_EQ(held.direction[2], 0.0f);
    EXPECT_TRUE(ahead.worldGiven);
    EXPECT_EQ(held.lastChange, -1.0f) << "the first direction is no change";
    EXPECT_EQ(held.holdCount, 1u);

    // A quarter turn, then a smaller one: the largest stays with the frame it happened in.
    SunLight right = bodySeen(1, 0, 0);
    holdSunDirection(held, right, false, kQuarter);
    EXPECT_NEAR(held.lastChange, 90.0f, 1e-3f);
    SunLight between = bodySeen(1, 0, 1);
    holdSunDirection(held, between, false, kQuarter);
    EXPECT_NEAR(held.lastChange, 45.0f, 1e-3f);
    EXPECT_NEAR(held.largestChange, 90.0f, 1e-3f);
    EXPECT_EQ(held.largestChangeFrame, 2u);
    EXPECT_EQ(held.holdCount, 3u);
    EXPECT_EQ(held.frameCount, 3u);
}

TEST(HeldSunTest, FramesThatGiveNoDirection)
{
    struct Case {
        const char* what;
        bool drawn;
        bool lensKnown;
        bool flagged;
        bool transform;
        uint64_t withoutBody, flaggedWithoutBody, withoutTransform;
        uint32_t sinceHeld;
    };
    const Case cases[] = {
        {"no body", false, false, false, true, 1, 0, 0, 1},
        {"no body though its parts were seen", false, false, true, true, 1, 1, 0, 1},
        {"a body without its lens", true, false, false, true, 0, 0, 0, 1},
        {"a body whose camera was not found", true, true, false, false, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        HeldSun held;
        SunLight first = bodySeen(0, 0, 1);
        holdSunDirection(held, first, false, kQuarter);
        SunLight body = bodySeen(1, 0, 0);
        body.drawn = c.drawn;
        body.lensKnown = c.lensKnown;
        holdSunDirection(held, body, c.flagged, c.transform ? kQuarter : nullptr);
        EXPECT_EQ(held.framesWithoutBody, c.withoutBody) << c.what;
        EXPECT_EQ(held.framesWithoutBodyFlagged, c.flaggedWithoutBody) << c.what;
        EXPECT_EQ(held.framesWithoutTransform, c.withoutTransform) << c.what;
        EXPECT_EQ(held.framesSinceHeld, c.sinceHeld) << c.what;
        EXPECT_EQ(held.lastChange, -1.0f) << c.what;
        EXPECT_FLOAT_EQ(held.direction[0], -1.0f) << c.what << ": the held direction stays";
    }
}

} // namespace
} // namespace qv
