#include "render/scene/smoke_trails.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

SmokePuff puffAt(double x, double birth, float life, float size, uint32_t kind = 0)
{
    SmokePuff puff;
    puff.start[0] = x;
    puff.along = x;
    puff.birth = birth;
    puff.life = life;
    puff.size = size;
    puff.kind = kind;
    puff.seed = 0.25f;
    puff.axis[2] = 1.0f;
    return puff;
}

SmokeRibbonPoint ribbonPoint(double x, double time)
{
    SmokeRibbonPoint point;
    point.place[0] = x;
    point.time = time;
    point.distance = x;
    point.along = x;
    return point;
}

const double origin[3] = {0, 0, 0};

TEST(SmokeTrailsTest, PuffLookFollowsAge)
{
    SmokeEmitter emitter;
    emitter.puffSize = 2.0f;
    emitter.puffOpacity = 0.5f;
    emitter.wispSize = 3.0f;
    emitter.wispOpacity = 0.8f;
    SmokePuff puff = puffAt(0, 0, 4.0f, 1.0f);
    puff.strength = 0.25f;
    const PuffLook half = emitter.puffLook(puff, 2.0);
    ASSERT_TRUE(half.visible);
    EXPECT_FLOAT_EQ(half.size, 0.9111f * 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(half.opticalDepth, -std::log(1.0f - 0.53f * 0.5451f * 0.5f) * 0.5f);
    EXPECT_FALSE(emitter.puffLook(puff, 4.0).visible);
    EXPECT_FALSE(emitter.puffLook(puff, 9.0).visible);

    const SmokePuff wisp = puffAt(0, 0, 4.0f, 1.0f, 1);
    const PuffLook born = emitter.puffLook(wisp, 0.0);
    ASSERT_TRUE(born.visible);
    EXPECT_FLOAT_EQ(born.size, 0.55f * 3.0f);
    EXPECT_FLOAT_EQ(born.opticalDepth, -std::log(1.0f - 0.53f * 0.8f));
}

TEST(SmokeTrailsTest, DriftAndStretch)
{
    SmokeEmitter emitter;
    emitter.drag = 0.5f;
    emitter.spacing = 2.0f;
    SmokePuff puff = puffAt(0, 0, 32.0f, 2.0f);
    puff.velocity[1] = 3.0f;
    emitter.puffs = {puff};
    std::vector<PuffPlace> places;
    // At share 25/32 the size curve is 1: a radius of 1.
    emitter.drag = 0.0f;
    emitter.puffsAt(25.0, places);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_FLOAT_EQ(places[0].radius, 1.0f);
    EXPECT_FLOAT_EQ(places[0].stretch, 2.4f);
    EXPECT_DOUBLE_EQ(places[0].place[1], 75.0);
    emitter.spacing = 0.5f;
    emitter.drag = 0.5f;
    emitter.puffsAt(25.0, places);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_FLOAT_EQ(places[0].stretch, 1.0f);
    emitter.puffsAt(2.0, places);
    ASSERT_EQ(places.size(), 1u);
    const double k = (1.0 - std::exp(-1.0)) / 0.5;
    EXPECT_NEAR(places[0].place[1], 3.0 * k, 1e-6);
    EXPECT_NEAR(places[0].drifted, 3.0 * k, 1e-5);
}

TEST(SmokeTrailsTest, PuffRecordsWithCrowdAndLampLight)
{
    SmokeEmitter emitter;
    emitter.metreScale = 2.0f;
    emitter.puffs = {puffAt(10, 0, 32.0f, 2.0f)};
    SmokeLamp lamp;
    lamp.place[0] = 14.0;
    lamp.colour[0] = 8.0f;
    lamp.radius = 8.0f;
    SmokeLamp far = lamp;
    far.place[0] = 30.0;
    std::vector<TrailRecord> puffs, ribbons;
    uint32_t leftOut = 9;
    const double from[3] = {1, 2, 3};
    trailDrawLists({emitter}, 25.0, from, {lamp, far}, puffs, puffRecordCap, &ribbons, ribbonRecordCap, leftOut);
    ASSERT_EQ(puffs.size(), 1u);
    EXPECT_TRUE(ribbons.empty());
    EXPECT_EQ(leftOut, 0u);
    const auto& r = puffs[0].rows;
    const float od = -std::log(1.0f - 0.53f * 0.1369f);
    EXPECT_FLOAT_EQ(r[0][0], 9.0f);
    EXPECT_FLOAT_EQ(r[0][2], -3.0f);
    EXPECT_FLOAT_EQ(r[0][3], 1.0f);
    EXPECT_NEAR(r[1][0], od, 1e-6);
    EXPECT_FLOAT_EQ(r[1][1], 0.25f);
    EXPECT_FLOAT_EQ(r[1][2], 25.0f);
    EXPECT_FLOAT_EQ(r[1][3], 0.0f);
    // The lamp 4 units away: h = 1 - (1/2)^4, m = 2.
    const float h = 1.0f - 0.0625f;
    EXPECT_FLOAT_EQ(r[2][0], 8.0f * h * h / 4.0f);
    EXPECT_FLOAT_EQ(r[2][1], 0.0f);
    // Alone, a puff's crowd is its own optical depth, at its radius of 0.8 times its size.
    EXPECT_NEAR(r[2][3], od, 1e-6);
    EXPECT_FLOAT_EQ(r[3][3], 0.8f);
    EXPECT_FLOAT_EQ(r[3][0], 9.0f);
    EXPECT_FLOAT_EQ(r[4][2], 1.0f);
    EXPECT_FLOAT_EQ(r[4][3], 1.0f);
    EXPECT_FLOAT_EQ(r[5][3], 0.0f);
}

TEST(SmokeTrailsTest, CrowdingAlongTheTrail)
{
    std::vector<PuffPlace> puffs(2);
    puffs[0].along = 0.0;
    puffs[0].radius = 1.0f;
    puffs[0].opticalDepth = 1.0f;
    puffs[1] = puffs[0];
    puffs[1].along = 1.0;
    puffs[1].drifted = 2.0f;
    std::vector<SmokeRibbonPoint> ribbon = {ribbonPoint(0.5, 0), ribbonPoint(9.0, 0)};
    std::vector<Crowd> puffCrowds, ribbonCrowds;
    trailCrowding(puffs, ribbon, puffCrowds, ribbonCrowds);
    // Kernel width 1 / 0.74; one unit apart x = 1 / 0.74.
    const double x = 1.0 / 0.74, u = x * x * x * x;
    const double share = 1.0 / (0.5 * u * u + u + 1.0);
    EXPECT_NEAR(puffCrowds[0].density, 1.0 + share, 1e-6);
    EXPECT_NEAR(puffCrowds[0].radius, (0.8 + share * 2.8) / (1.0 + share), 1e-6);
    const double xh = 0.5 / 0.74, uh = xh * xh * xh * xh;
    const double half = 1.0 / (0.5 * uh * uh + uh + 1.0);
    EXPECT_NEAR(ribbonCrowds[0].density, 2.0 * half, 1e-6);
    EXPECT_FLOAT_EQ(ribbonCrowds[1].density, 0.0f);
    EXPECT_FLOAT_EQ(ribbonCrowds[1].radius, 0.0f);
}

TEST(SmokeTrailsTest, RibbonSegments)
{
    SmokeEmitter emitter;
    emitter.ribbonWidth = 2.0f;
    emitter.ribbonLife = 4.0f;
    emitter.ribbonOpacity = 1.0f;
    emitter.ring = {ribbonPoint(0, 8.0), ribbonPoint(0, 0), ribbonPoint(0, 0)};
    emitter.ringCount = 1;
    std::vector<TrailRecord> puffs, ribbons;
    uint32_t leftOut = 0;
    trailDrawLists({emitter}, 9.0, origin, {}, puffs, puffRecordCap, &ribbons, ribbonRecordCap, leftOut);
    EXPECT_TRUE(ribbons.empty());

    // Two points in the ring from its head at 2: the newest (laid at 8.5, distance 6) first.
    emitter.ring = {ribbonPoint(6, 8.5), ribbonPoint(0, 0), ribbonPoint(2, 7.0)};
    emitter.ringHead = 2;
    emitter.ringCount = 2;
    trailDrawLists({emitter}, 9.0, origin, {}, puffs, puffRecordCap, &ribbons, ribbonRecordCap, leftOut);
    ASSERT_EQ(ribbons.size(), 1u);
    const auto& r = ribbons[0].rows;
    EXPECT_FLOAT_EQ(r[0][0], 6.0f);
    EXPECT_FLOAT_EQ(r[0][3], 0.4348f * 2.0f); // age 0.5 of 4: the fifth sample
    EXPECT_FLOAT_EQ(r[1][0], 2.0f);
    EXPECT_FLOAT_EQ(r[1][3], 0.8876f * 2.0f); // age 2 of 4: the middle sample
    EXPECT_FLOAT_EQ(r[2][0], 1.1048f);
    EXPECT_FLOAT_EQ(r[2][1], 0.9915f);
    EXPECT_FLOAT_EQ(r[2][2], 0.0f);
    EXPECT_FLOAT_EQ(r[2][3], 1.0f);
    EXPECT_FLOAT_EQ(r[3][1], 0.8876f * 2.0f / 4.0f);
    EXPECT_FLOAT_EQ(r[4][0], 0.0f);

    // While emitting the emitter's place leads, its distance the gap past the newest point.
    emitter.emitting = 1;
    emitter.head[0] = 10.0;
    emitter.headAlong = 10.0;
    trailDrawLists({emitter}, 9.0, origin, {}, puffs, puffRecordCap, &ribbons, ribbonRecordCap, leftOut);
    ASSERT_EQ(ribbons.size(), 2u);
    EXPECT_FLOAT_EQ(ribbons[0].rows[0][0], 10.0f);
    EXPECT_FLOAT_EQ(ribbons[1].rows[2][2], 0.5f);

    // A flame ribbon with no table has no opacity and draws nothing; with one it glows.
    emitter.flame = 1;
    emitter.flameColour[0] = 1.0f;
    trailDrawLists({emitter}, 9.0, origin, {}, puffs, puffRecordCap, &ribbons, ribbonRecordCap, leftOut);
    EXPECT_TRUE(ribbons.empty());
    emitter.flameTable[0] = {0.5f, 0.8f};
    emitter.flameTable[1] = {1.5f, 0.4f};
    emitter.flameSteps = 2;
    trailDrawLists({emitter}, 9.0, origin, {}, puffs, puffRecordCap, &ribbons, ribbonRecordCap, leftOut);
    ASSERT_EQ(ribbons.size(), 2u);
    EXPECT_FLOAT_EQ(ribbons[0].rows[0][3], 2.0f);
    EXPECT_FLOAT_EQ(ribbons[0].rows[2][0], 0.8f); // age 0, before the table
    EXPECT_FLOAT_EQ(ribbons[1].rows[2][1], 0.4f); // age 2, past it
    EXPECT_FLOAT_EQ(ribbons[1].rows[2][0], 0.8f);
    EXPECT_FLOAT_EQ(ribbons[0].rows[4][0], 1.0f);
    EXPECT_FLOAT_EQ(ribbons[0].rows[4][1], 1.0f);

    // Without a ribbon list only puffs are made.
    trailDrawLists({emitter}, 9.0, origin, {}, puffs, puffRecordCap, nullptr, 0, leftOut);
    EXPECT_EQ(leftOut, 0u);
}

TEST(SmokeTrailsTest, CapsLeaveRecordsOutAndCountThem)
{
    SmokeEmitter emitter;
    for (int i = 0; i < 32769; ++i)
        emitter.puffs.push_back(puffAt(i * 100.0, 0, 32.0f, 2.0f));
    std::vector<TrailRecord> puffs, ribbons;
    uint32_t leftOut = 0;
    trailDrawLists({emitter}, 25.0, origin, {}, puffs, puffRecordCap, &ribbons, ribbonRecordCap, leftOut);
    EXPECT_EQ(puffs.size(), 32768u);
    EXPECT_EQ(leftOut, 1u);
    // Puffs go from last to first: the first one laid is the one left out.
    EXPECT_FLOAT_EQ(puffs.front().rows[0][0], 3276800.0f);
    EXPECT_FLOAT_EQ(puffs.back().rows[0][0], 100.0f);

    SmokeEmitter ribbon;
    ribbon.ribbonWidth = 1.0f;
    ribbon.ribbonLife = 4.0f;
    ribbon.ribbonOpacity = 1.0f;
    for (int i = 0; i < 5; ++i)
        ribbon.ring.push_back(ribbonPoint(i, 8.0 - i * 0.5));
    ribbon.ringCount = 5;
    trailDrawLists({ribbon}, 9.0, origin, {}, puffs, puffRecordCap, &ribbons, 3, leftOut);
    EXPECT_EQ(ribbons.size(), 3u);
    EXPECT_EQ(leftOut, 1u);
}

} // namespace
} // namespace qv
