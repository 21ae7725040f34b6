#include "render/sun/sun_draw_tally.h"

#include "console/draw_cmd.h"
#include "render/pictures/sprite_profile.h"
#include "render/sun/sun_sprite_profile.h"
#include "world/sun/sun_capture.h"
#include "world/sun/sun_records.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace qv {
namespace {

DrawCmd quad(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t grey)
{
    DrawCmd cmd;
    cmd.kind = DrawCmd::quad;
    cmd.vertexCount = 4;
    cmd.vertices[0] = {x, y, grey, grey, grey, 0, 0};
    cmd.vertices[1] = {x + width, y, grey, grey, grey, 0, 0};
    cmd.vertices[2] = {x, y + height, grey, grey, grey, 0, 0};
    cmd.vertices[3] = {x + width, y + height, grey, grey, grey, 0, 0};
    return cmd;
}

// A profile whose ring 0 is white and ring 1 half grey, the rest transparent.
SpriteProfile whiteCore()
{
    SpriteProfile profile;
    profile.rings[0] = {1.0f, 1.0f, 1.0f, 1.0f};
    profile.rings[1] = {0.5f, 0.25f, 0.5f, 1.0f};
    return profile;
}

TEST(SunDrawTallyTest, SummarisesProfiles)
{
    const SpriteSummary white = summariseSprite(whiteCore());
    // Ring 0 weighs 1, ring 1 weighs 3.
    const float ring1 = 255.0f * (0.299f * 0.5f + 0.587f * 0.25f + 0.114f * 0.5f);
    EXPECT_FLOAT_EQ(white.mean, (255.0f + 3.0f * ring1) / 4.0f);
    EXPECT_FLOAT_EQ(white.peak, 255.0f);
    EXPECT_FLOAT_EQ(white.peakColour[1], 1.0f);

    SpriteProfile clear;
    clear.rings[3] = {0.0f, 0.8f, 0.4f, 0.0f};
    const SpriteSummary none = summariseSprite(clear);
    EXPECT_FLOAT_EQ(none.mean, 128.0f);
    // The brightest ring names the peak's colour even when transparent.
    EXPECT_FLOAT_EQ(none.peak, 255.0f * (0.587f * 0.8f + 0.114f * 0.4f));
    EXPECT_FLOAT_EQ(none.peakColour[0], 0.0f);
    EXPECT_FLOAT_EQ(none.peakColour[1], 1.0f);
    EXPECT_FLOAT_EQ(none.peakColour[2], 0.5f);
}

TEST(SunDrawTallyTest, TalliesBodiesAndFlares)
{
    SunDrawTally tally;
    DrawCmd sprite;
    sprite.kind = DrawCmd::rectangle;
    tally.addSunBody(sprite, nullptr);
    EXPECT_EQ(tally.sunBodyDraws, 0u);
    EXPECT_TRUE(tally.positions.empty());

    const SpriteProfile core = whiteCore();
    DrawCmd body = quad(100, 50, 10, 10, 128);
    body.blend = 2;
    body.offsetX = 0;
    body.offsetY = 240;
    tally.addSunBody(body, nullptr);
    body.blend = 0;
    tally.addSunBody(body, &core);
    EXPECT_EQ(tally.sunBodyDraws, 2u);
    EXPECT_EQ(tally.firstSemiTransparent, 1);
    EXPECT_EQ(tally.areaOrigin[1], 240);
    ASSERT_EQ(tally.positions.size(), 4u);
    for (const auto& [place, count] : tally.positions)
        EXPECT_EQ(count, 2u);
    EXPECT_FLOAT_EQ(tally.bounds[0], 100.0f);
    EXPECT_FLOAT_EQ(tally.bounds[3], 60.0f);
    const float coreMean = summariseSprite(core).mean;
    EXPECT_FLOAT_EQ(tally.weightedBrightness, 100.0f * 128.0f + 100.0f * coreMean);
    EXPECT_FLOAT_EQ(tally.peak, 255.0f);
    EXPECT_FLOAT_EQ(tally.largestArea, 100.0f);
    EXPECT_FLOAT_EQ(tally.largestPolygonSide, 10.0f);
    EXPECT_EQ(tally.largestProfile, nullptr); // the first of equal areas stays

    // A draw with a zero-width box counts with area 1, and is the smallest.
    DrawCmd thin = quad(300, 10, 0, 6, 64);
    tally.addSunBody(thin, &core);
    EXPECT_FLOAT_EQ(tally.smallestArea, 1.0f);
    EXPECT_FLOAT_EQ(tally.smallestHalfSide, 0.0f);
    EXPECT_FLOAT_EQ(tally.smallestBrightness, 0.5f);
    EXPECT_EQ(tally.smallestProfile, &core);
    EXPECT_FLOAT_EQ(tally.bounds[2], 300.0f);

    // A triangle's polygon side: the square root of its area.
    DrawCmd big = quad(0, 0, 40, 20, 128);
    big.kind = DrawCmd::triangle;
    big.vertexCount = 3;
    tally.addSunBody(big, nullptr);
    EXPECT_FLOAT_EQ(tally.largestArea, 800.0f);
    EXPECT_FLOAT_EQ(tally.largestPolygonSide, 20.0f);

    tally.addFlare(quad(0, 0, 4, 5, 255), &core);
    tally.addFlare(sprite, nullptr);
    EXPECT_EQ(tally.flareDraws, 2u);
    const float c = 255.0f / 128.0f;
    EXPECT_FLOAT_EQ(tally.flarePeakBrightness, c);
    EXPECT_FLOAT_EQ(tally.flareWeightedBrightness, 20.0f * coreMean * c);
}

// The capture the sun's body is fitted from: a halo and a disc drawn about one place give
// that place twice, the disc's half side as the core's radius and the halo's as its own,
// their light and the brightest level, and the halo's fitted sprite as its profile (the disc
// had none); the light made of it stands there, drawn, its power the light over the frame's.
TEST(SunDrawTallyTest, TheBodysDrawsAreTheSunCapture)
{
    SunDrawTally tally;
    SunRecords records;
    EXPECT_EQ(sunCaptureOf(tally, records).primitives, 0u) << "no body, an empty capture";
    const SpriteProfile white = whiteCore();
    tally.addSunBody(quad(92, 42, 16, 16, 128), &white);
    tally.addSunBody(quad(98, 48, 4, 4, 64), nullptr);
    const SunCapture capture = sunCaptureOf(tally, records);
    EXPECT_EQ(capture.primitives, 2u);
    EXPECT_EQ(capture.centres, (std::map<uint32_t, uint32_t>{{SunCapture::packPlace(100, 50), 2}}));
    EXPECT_EQ(std::vector<float>(capture.box, capture.box + 4), (std::vector<float>{92, 42, 108, 58}));
    EXPECT_FLOAT_EQ(capture.coreRadius, 2.0f);
    EXPECT_FLOAT_EQ(capture.haloRadius, 8.0f);
    const float mean = summariseSprite(white).mean;
    EXPECT_FLOAT_EQ(capture.light, 256.0f * mean + 16.0f * 128.0f * 0.5f);
    EXPECT_FLOAT_EQ(capture.brightest, 255.0f);
    EXPECT_FALSE(capture.lensKnown) << "no linked vertex";
    EXPECT_EQ(capture.coreProfile, nullptr) << "the disc's sprite was not fitted";
    EXPECT_FLOAT_EQ(capture.coreModulate, 0.0f);
    ASSERT_NE(capture.coronaProfile, nullptr);
    EXPECT_EQ(capture.coronaProfile, &records.profiles.at(sunProfileOf(white).hash()));
    EXPECT_FLOAT_EQ(capture.coronaProfile->points[1].g, 0.25f);
    EXPECT_FLOAT_EQ(capture.coronaModulate, 1.0f) << "the halo drawn at the GPU's neutral grey";

    // The same sprite fitted for the disc too, drawn at half the grey: one stored profile.
    tally.addSunBody(quad(99, 49, 2, 2, 64), &white);
    const SunCapture both = sunCaptureOf(tally, records);
    EXPECT_EQ(both.coreProfile, both.coronaProfile);
    EXPECT_FLOAT_EQ(both.coreModulate, 0.5f);
    EXPECT_EQ(records.count, 1u);

    const SunLight sun = capture.toSunLight(320, 240);
    EXPECT_TRUE(sun.drawn);
    EXPECT_EQ(sun.primitives, 2u);
    EXPECT_FLOAT_EQ(sun.centre[0], 100.0f);
    EXPECT_FLOAT_EQ(sun.centre[1], 50.0f);
    EXPECT_FLOAT_EQ(sun.power, capture.light / (320.0f * 240.0f * 255.0f));
}

} // namespace
} // namespace qv
