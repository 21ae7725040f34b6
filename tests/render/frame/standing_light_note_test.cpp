// The sun's standing light measured frame by frame from the title's sun bodies.
#include "render/frame/standing_light_note.h"

#include "render/sun/sun_draw_tally.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// A camera of lens H 256 at GTE offset 160,120, turned `degrees` about the world's y axis
// (world to view, row by row).
ProjectionCamera turnedBy(float degrees)
{
    const float a = degrees / 57.29578f;
    ProjectionCamera c;
    c.inUse = true;
    c.rotation[0][0] = std::cos(a);
    c.rotation[0][2] = -std::sin(a);
    c.rotation[2][0] = std::sin(a);
    c.rotation[2][2] = std::cos(a);
    c.lensH = 256;
    c.offsetX = 160 << 16;
    c.offsetY = 120 << 16;
    return c;
}

SunBodyLens bodyAt(float x, float y)
{
    return SunBodyLens{true, true, 256.0f, {x, y}, {160.0f, 120.0f}};
}

TEST(StandingLightNoteTest, TheBodysRayIsTheLightItsNextPlaceIsForetoldByAndItsGapsAreCounted)
{
    StandingLight light;
    // The body 64 pixels right of the middle: the ray (0.25, 0, 1), here the world's axes.
    noteStandingLight(light, bodyAt(224.0f, 120.0f), {turnedBy(0.0f)}, 1, false);
    ASSERT_TRUE(light.seen);
    EXPECT_EQ(light.measured, 1u);
    EXPECT_NEAR(light.direction[0], 0.25f / std::sqrt(1.0625f), 1e-5f);
    EXPECT_NEAR(light.direction[2], 1.0f / std::sqrt(1.0625f), 1e-5f);
    EXPECT_LT(light.drift, 0.0f) << "nothing to drift from";
    EXPECT_LT(light.error, 0.0f) << "nothing foretold it";

    // The camera turned toward the light by the ray's own angle: the light is foretold in the
    // middle, where it is drawn, and stands where it stood.
    const float toward = std::atan(0.25f) * 57.29578f;
    noteStandingLight(light, bodyAt(160.0f, 120.0f), {turnedBy(toward)}, 2, false);
    EXPECT_NEAR(light.error, 0.0f, 1e-3f);
    EXPECT_NEAR(light.drift, 0.0f, 0.05f);
    EXPECT_EQ(light.predictions, 1u);
    EXPECT_EQ(light.carried, 1u);
    EXPECT_EQ(light.since, 0u);

    // A body ten pixels off the foretold place: the miss, and the light moved by its angle.
    noteStandingLight(light, bodyAt(170.0f, 120.0f), {turnedBy(toward)}, 3, false);
    EXPECT_NEAR(light.error, 10.0f, 1e-3f);
    EXPECT_NEAR(light.drift, std::atan(10.0f / 256.0f) * 57.29578f, 0.01f);
    EXPECT_EQ(light.worstErrorFrame, 3u);
    EXPECT_EQ(light.worstDriftFrame, 3u);

    // No body (a ghost chain drawn), then one through a lens no camera describes: neither is
    // measured, and the light was last measured two frames ago.
    noteStandingLight(light, SunBodyLens{}, {turnedBy(toward)}, 4, true);
    SunBodyLens otherLens = bodyAt(170.0f, 120.0f);
    otherLens.lensH = 300.0f;
    noteStandingLight(light, otherLens, {turnedBy(toward)}, 5, false);
    EXPECT_EQ(light.noBody, 1u);
    EXPECT_EQ(light.ghostChain, 1u);
    EXPECT_EQ(light.unknownLens, 1u);
    EXPECT_EQ(light.measured, 3u);
    EXPECT_EQ(light.since, 2u);

    // The light carried over those frames foretells the next body; then, the camera turned
    // away, the light is behind it and nothing is foretold.
    noteStandingLight(light, bodyAt(170.0f, 120.0f), {turnedBy(toward)}, 6, false);
    EXPECT_EQ(light.carried, 3u);
    EXPECT_EQ(light.longestCarry, 3u);
    noteStandingLight(light, bodyAt(160.0f, 120.0f), {turnedBy(toward + 180.0f)}, 7, false);
    EXPECT_EQ(light.behind, 1u);
    EXPECT_EQ(light.predictions, 3u);
    EXPECT_LT(light.error, 0.0f);
}

TEST(StandingLightNoteTest, TheFramesSunBodyIsItsBoxsMiddleInTheLensesScreen)
{
    SunDrawTally tally;
    EXPECT_FALSE(sunBodyLensOf(tally).drawn);
    tally.sunBodyDraws = 2;
    tally.bounds[0] = 100.0f;
    tally.bounds[1] = 300.0f;
    tally.bounds[2] = 110.0f;
    tally.bounds[3] = 320.0f;
    tally.areaOrigin[1] = 256;
    const SunBodyLens unlinked = sunBodyLensOf(tally);
    EXPECT_TRUE(unlinked.drawn);
    EXPECT_FALSE(unlinked.lensKnown);
    tally.hasProjection = 1;
    tally.lens = 256.0f;
    tally.gteOffset[0] = 160.0f;
    tally.gteOffset[1] = 120.0f;
    const SunBodyLens body = sunBodyLensOf(tally);
    EXPECT_TRUE(body.lensKnown);
    EXPECT_EQ(body.lensH, 256.0f);
    EXPECT_EQ(body.screen[0], 105.0f);
    EXPECT_EQ(body.screen[1], 54.0f);
    EXPECT_EQ(body.offset[0], 160.0f);
}

} // namespace
} // namespace qv
