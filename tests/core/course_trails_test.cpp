#include <gtest/gtest.h>

#include <climits>

#include "core/course_trails.h"

namespace qv {
namespace {

using Point = std::array<double, 3>;

// No parent, no turn, placed at the origin; one course unit is one world unit and D(k) is 2^k.
EffectContext plainContext()
{
    EffectContext context;
    context.note = 4;
    context.views = 3;
    return context;
}

std::vector<TrailPoint> trailPoints(std::size_t count)
{
    std::vector<TrailPoint> points;
    for (int32_t i = 0; i < int32_t(count); ++i)
        points.push_back({100 * i, -3 * i, 40 * i});
    return points;
}

void expectCorner(const WorldGlow& glow, int corner, const Point& point, const Rgb& colour)
{
    SCOPED_TRACE("corner " + std::to_string(corner));
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_DOUBLE_EQ(glow.corners[corner].offset[axis], point[axis]) << "axis " << axis;
    EXPECT_EQ(glow.corners[corner].colour[0], colour[0]);
    EXPECT_EQ(glow.corners[corner].colour[1], colour[1]);
    EXPECT_EQ(glow.corners[corner].colour[2], colour[2]);
}

TEST(CourseTrailsTest, AVapourTrailFadesAlongItsSegmentsInItsSlotsColours)
{
    struct Case {
        uint32_t slot;
        uint16_t row;
        std::size_t segment;
        Rgb near;
        Rgb far;
    };
    const Case cases[] = {
        {1, 0, 0, {70, 20, 0}, {70, 20, 0}}, {1, 0, 10, {63, 18, 0}, {56, 16, 0}},  {0, 0, 17, {4, 4, 2}, {2, 2, 1}},
        {0, 6, 17, {6, 6, 4}, {3, 3, 2}},    {0, 6, 8, {30, 30, 20}, {30, 30, 20}}, {2, 0, 9, {0, 20, 30}, {0, 18, 27}},
    };
    EffectContext context = plainContext();
    context.positionOffset = {8, 0, -16};
    context.positionScale = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE("slot " + std::to_string(c.slot) + " segment " + std::to_string(c.segment));
        std::vector<WorldGlow> glows;
        addVapourTrail(trailPoints(20), c.slot, c.row, false, context, glows);
        ASSERT_EQ(glows.size(), 36u);
        const WorldGlow& flat = glows[2 * c.segment];
        const WorldGlow& upright = glows[2 * c.segment + 1];
        for (const WorldGlow* glow : {&flat, &upright}) {
            EXPECT_EQ(glow->shape, 0);
            EXPECT_EQ(glow->blend, 2);
            EXPECT_EQ(glow->cornerCount, 4);
            EXPECT_FLOAT_EQ(glow->depthFactor, 0.5f);
            EXPECT_DOUBLE_EQ(glow->farLimit, 8.0 / 2 * 448);
            EXPECT_DOUBLE_EQ(glow->nearLimit, 8.0 / 2);
            EXPECT_EQ(glow->fixedDepth, 0);
            EXPECT_EQ(glow->views, 3u);
            EXPECT_EQ(glow->note, 4u);
        }
        const double i = double(c.segment);
        const double a = c.segment == 0 ? 5 : 10;
        const auto world = [](double x, double y, double z) {
            return Point{(x * 8 - 8) / 2, y * 8 / 2, (z * 8 + 16) / 2};
        };
        const double x1 = 100 * (i + 1), y1 = -3 * (i + 1), z1 = 40 * (i + 1);
        const double x2 = 100 * (i + 2), y2 = -3 * (i + 2), z2 = 40 * (i + 2);
        expectCorner(flat, 0, world(x1, y1, z1 - a), c.near);
        expectCorner(flat, 1, world(x1, y1, z1 + a), c.near);
        expectCorner(flat, 2, world(x2, y2, z2 - 10), c.far);
        expectCorner(flat, 3, world(x2, y2, z2 + 10), c.far);
        expectCorner(upright, 0, world(x1, y1 - a, z1), c.near);
        expectCorner(upright, 3, world(x2, y2 + 10, z2), c.far);
    }
}

TEST(CourseTrailsTest, AVapourTrailBehindAllSortsAtItsFixedDepth)
{
    EffectContext context = plainContext();
    context.shift = 1;
    std::vector<WorldGlow> glows;
    addVapourTrail(trailPoints(20), 2, 0, true, context, glows);
    ASSERT_EQ(glows.size(), 36u);
    EXPECT_EQ(glows[5].fixedDepth, 1);
    EXPECT_DOUBLE_EQ(glows[5].depthBias, 8.0 * 447);
    EXPECT_DOUBLE_EQ(glows[5].farLimit, 64.0 * 448);
    EXPECT_DOUBLE_EQ(glows[5].nearLimit, 64.0);
    EXPECT_FLOAT_EQ(glows[5].depthFactor, 1.0f);
}

TEST(CourseTrailsTest, TrailPointsAtTheEdgeOfTheGamesRangeStayWhole)
{
    std::vector<TrailPoint> points(20, TrailPoint{INT32_MIN, INT32_MAX, INT32_MIN});
    std::vector<WorldGlow> glows;
    addVapourTrail(points, 0, 0, false, plainContext(), glows);
    ASSERT_EQ(glows.size(), 36u);
    expectCorner(glows[2], 0, {8.0 * INT32_MIN, 8.0 * INT32_MAX, 8.0 * (double(INT32_MIN) - 10)}, {20, 20, 10});
    expectCorner(glows[3], 1, {8.0 * INT32_MIN, 8.0 * (double(INT32_MAX) + 10), 8.0 * INT32_MIN}, {20, 20, 10});
}

TEST(CourseTrailsTest, TheRibbonFadesFromItsTwentySecondSegmentAndJoinsTheObject)
{
    std::vector<WorldGlow> glows;
    addRibbon(trailPoints(40), {34, 51, 68}, {800, -80, 1600}, plainContext(), glows);
    ASSERT_EQ(glows.size(), 78u);
    const Rgb black = {0, 0, 0};
    struct Case {
        std::size_t segment;
        Rgb colour;
    };
    for (const Case& c : {Case{0, {34, 51, 68}}, Case{21, {34, 51, 68}}, Case{22, {32, 48, 64}}, Case{37, {2, 3, 4}}}) {
        SCOPED_TRACE("segment " + std::to_string(c.segment));
        const double i = double(c.segment);
        const double m = 2 * i + 25;
        const Point p1 = {800 * (i + 1), -24 * (i + 1), 320 * (i + 1)};
        const Point p2 = {800 * (i + 2), -24 * (i + 2), 320 * (i + 2)};
        const WorldGlow& up = glows[2 * c.segment];
        const WorldGlow& down = glows[2 * c.segment + 1];
        expectCorner(up, 0, p1, c.colour);
        expectCorner(up, 1, {p1[0], p1[1] + 8 * m, p1[2]}, black);
        expectCorner(up, 2, p2, c.colour);
        expectCorner(up, 3, {p2[0], p2[1] + 8 * m, p2[2]}, black);
        expectCorner(down, 1, {p1[0], p1[1] - 8 * m, p1[2]}, black);
        EXPECT_FLOAT_EQ(up.depthFactor, 0.5f);
        EXPECT_DOUBLE_EQ(up.farLimit, 8.0 * 448);
        EXPECT_DOUBLE_EQ(up.nearLimit, 8.0);
    }
    const WorldGlow& joinUp = glows[76];
    const WorldGlow& joinDown = glows[77];
    expectCorner(joinUp, 0, {800, -80, 1600}, {34, 51, 68});
    expectCorner(joinUp, 1, {800, -80, 1600}, black);
    expectCorner(joinUp, 2, {800, -24, 320}, {34, 51, 68});
    expectCorner(joinUp, 3, {800, -24 + 200, 320}, black);
    expectCorner(joinDown, 3, {800, -24 - 200, 320}, black);
}

// Eight sections of a straight road along Z, each 1000 quarters long, edges across it.
std::vector<RoadSection> straightRoad()
{
    std::vector<RoadSection> sections(8);
    for (int16_t s = 0; s < 8; ++s)
        sections[s] = {{-100, 0}, {100, 0}, 0, int16_t(1000 * s), int16_t(10 * s)};
    return sections;
}

TEST(CourseTrailsTest, TheSectionUnderAPointIsTriedAboutItsHint)
{
    struct Case {
        const char* name;
        int16_t hint;
        int32_t x;
        int32_t z;
        int32_t section;
    };
    const Case cases[] = {
        {"the hinted section holds it", 0, 0, 4 * 500, 0},
        {"the next one", 0, 0, 4 * 1500, 1},
        {"two on", 0, 0, 4 * 2500, 2},
        {"three back", 0, 0, 4 * 5500, 5},
        {"four on is never tried", 0, 0, 4 * 4500, 0},
        {"a negative hint wraps", -1, 0, 4 * 7500, 7},
        {"a hint past the count wraps", 10, 0, 4 * 2500, 2},
    };
    const std::vector<RoadSection> sections = straightRoad();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> grid(1024, 0);
        grid[0] = c.hint;
        grid[32] = c.hint;
        grid[64] = c.hint;
        grid[96] = c.hint;
        EXPECT_EQ(sectionAt(sections, grid, c.x, c.z), c.section);
    }
    EXPECT_EQ(sectionAt({}, std::vector<int16_t>(1024, 0), 0, 0), -1);
    std::vector<int16_t> grid(1024, 0);
    grid[1023] = 3;
    EXPECT_EQ(sectionAt(sections, grid, 0x7FFFFFFF, 0x7FFFFFFF), 3) << "a cell past the grid is its last";
}

