#include "designer_fixture.h"
#include "world/city/plan/polyline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qv {
namespace {

using test::DesignerFixture;

// A square of land, 10 m cells from (0, 0), whose street grid runs along x and z.
struct PassGround : DesignerFixture {
    CityPlan plan;

    explicit PassGround(uint32_t side)
    {
        plan.cell = 10;
        plan.columns = plan.rows = side;
        const size_t n = size_t(side) * side;
        plan.cellClass.assign(n, uint8_t(PlanCell::land));
        plan.levelIndex.assign(n, 1);
        designer.units = 1;
        designer.plan = &plan;
        designer.indexMotorway();
        designer.orientStreetGrid();
        std::fill(designer.gridCos4.begin(), designer.gridCos4.end(), 1.0f);
        std::fill(designer.gridSin4.begin(), designer.gridSin4.end(), 0.0f);
        const float extent = float(side) * plan.cell;
        designer.lineSamples.reset(0, 0, extent, extent, 48);
        designer.lineSegments.reset(0, 0, extent, extent, 96);
    }
    StreetPass arterials() const { return streetPasses(params)[0]; }
    StreetPass collectors() const { return streetPasses(params)[1]; }
    StreetPass locals() const { return streetPasses(params)[2]; }
};

// Every street of the kind is straight along x or z; gives the smallest gap between two
// parallel ones that overlap.
float closestParallel(const CityPlan& plan, uint8_t kind)
{
    struct Span {
        bool alongX;
        float at, from, to;
    };
    std::vector<Span> spans;
    for (const StreetLine& s : plan.streets) {
        if (s.kind != kind)
            continue;
        const size_t n = s.points.size();
        EXPECT_EQ(n, 4u) << "a street of the square grid is one straight segment";
        const bool alongX = std::fabs(s.points[1] - s.points[n - 1]) < 1e-3f;
        EXPECT_TRUE(alongX || std::fabs(s.points[0] - s.points[n - 2]) < 1e-3f);
        spans.push_back(alongX ? Span{true, s.points[1], std::min(s.points[0], s.points[n - 2]),
                                      std::max(s.points[0], s.points[n - 2])}
                               : Span{false, s.points[0], std::min(s.points[1], s.points[n - 1]),
                                      std::max(s.points[1], s.points[n - 1])});
    }
    float least = 1e30f;
    for (size_t i = 0; i < spans.size(); ++i)
        for (size_t j = i + 1; j < spans.size(); ++j)
            if (spans[i].alongX == spans[j].alongX && spans[i].from < spans[j].to && spans[j].from < spans[i].to)
                least = std::min(least, std::fabs(spans[i].at - spans[j].at));
    return least;
}

TEST(StreetPass, ThePassesFromTheParameters)
{
    const CityDesignParams params;
    const std::array<StreetPass, 3> passes = streetPasses(params);
    const struct {
        uint8_t kind;
        float spacingDense, spacingSparse, aspectDense, aspectSparse, width, minLength;
    } expected[] = {{0, 700, 700, 1, 1, 24, 450}, {3, 320, 320, 1, 1, 16, 200}, {4, 90, 120, 1.35f, 2, 10, 60}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const StreetPass& p = passes[i];
        const auto& e = expected[i];
        EXPECT_EQ(p.kind, e.kind);
        EXPECT_FLOAT_EQ(p.spacingDense, e.spacingDense);
        EXPECT_FLOAT_EQ(p.spacingSparse, e.spacingSparse);
        EXPECT_FLOAT_EQ(p.aspectDense, e.aspectDense);
        EXPECT_FLOAT_EQ(p.aspectSparse, e.aspectSparse);
        EXPECT_FLOAT_EQ(p.width, e.width);
        EXPECT_FLOAT_EQ(p.minLength, e.minLength);
    }
}

TEST(StreetPass, ThreePassesOnASquareGrid)
{
    PassGround g(200);
    const struct {
        StreetPass pass;
        uint32_t streets;
        float spacing; // the least gap between two parallel streets of the pass
    } passes[] = {{g.arterials(), 6, 700}, {g.collectors(), 6, 700}, {g.locals(), 9, 120}};
    for (const auto& k : passes) {
        SCOPED_TRACE(int(k.pass.kind));
        g.designer.layStreetPass(k.pass);
        EXPECT_EQ(g.plan.stats.streetsAdded[k.pass.kind], k.streets);
        EXPECT_FLOAT_EQ(closestParallel(g.plan, k.pass.kind), k.spacing);
        for (const StreetLine& s : g.plan.streets) {
            EXPECT_GE(polylineLength(s.points), k.pass.minLength);
            EXPECT_TRUE(s.live);
            EXPECT_FALSE(s.startJoined || s.endJoined || s.noEnds);
        }
    }
    // The collectors run half way between the arterials, 350 m from each.
    for (const StreetLine& s : g.plan.streets)
        if (s.kind == 3 && std::fabs(s.points[0] - s.points[2]) < 1e-3f) {
            EXPECT_TRUE(std::fabs(s.points[0] - 355) < 40 || std::fabs(s.points[0] - 1055) < 40 || s.points[0] > 1405)
                << s.points[0];
        }
}

TEST(StreetPass, NoStreetWithoutLand)
{
    PassGround g(60);
    std::fill(g.plan.cellClass.begin(), g.plan.cellClass.end(), uint8_t(PlanCell::corridor));
    g.designer.rampFeet = {{100, 100, 1, 0, 30}, {300, 300, 0, 1, 30}};
    g.designer.layStreetPass(g.arterials());
    EXPECT_TRUE(g.plan.streets.empty());
    ASSERT_EQ(g.plan.openFeet.size(), 2u);
    for (const StreetEnd& end : g.plan.openFeet) {
        EXPECT_EQ(end.kind, 1);
        EXPECT_EQ(end.cellKind, uint8_t(PlanCell::corridor));
    }
    EXPECT_EQ(g.plan.stats.rampFeet, 2u);
    EXPECT_EQ(g.plan.stats.rampFeetMet, 0u);
}

TEST(StreetPass, RampFeetMeetTheLand)
{
    PassGround g(200);
    // Land west of x = 1000, water east of it.
    for (size_t k = 0; k < g.plan.cellClass.size(); ++k)
        if (k % g.plan.columns >= 100)
            g.plan.cellClass[k] = uint8_t(PlanCell::water);
    g.designer.rampFeet = {
        {200, 1000, 1, 0, 40},  // faces the foot across: one arterial for both, 32 m wide
        {995, 1000, -1, 0, 20}, // met by the first foot's arterial
        {1500, 500, 1, 0, 30},  // on the water
        {500, 100, 0, 1, 10},   // its own arterial at the arterials' width
        {100, 1500, 0, 1, 30},  // a short street: it runs into the water at once
    };
    g.plan.cellClass[size_t(151) * 200 + 10] = uint8_t(PlanCell::water);
    g.designer.meetRampFeet();
    ASSERT_EQ(g.plan.streets.size(), 2u);
    const StreetLine& joined = g.plan.streets[0];
    EXPECT_FLOAT_EQ(joined.width, 32);
    EXPECT_TRUE(joined.startJoined && joined.endJoined);
    ASSERT_EQ(joined.points.size(), 4u);
    EXPECT_FLOAT_EQ(joined.points[0], 200);
    EXPECT_FLOAT_EQ(joined.points[2], 995);
    EXPECT_FLOAT_EQ(joined.points[3], 1000);
    EXPECT_FLOAT_EQ(g.plan.streets[1].width, 24);
    EXPECT_FALSE(g.plan.streets[1].endJoined);
    std::vector<uint8_t> kinds;
    for (const StreetEnd& end : g.plan.openFeet)
        kinds.push_back(end.kind);
    EXPECT_EQ(kinds, (std::vector<uint8_t>{3, 0, 1, 0, 2}));
    EXPECT_EQ(g.plan.stats.rampFeet, 5u);
    EXPECT_EQ(g.plan.stats.rampFeetMet, 2u);
}

TEST(StreetPass, TheLocalPassNeverCrossesTheCorridor)
{
    for (bool open : {false, true}) {
        SCOPED_TRACE(open);
        PassGround g(100);
        for (size_t k = 0; k < g.plan.cellClass.size(); ++k)
            if (k / g.plan.columns == 50)
                g.plan.cellClass[k] = uint8_t(PlanCell::corridor);
        DesignLine line;
        line.points = {-100, 505, 0, 1100, 505, 0};
        line.pointFlags = {0, 0};
        line.halfWidth = 5;
        g.plan.designLines = {line};
        g.plan.motorwayHalfWidth = 5;
        g.designer.indexMotorway();
        g.designer.corridorsOpen = open;
        g.designer.layStreetPass(g.collectors());
        bool crosses = false;
        for (const StreetLine& s : g.plan.streets)
            for (size_t k = 1; k < s.points.size(); k += 2)
                crosses |= (s.points[1] - 505) * (s.points[k] - 505) < 0;
        EXPECT_EQ(crosses, open);
    }
}

// A trace north from (505, 100) across a corridor band of cells along z 500 to 520 over a
// line through (505, 510); where it ends tells which rule stopped it.
TEST(StreetPass, TraceStops)
{
    struct Case {
        const char* name;
        uint8_t level;       // the line's
        float lineDegrees;   // the line's direction from +x
        uint32_t bandRows;   // corridor rows from row 50
        bool open;           // corridorsOpen
        uint32_t terraceRow; // rows from here on lie on another ground level (0 none)
        float lastZFrom, lastZTo;
    };
    const Case cases[] = {
        {"over a line at grade", 0, 0, 2, true, 0, 980, 1000},
        {"a closed corridor", 0, 0, 2, false, 0, 490, 500},
        {"a raised line", kLevelRaised, 0, 2, true, 0, 490, 500},
        {"a line in a cut", kLevelCut, 0, 2, true, 0, 980, 1000},
        {"crossing a line at 60 degrees", 0, 30, 2, true, 0, 980, 1000},
        {"not crossing a line at 30 degrees", 0, 60, 2, true, 0, 490, 500},
        {"a corridor too wide to cross", 0, 0, 10, true, 0, 500, 600},
        {"another ground level", 0, 0, 2, true, 70, 690, 700},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PassGround g(100);
        for (uint32_t r = 50; r < 50 + k.bandRows; ++r)
            for (uint32_t c = 0; c < 100; ++c)
                g.plan.cellClass[size_t(r) * 100 + c] = uint8_t(PlanCell::corridor);
        if (k.terraceRow)
            std::fill(g.plan.levelIndex.begin() + ptrdiff_t(k.terraceRow) * 100, g.plan.levelIndex.end(), 2);
        const float a = k.lineDegrees * std::numbers::pi_v<float> / 180;
        DesignLine line;
        line.points = {505 - 600 * std::cos(a), 510 - 600 * std::sin(a), 0, 505, 510, 0,
                       505 + 600 * std::cos(a), 510 + 600 * std::sin(a), 0};
        line.pointFlags = {k.level, k.level, k.level};
        line.halfWidth = 5;
        g.plan.designLines = {line};
        g.plan.motorwayHalfWidth = 5;
        g.designer.indexMotorway();
        g.designer.corridorsOpen = k.open;
        StreetPass pass = g.collectors();
        g.designer.layingParams = &pass;
        g.designer.layingKind = 3;
        std::vector<float> points;
        g.designer.traceStreet(505, 100, 0, 1, points);
        ASSERT_GE(points.size(), 2u);
        EXPECT_FLOAT_EQ(points[points.size() - 2], 505);
        EXPECT_GE(points.back(), k.lastZFrom);
        EXPECT_LT(points.back(), k.lastZTo);
    }
}

} // namespace
} // namespace qv
