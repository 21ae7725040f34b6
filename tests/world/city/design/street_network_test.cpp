#include "designer_fixture.h"
#include "world/city/plan/contour_tracer.h"
#include "world/city/plan/polyline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

using test::DesignerFixture;

using Polylines = std::vector<std::vector<float>>;

TEST(ContourTracer, KnownFields)
{
    struct Case {
        const char* name;
        uint32_t width, height;
        std::vector<float> grid;
        float level;
        Polylines expected; // cells of a metre from the origin: a node at its cell's centre
    };
    const Case cases[] = {
        {"a ramp gives one open line from its lowest edge",
         4,
         3,
         {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3},
         1.25f,
         {{1.75f, 0.5f, 1.75f, 1.5f, 1.75f, 2.5f}}},
        {"a peak gives one closed ring",
         3,
         3,
         {0, 0, 0, 0, 1, 0, 0, 0, 0},
         0.5f,
         {{1.5f, 1.0f, 1.0f, 1.5f, 1.5f, 2.0f, 2.0f, 1.5f, 1.5f, 1.0f}}},
        {"a saddle is not joined through its centre",
         2,
         2,
         {1, 0, 0, 1},
         0.5f,
         {{1.0f, 0.5f, 0.5f, 1.0f}, {1.5f, 1.0f, 1.0f, 1.5f}}},
        {"a single row has no squares", 3, 1, {0, 1, 0}, 0.5f, {}},
        {"a level above every value crosses nothing", 2, 2, {0, 1, 1, 0}, 2, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Polylines out;
        traceContours(k.grid, k.width, k.height, k.level, 0, 0, 1, out);
        ASSERT_EQ(out.size(), k.expected.size());
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i].size(), k.expected[i].size());
            for (size_t j = 0; j < out[i].size(); ++j)
                EXPECT_NEAR(out[i][j], k.expected[i][j], 1e-5f) << i << " " << j;
        }
    }
}

// A square plan of 10 m cells from (0, 0), land unless painted, its street indexes ready.
struct StreetGround : DesignerFixture {
    CityPlan plan;

    explicit StreetGround(uint32_t side, float cell = 10)
    {
        plan.cell = cell;
        plan.columns = plan.rows = side;
        plan.cellClass.assign(size_t(side) * side, uint8_t(PlanCell::land));
        plan.levelIndex.assign(size_t(side) * side, 1);
        designer.units = 1;
        designer.plan = &plan;
        designer.indexMotorway();
        const float extent = float(side) * cell;
        designer.lineSamples.reset(0, 0, extent, extent, 48);
        designer.lineSegments.reset(0, 0, extent, extent, 96);
    }
    void paint(uint32_t c0, uint32_t r0, uint32_t c1, uint32_t r1, PlanCell cls)
    {
        for (uint32_t r = r0; r < r1; ++r)
            for (uint32_t c = c0; c < c1; ++c)
                plan.cellClass[size_t(r) * plan.columns + c] = uint8_t(cls);
    }
    std::vector<const StreetLine*> ofKind(uint8_t kind) const
    {
        std::vector<const StreetLine*> out;
        for (const StreetLine& s : plan.streets)
            if (s.kind == kind)
                out.push_back(&s);
        return out;
    }
};