struct SearchlightTick {
    int32_t tick;
    // Rays 0, 1 and 4 of the eight.
    std::array<int32_t, 3> ray0;
    std::array<int32_t, 3> ray1;
    std::array<int32_t, 3> ray4;
};

TEST(CourseTrailsTest, TheSearchlightTurnsWithTheTick)
{
    const SearchlightTick ticks[] = {
        {0, {200, 400, 450}, {141, 400, 591}, {-200, 400, 450}},
        {1, {199, 400, 467}, {128, 400, 603}, {-199, 400, 433}},
        {2, {196, 400, 484}, {114, 400, 613}, {-196, 400, 416}},
    };
    const Rgb beam = {8, 8, 6};
    const Rgb pool = {13, 13, 6};
    const Rgb rim = {6, 6, 3};
    const Rgb black = {0, 0, 0};
    const auto local = [](int32_t x, int32_t y, int32_t z) { return Point{4.0 * x, 4.0 * y, 4.0 * z}; };
    for (const SearchlightTick& t : ticks) {
        SCOPED_TRACE("tick " + std::to_string(t.tick));
        std::vector<WorldGlow> glows;
        addSearchlight(t.tick, 8, 400, plainContext(), glows);
        ASSERT_EQ(glows.size(), 20u);
        const WorldGlow& first = glows[0];
        EXPECT_EQ(first.cornerCount, 3);
        EXPECT_EQ(first.shape, 0);
        EXPECT_EQ(first.blend, 2);
        EXPECT_FLOAT_EQ(first.depthFactor, 0.5f);
        EXPECT_DOUBLE_EQ(first.farLimit, 8.0 * 448);
        EXPECT_DOUBLE_EQ(first.nearLimit, 8.0);
        expectCorner(first, 0, local(0, 20, 50), beam);
        expectCorner(first, 1, local(t.ray0[0] >> 1, t.ray0[1] >> 1, t.ray0[2] >> 1), black);
        expectCorner(first, 2, local(t.ray4[0] >> 1, t.ray4[1] >> 1, t.ray4[2] >> 1), black);

        const WorldGlow& poolFirst = glows[4];
        const auto inner = [](const std::array<int32_t, 3>& r) {
            return std::array<int32_t, 3>{r[0] >> 1, r[1], (r[2] >> 1) + 180};
        };
        const auto r0 = inner(t.ray0);
        const auto r1 = inner(t.ray1);
        expectCorner(poolFirst, 0, local(0, 400, 350), pool);
        expectCorner(poolFirst, 1, local(r0[0], r0[1], r0[2]), rim);
        expectCorner(poolFirst, 2, local(r1[0], r1[1], r1[2]), rim);

        const WorldGlow& rimFirst = glows[12];
        EXPECT_EQ(rimFirst.cornerCount, 4);
        expectCorner(rimFirst, 0, local(r0[0], r0[1], r0[2]), rim);
        expectCorner(rimFirst, 1, local(r1[0], r1[1], r1[2]), rim);
        expectCorner(rimFirst, 2, local(t.ray0[0], t.ray0[1], t.ray0[2]), black);
        expectCorner(rimFirst, 3, local(t.ray1[0], t.ray1[1], t.ray1[2]), black);
    }
}

