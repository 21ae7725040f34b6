#include "world/city/plan/city_plan.h"
#include "world/city/structures/motorway.h"
#include "world/city/structures/struct_mesh.h"
#include "world/city/structures/trench_buffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv {
namespace {

// A section whose widths are whole binary fractions: the median's edge at 0.5 m, the road's
// edge at 16.5 m and the wall's face at 17 m.
RoadSection exactSection()
{
    RoadSection r;
    r.median_m = 1;
    r.inner_shoulder_m = 3;
    r.lane_m = 3.5f;
    r.express_lanes = 3;
    r.express_shoulder_m = 2.5f;
    r.wall_m = 0.5f;
    return r;
}

// A line along x at one metre a unit, a point every 10 m over flat ground at y = 0: at grade
// to 40 m, in a cut 4 m deep from 50 to 80 m, in a tunnel 8 m down from 90 to 120 m, cut again
// from 130 to 150 m, at grade to 180 m, on a water crossing's span 10 m up from 190 to 290 m,
// and at grade to its end at 320 m.
DesignLine cutTunnelAndSpan()
{
    DesignLine line;
    line.section = exactSection();
    line.length = 320;
    for (int k = 0; k <= 32; ++k) {
        uint8_t state = 0;
        float y = 0;
        if (k >= 5 && k <= 8)
            state = kLevelCut, y = 4;
        else if (k >= 9 && k <= 12)
            state = kLevelTunnel, y = 8;
        else if (k >= 13 && k <= 15)
            state = kLevelCut, y = 4;
        else if (k >= 19 && k <= 29)
            state = kLevelWater, y = -10;
        line.points.insert(line.points.end(), {10.0f * float(k), 0, y});
        line.pointFlags.push_back(state);
    }
    WaterCrossing span;
    span.start = 190;
    span.end = 290;
    span.titleSpan = 20;
    span.hasPylons = true;
    line.crossings = {span};
    return line;
}

const StructGroundY kFlat = [](float, float) { return 0.0f; };
const StructWaterTest kDry = [](float, float) { return false; };

struct Built {
    StructMesh mesh;
    CityMotorwayStats stats;
};

Built build(const std::vector<DesignLine>& lines, const std::vector<CitySlipRoad>& slips = {})
{
    Built b;
    buildMotorway(lines, 1, kFlat, kDry, slips, b.mesh, b.stats);
    return b;
}

DesignLine straight(int points, float step, float y = 0, uint8_t state = 0)
{
    DesignLine line;
    for (int k = 0; k < points; ++k)
        line.points.insert(line.points.end(), {step * float(k), 0, y});
    if (state != 0)
        line.pointFlags.assign(size_t(points), state);
    line.length = step * float(points - 1);
    return line;
}

TEST(MotorwayTest, ALineWithACutATunnelAndASpan)
{
    const Built b = build({cutTunnelAndSpan()});
    // Thirteen segments: twelve with walls (11 quads each), the tunnel's (8 quads with its
    // ceiling) and the span's tinted underside; four pylons and one station of five water
    // piers (boxes of 5 and 4 quads), two portals of two quads and two end caps.
    const uint32_t deck = 12 * 22 + 16 + 2;
    const uint32_t spans = 4 * 10 + 5 * 8;
    EXPECT_EQ(b.mesh.triangleCount(), deck + spans + 2 * 4 + 2 * 2);
    EXPECT_EQ(b.stats.triangles, 374u);
    EXPECT_EQ(b.stats.lines, 1u);
    EXPECT_FLOAT_EQ(b.stats.km, 0.32f);
    EXPECT_FLOAT_EQ(b.stats.kmRaised, 0.1f);
    EXPECT_FLOAT_EQ(b.stats.kmTunnel, 0.03f);
    EXPECT_EQ(b.stats.portals, 2u);
    EXPECT_EQ(b.stats.pylons, 4u);
    EXPECT_EQ(b.stats.piers, 1u);
    EXPECT_EQ(b.stats.wallOpenings, 0u);

    // The trench: two sites, the cut before the tunnel (40 to 90 m, five segments) and the one
    // after it (120 to 160 m, four), each segment 16.75 m a side with one-metre overlaps where
    // it meets another.
    TrenchBuffer trench;
    buildTrenchBuffer({cutTunnelAndSpan()}, 1, trench);
    TrenchBuffer expected = {{2, 0, 0, 0}, {22.25f, -17.75f, 177.75f, 17.75f},  {22.25f, -17.75f, 107.75f, 17.75f},
                             {6, 5, 0, 0}, {102.25f, -17.75f, 177.75f, 17.75f}, {16, 4, 0, 0}};
    const float ends[9][2] = {{40, 50},   {50, 60},   {60, 70},   {70, 80},  {80, 90},
                              {120, 130}, {130, 140}, {140, 150}, {150, 160}};
    for (int s = 0; s < 9; ++s) {
        const bool first = s == 0 || s == 5, last = s == 4 || s == 8;
        expected.push_back({ends[s][0], 0, ends[s][1], 0});
        expected.push_back({16.75f, first ? 0.0f : 1.0f, last ? 0.0f : 1.0f, 0});
    }
    ASSERT_EQ(trench.size(), 24u);
    EXPECT_EQ(std::memcmp(trench.data(), expected.data(), 24 * 16), 0);
    EXPECT_EQ(trench, expected);
    EXPECT_TRUE(inTrench(trench, 65, 16.7f));
    EXPECT_FALSE(inTrench(trench, 65, 16.8f));
    EXPECT_FALSE(inTrench(trench, 105, 0));
    EXPECT_TRUE(inTrench(trench, 39.1f, 0) == false && inTrench(trench, 40.1f, 0));
}

TEST(MotorwayTest, PointsTakeTheirBuildKinds)
{
    // Clearances of 0.8, 0.81, 6 and 6.01 m, and a point over water.
    DesignLine line;
    line.points = {0, 0, -0.8f, 10, 0, -0.81f, 20, 0, -6, 30, 0, -6.01f, 40, 0, 0};
    const StructWaterTest wetAt40 = [](float x, float) { return x > 35; };
    const std::vector<uint8_t> fromGround = {kBuildAtGrade, kBuildBank, kBuildBank, kBuildPiers, kBuildPiers};
    EXPECT_EQ(motorwayBuildKinds(line, 1, kFlat, wetAt40), fromGround);
    // A states list one short counts for nothing; a complete one maps 1..6, and its 0 points
    // still go by the ground.
    line.pointFlags = {1, 2, 3, 4};
    EXPECT_EQ(motorwayBuildKinds(line, 1, kFlat, wetAt40), fromGround);
    line.pointFlags = {1, 2, 3, 0, 4};
    EXPECT_EQ(motorwayBuildKinds(line, 1, kFlat, wetAt40),
              (std::vector<uint8_t>{kBuildPiers, kBuildHung, kBuildBank, kBuildPiers, kBuildSpan}));
    line.pointFlags = {5, 6, 0, 0, 0};
    EXPECT_EQ(motorwayBuildKinds(line, 1, kFlat, wetAt40)[0], kBuildCut);
    EXPECT_EQ(motorwayBuildKinds(line, 1, kFlat, wetAt40)[1], kBuildTunnel);
}

TEST(MotorwayTest, SegmentsFollowTheChord)
{
    // One segment and two end caps: 11 + 2 quads.
    EXPECT_EQ(build({straight(60, 5)}).mesh.triangleCount(), 26u);
    // 400 m: two segments.
    EXPECT_EQ(build({straight(81, 5)}).mesh.triangleCount(), 48u);
    // A line of two points is one segment.
    EXPECT_EQ(build({straight(2, 5)}).mesh.triangleCount(), 26u);
    // A point 0.13 m off the chord ends a segment; 0.11 m does not.
    for (const auto& [off, triangles] : {std::pair{0.13f, 48u}, std::pair{0.11f, 26u}}) {
        DesignLine line = straight(10, 5);
        line.points[3 * 5 + 1] = off;
        EXPECT_EQ(build({line}).mesh.triangleCount(), triangles) << off;
    }
    // A line joined at both ends has no caps; one of a single point is nothing.
    DesignLine joined = straight(10, 5);
    joined.startOnFoot = joined.endOnFoot = true;
    EXPECT_EQ(build({joined}).mesh.triangleCount(), 22u);
    const Built none = build({straight(1, 5)});
    EXPECT_EQ(none.mesh.triangleCount(), 0u);
    EXPECT_EQ(none.stats.lines, 0u);
}

TEST(MotorwayTest, PiersUnderARaisedLine)
{
    // 100 m raised 10 m: one segment with its underside, two caps, and piers at 25 and 75 m,
    // each a cap of five quads and three columns of four (the default section's 17.65 m half
    // width gives two intervals).
    const Built b = build({straight(21, 5, -10, 1)});
    EXPECT_EQ(b.stats.piers, 2u);
    EXPECT_EQ(b.mesh.triangleCount(), 24u + 4 + 2 * 34);
    EXPECT_FLOAT_EQ(b.stats.kmRaised, 0.1f);
    // Under 37.5 m there is no pier station at all.
    EXPECT_EQ(build({straight(7, 6, -10, 1)}).stats.piers, 0u);
    // A cap less than a metre above the ground is left out.
    EXPECT_EQ(build({straight(21, 5, -4, 1)}).stats.piers, 0u);
}

TEST(MotorwayTest, FramesWhereARaisedLineCrossesAnother)
{
    // Line 0 raised 10 m along x over 100 m; line 1 at grade along z at x = 52.5, with a
    // collector lane a side (its road's edge 20.9 m out, its wall's face 21.4 m).
    DesignLine over = straight(21, 5, -10, 1);
    DesignLine under;
    under.points = {52.5f, -50, 0, 52.5f, 50, 0};
    under.length = 100;
    under.section.collector_lanes = 1;
    const Built b = build({over, under});
    // Two beams at the separators (5 quads and six columns of 4, as 2 x 17.65 m / 7 rounds
    // up to 6) and two wall piers of 4 quads under line 0; its deck, caps and one pier, at
    // 25 m: the one at 75 m would stand 22.5 m from line 1, within its wall's face and 3 m
    // more; line 1's deck of 17 quads (its separators' top has no width) and its caps.
    const uint32_t frames = 2 * (5 + 24) * 2 + 2 * 4 * 2;
    EXPECT_EQ(b.mesh.triangleCount(), 24u + 4 + 34 + frames + 34 + 4);
    EXPECT_EQ(b.stats.streetBridgePiers, 2u);
    EXPECT_EQ(b.stats.piers, 1u);
    // Without collector lanes only the wall piers stand there and no beam is counted; line 1
    // is narrower (11 quads, its wall's face at 17.65 m), so the pier at 75 m stands too.
    under.section.collector_lanes = 0;
    const Built plain = build({over, under});
    EXPECT_EQ(plain.stats.streetBridgePiers, 0u);
    EXPECT_EQ(plain.stats.piers, 2u);
    EXPECT_EQ(plain.mesh.triangleCount(), 24u + 4 + 2 * 34 + 2 * 4 * 2 + 22 + 4);
}

TEST(MotorwayTest, SlipRoadsOpenTheWall)
{
    CitySlipRoad slip;
    slip.lineA = 0;
    slip.sideA = 1;
    slip.sA0 = 100;
    slip.sA1 = 140;
    const Built b = build({straight(61, 5)}, {slip});
    // The forced points within 30 m of 100 and 140 m split the line; the segments over the
    // slip road lose their wall on side +1 for a fascia.
    EXPECT_GT(b.stats.wallOpenings, 0u);
    const Built plain = build({straight(61, 5)});
    EXPECT_EQ(plain.stats.wallOpenings, 0u);
}

TEST(TrenchBufferTest, EdgeCases)
{
    TrenchBuffer trench;
    buildTrenchBuffer({straight(10, 5)}, 1, trench);
    EXPECT_EQ(trench, TrenchBuffer(2, {0, 0, 0, 0}));

    // A single cut point makes two joined segments in one site.
    DesignLine one = straight(10, 5, 0, 0);
    one.section = exactSection();
    one.pointFlags.assign(10, 0);
    one.pointFlags[4] = kLevelCut;
    buildTrenchBuffer({one}, 1, trench);
    ASSERT_EQ(trench.size(), 8u);
    EXPECT_EQ(trench[0][0], 1);
    EXPECT_EQ(trench[3], (std::array<float, 4>{4, 2, 0, 0}));
    EXPECT_EQ(trench[4], (std::array<float, 4>{15, 0, 20, 0}));
    EXPECT_EQ(trench[5], (std::array<float, 4>{16.75f, 0, 1, 0}));
    EXPECT_EQ(trench[7], (std::array<float, 4>{16.75f, 1, 0, 0}));

    // A kind list of another length counts for nothing.
    one.pointFlags.pop_back();
    buildTrenchBuffer({one}, 1, trench);
    EXPECT_EQ(trench.size(), 2u);

    // A cut whose only segment is shorter than 0.25 still opens a site, holding nothing.
    DesignLine tiny;
    tiny.points = {0, 0, 0, 0.1f, 0, 0};
    tiny.pointFlags = {kLevelCut, kLevelCut};
    buildTrenchBuffer({tiny}, 1, trench);
    ASSERT_EQ(trench.size(), 4u);
    EXPECT_EQ(trench[0][0], 1);
    EXPECT_EQ(trench[3], (std::array<float, 4>{4, 0, 0, 0}));
    EXPECT_FALSE(inTrench(trench, 0, 0));
}

} // namespace
} // namespace qv