TEST(OffsetStreets, QuayAlongAStraightShore)
{
    StreetGround g(40);
    g.paint(0, 0, 10, 40, PlanCell::water);
    g.designer.layOffsetStreets();
    ASSERT_EQ(g.plan.streets.size(), 1u);
    const StreetLine& quay = g.plan.streets[0];
    EXPECT_EQ(quay.kind, 1);
    EXPECT_FLOAT_EQ(quay.width, 14);
    EXPECT_FALSE(quay.noEnds);
    EXPECT_TRUE(quay.live);
    // 22 m from the water: 2.2 cells, between the nodes 2 and 3 cells out.
    const std::vector<float> expected = {117, 5, 117, 395};
    ASSERT_EQ(quay.points.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(quay.points[i], expected[i], 1e-3f);
    EXPECT_EQ(g.plan.stats.streetsAdded[1], 1u);
}

TEST(OffsetStreets, EachPassOnItsRegions)
{
    struct Case {
        const char* name;
        std::function<void(StreetGround&)> paint;
        std::array<uint32_t, 8> kinds; // streets laid of each kind
        bool closed;
    };
    const Case cases[] = {
        {"a lake on land: one closed quay",
         [](StreetGround& g) { g.paint(15, 15, 25, 25, PlanCell::water); },
         {0, 1, 0, 0, 0, 0, 0, 0},
         true},
        {"a park of 4 ha: one edge street",
         [](StreetGround& g) { g.paint(10, 10, 30, 30, PlanCell::park); },
         {0, 0, 1, 0, 0, 0, 0, 0},
         true},
        {"a park of 3.99 ha: none",
         [](StreetGround& g) {
             g.paint(10, 10, 30, 30, PlanCell::park);
             g.paint(10, 10, 11, 11, PlanCell::land);
         },
         {0, 0, 0, 0, 0, 0, 0, 0},
         false},
        {"landmarks count with parks",
         [](StreetGround& g) { g.paint(10, 10, 30, 30, PlanCell::landmark); },
         {0, 0, 1, 0, 0, 0, 0, 0},
         true},
        {"the title's ground of 1 ha",
         [](StreetGround& g) { g.paint(15, 15, 25, 25, PlanCell::titleGround); },
         {0, 0, 1, 0, 0, 0, 0, 0},
         true},
        {"the city's edge, not a hole inside it",
         [](StreetGround& g) {
             g.paint(0, 0, 40, 2, PlanCell::outside);
             g.paint(0, 38, 40, 40, PlanCell::outside);
             g.paint(0, 0, 2, 40, PlanCell::outside);
             g.paint(38, 0, 40, 40, PlanCell::outside);
             g.paint(18, 18, 22, 22, PlanCell::outside);
         },
         {0, 0, 0, 0, 0, 1, 0, 0},
         true},
        {"a shore broken by a built block: two open quays",
         [](StreetGround& g) {
             g.paint(0, 0, 10, 40, PlanCell::water);
             g.paint(11, 18, 13, 21, PlanCell::built);
         },
         {0, 2, 0, 0, 0, 0, 0, 0},
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StreetGround g(40);
        k.paint(g);
        g.designer.layOffsetStreets();
        EXPECT_EQ(g.plan.stats.streetsAdded, k.kinds);
        for (const StreetLine& s : g.plan.streets) {
            EXPECT_EQ(s.noEnds, k.closed);
            EXPECT_GE(polylineLength(s.points), 120);
        }
    }
}

TEST(StreetCrossings, LevelAlongALine)
{
    StreetGround g(10);
    DesignLine line;
    line.points = {0, 0, 0, 100, 0, 0, 200, 0, 0, 300, 0, 0};
    line.pointFlags = {kLevelRaised, kLevelCut, 1, kLevelRaised};
    g.plan.designLines = {line};
    g.designer.indexMotorway();
    const struct {
        float along;
        uint8_t level;
    } cases[] = {{-10, kLevelRaised}, {0, kLevelRaised},   {50, kLevelCut},     {150, kLevelCut},
                 {200, kLevelCut},    {250, kLevelRaised}, {300, kLevelRaised}, {400, kLevelRaised}};
    for (const auto& k : cases)
        EXPECT_EQ(g.designer.levelAt(0, k.along), k.level) << k.along;
    EXPECT_EQ(g.designer.levelAt(1, 0), 0);
    EXPECT_EQ(g.designer.levelAt(-1, 0), 0);
    // The highest level of the points within the window and 30 m either side of it.
    const struct {
        float along, half;
        uint8_t level;
    } windows[] = {{150, 0, 0}, {150, 20, kLevelCut}, {270, 0, kLevelRaised}, {260, 0, 0}, {-30, 0, kLevelRaised},
                   {-40, 0, 0}, {200, 0, 1}};
    for (const auto& k : windows)
        EXPECT_EQ(g.designer.highestLevelNear(0, k.along, k.half), k.level) << k.along << " " << k.half;
    EXPECT_EQ(g.designer.highestLevelNear(1, 0, 1000), 0);
}

TEST(StreetCrossings, StreetsOverTheLines)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> levels; // of the line's three points at x 0, 100, 200
        bool secondLine;             // a parallel line 3 m along
        size_t crossings;
    };
    const Case cases[] = {
        {"at grade", {0, 0, 0}, false, 1},
        {"in a tunnel under the whole crossing", {6, 6, 6}, false, 0},
        {"a cut at one end keeps it", {5, 6, 6}, false, 1},
        {"two lines 3 m apart count once", {0, 0, 0}, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StreetGround g(30);
        DesignLine line;
        line.points = {0, 100, 0, 100, 100, 0, 200, 100, 0};
        line.pointFlags = k.levels;
        g.plan.designLines = {line};
        if (k.secondLine) {
            line.points = {0, 103, 0, 100, 103, 0, 200, 103, 0};
            g.plan.designLines.push_back(line);
        }
        g.designer.indexMotorway();
        StreetLine street;
        street.kind = 3;
        street.width = 16;
        street.live = true;
        street.points = {100, 0, 100, 250};
        g.designer.addLine(street);
        std::vector<MotorwayCrossing> out;
        g.designer.motorwayCrossings(out, false);
        ASSERT_EQ(out.size(), k.crossings);
        if (!out.empty()) {
            EXPECT_FLOAT_EQ(out[0].streetAlong, 100);
            EXPECT_FLOAT_EQ(out[0].lineAlong, 100);
            EXPECT_FLOAT_EQ(out[0].sine, 1);
            EXPECT_FLOAT_EQ(out[0].dirZ, 1);
        }
        g.designer.motorwayCrossings(out, true);
        EXPECT_TRUE(out.empty()); // no arterial
    }
}

TEST(StreetCrossings, CutStreets)
{
    struct Case {
        const char* name;
        bool ring;
        float from, to;
        std::vector<std::vector<float>> pieces; // the live streets after the cut
    };
    const Case cases[] = {
        {"a first stump under 25 m goes", false, 10, 60, {{60, 0, 100, 0}}},
        {"both stumps stand", false, 30, 60, {{0, 0, 30, 0}, {60, 0, 100, 0}}},
        {"nothing stands", false, 5, 90, {}},
        {"a cut past the end", false, 40, 400, {{0, 0, 40, 0}}},
        {"an empty cut changes nothing", false, 60, 60, {{0, 0, 100, 0}}},
        {"a ring keeps one street from the cut's end round to its start",
         true,
         50,
         150,
         {{50, 50, 0, 50, 0, 0, 50, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StreetGround g(30);
        StreetLine street;
        street.kind = 4;
        street.width = 10;
        street.live = true;
        street.startJoined = street.endJoined = true;
        street.noEnds = k.ring;
        street.points = k.ring ? std::vector<float>{0, 0, 100, 0, 100, 100, 0, 100, 0, 0}
                               : std::vector<float>{0, 0, 100, 0};
        if (k.ring) // start half way along the first side so the cut takes a corner
            street.points = {50, 0, 100, 0, 100, 100, 0, 100, 0, 0, 50, 0};
        g.designer.addLine(street);
        g.designer.cutStreet(0, k.from, k.to);
        std::vector<std::vector<float>> live;
        for (const StreetLine& s : g.plan.streets)
            if (s.live)
                live.push_back(s.points);
        if (k.ring) {
            ASSERT_EQ(live.size(), 1u);
            const StreetLine& s = g.plan.streets[0];
            EXPECT_FALSE(s.noEnds);
            EXPECT_TRUE(s.startCut && s.endCut);
            EXPECT_NEAR(polylineLength(s.points), 300, 1e-3f);
            continue;
        }
        ASSERT_EQ(live.size(), k.pieces.size());
        for (size_t i = 0; i < live.size(); ++i) {
            ASSERT_EQ(live[i].size(), k.pieces[i].size());
            for (size_t j = 0; j < live[i].size(); ++j)
                EXPECT_NEAR(live[i][j], k.pieces[i][j], 1e-4f);
        }
        if (k.pieces.size() == 2) {
            EXPECT_TRUE(g.plan.streets[0].endCut);
            EXPECT_FALSE(g.plan.streets[0].endJoined);
            EXPECT_TRUE(g.plan.streets[1].startCut);
            EXPECT_FALSE(g.plan.streets[1].startJoined);
            EXPECT_TRUE(g.plan.streets[1].endJoined);
        }
    }
}

TEST(StreetCrossings, CrossingNearAPoint)
{
    StreetGround g(30);
    StreetLine a;
    a.kind = 3;
    a.width = 10;
    a.live = true;
    a.points = {0, 100, 250, 100};
    StreetLine b = a;
    b.points = {120, 0, 120, 250};
    g.designer.addLine(a);
    g.designer.addLine(b);
    std::vector<std::pair<float, uint32_t>> list;
    g.designer.streetCrossings(0, list);
    ASSERT_FALSE(list.empty());
    EXPECT_FLOAT_EQ(list[0].first, 120);
    EXPECT_EQ(list[0].second, 1u);
    CrossingFinder finder{g.designer, {}};
    float along = 0;
    EXPECT_TRUE(finder.crossingNear(0, 1, 120, 111.9f, along));
    EXPECT_FLOAT_EQ(along, 120);
    EXPECT_FALSE(finder.crossingNear(0, 1, 120, 112, along));
}

} // namespace
} // namespace qv