TEST(CourseTrailsTest, ALightOfABodyKeepsItsPointsAndOneWithoutIsTurnedAndPlaced)
{
    EffectContext context = plainContext();
    context.parent = 305;
    std::vector<WorldGlow> glows;
    addGlowPolygon(context, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {}, glows);
    context.parent = 0;
    // A quarter turn about Y: X goes to -Z... as the rows say, and the object at (10, 20, 30).
    context.rotation = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    context.position = {10, 20, 30};
    addGlowPolygon(context, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {}, glows);
    ASSERT_EQ(glows.size(), 2u);
    EXPECT_EQ(glows[0].shape, 1);
    EXPECT_EQ(glows[0].parent, 305u);
    expectCorner(glows[0], 0, {4, 8, 12}, {0, 0, 0});
    EXPECT_EQ(glows[1].shape, 0);
    EXPECT_EQ(glows[1].parent, 0u);
    // (4, 8, 12) · R + p = (12, 8, -4) + (10, 20, 30).
    expectCorner(glows[1], 0, {22, 28, 26}, {0, 0, 0});
}

struct BeamCase {
    int32_t distance;
    int32_t angle;
    std::vector<std::array<Point, 3>> triangles;
    Rgb colour;
    bool world;
};

TEST(CourseTrailsTest, SweepingBeamsByTheirDistanceAndAngle)
{
    const auto local = [](int32_t x, int32_t y, int32_t z) { return Point{4.0 * x, 4.0 * y, 4.0 * z}; };
    const Point lamp = local(0, 20, 50);
    const BeamCase cases[] = {
        {899,
         0,
         {{lamp, local(0, -1899, -400), local(0, -1899, 57)},
          {lamp, local(0, -1899, -400), local(-292, -1899, -228)},
          {lamp, local(0, -1899, 57), local(-292, -1899, -228)}},
         {4, 6, 6},
         false},
        {899,
         1024,
         {{lamp, local(0, -1899, 799), local(0, -1899, 1256)},
          {lamp, local(0, -1899, 799), local(-292, -1899, 971)},
          {lamp, local(0, -1899, 1256), local(-292, -1899, 971)}},
         {4, 6, 6},
         false},
        {3299, 1024, {{lamp, local(0, -4299, 2599), local(0, -4299, 3398)}}, {9, 12, 12}, false},
        {3299, 5120, {{lamp, local(0, -4299, 2599), local(0, -4299, 3398)}}, {9, 12, 12}, false},
        {6300, 0, {{Point{800, -80, 1600}, Point{800, -28080, 0}, Point{800, -28080, 3200}}}, {4, 5, 5}, true},
        {3300, 0, {{Point{800, -80, 1600}, Point{800, -16080, 0}, Point{800, -16080, 3200}}}, {9, 12, 12}, true},
    };
    const Rgb black = {0, 0, 0};
    for (const BeamCase& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.distance) + " angle " + std::to_string(c.angle));
        std::vector<WorldGlow> glows;
        addSweepingBeams(c.distance, c.angle, 9, {800, -80, 1600}, plainContext(), glows);
        ASSERT_EQ(glows.size(), c.triangles.size());
        for (std::size_t t = 0; t < glows.size(); ++t) {
            const WorldGlow& glow = glows[t];
            EXPECT_EQ(glow.cornerCount, 3);
            EXPECT_EQ(glow.blend, 2);
            EXPECT_EQ(glow.shape, 0);
            EXPECT_EQ(glow.fixedDepth, c.world ? 1 : 0);
            EXPECT_DOUBLE_EQ(glow.depthBias, c.world ? 4.0 * 447 : 0.0);
            EXPECT_DOUBLE_EQ(glow.farLimit, c.world ? 32.0 * 448 : 4.0 * 448);
            EXPECT_DOUBLE_EQ(glow.nearLimit, c.world ? 32.0 : 4.0);
            expectCorner(glow, 0, c.triangles[t][0], c.colour);
            expectCorner(glow, 1, c.triangles[t][1], black);
            expectCorner(glow, 2, c.triangles[t][2], black);
        }
    }
}

} // namespace
} // namespace qv
