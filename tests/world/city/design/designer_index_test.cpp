#include "world/city/design/city_designer.h"
#include "world/grid/parallel_for.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <set>

namespace qv {
namespace {

// A plan of 2 x 1.5 km with random streets of every kind (some not standing) and two
// motorway lines in map units, indexed the way the design indexes them.
struct RandomCity {
    CityDesignParams params;
    CityPlan plan;
    CityDesigner designer{nullptr, nullptr, &params};
    std::mt19937 random;

    explicit RandomCity(unsigned seed) : random(seed)
    {
        plan.originX = -100;
        plan.originZ = 50;
        plan.columns = 300;
        plan.rows = 230;
        designer.plan = &plan;
        designer.units = 0.5f;
        designer.lineSamples.reset(plan.originX, plan.originZ, plan.originX + 1950, plan.originZ + 1495, 48);
        designer.lineSegments.reset(plan.originX, plan.originZ, plan.originX + 1950, plan.originZ + 1495, 96);
        std::uniform_real_distribution<float> x(-150, 1900), z(0, 1600), step(-120, 120);
        for (int s = 0; s < 120; ++s) {
            StreetLine line;
            line.kind = uint8_t(random() % 8);
            line.width = 6 + float(random() % 20);
            line.live = random() % 5 != 0;
            line.noEnds = random() % 7 == 0;
            float px = x(random), pz = z(random);
            for (int p = int(random() % 6); p >= 0; --p) {
                line.points.push_back(px);
                line.points.push_back(pz);
                px += step(random);
                pz += step(random);
            }
            designer.addLine(line);
        }
        for (int m = 0; m < 2; ++m) {
            DesignLine line;
            float px = x(random) * 2, pz = z(random) * 2;
            for (int p = 0; p < 12; ++p) {
                line.points.insert(line.points.end(), {px, pz, 0});
                px += step(random) * 3;
                pz += step(random) * 3;
            }
            plan.designLines.push_back(line);
        }
        designer.indexMotorway();
    }

    // Every street segment, as (line, segment index, ends).
    template <typename Visit>
    void forEachStreetSegment(Visit&& visit) const
    {
        for (uint32_t i = 0; i < plan.streets.size(); ++i) {
            const std::vector<float>& p = plan.streets[i].points;
            for (uint32_t k = 0; k + 1 < p.size() / 2; ++k)
                if (std::hypot(p[2 * k + 2] - p[2 * k], p[2 * k + 3] - p[2 * k + 1]) >= 1e-4f)
                    visit(i, k, p[2 * k], p[2 * k + 1], p[2 * k + 2], p[2 * k + 3]);
        }
    }
};

SearchBox around(float x, float z, float r)
{
    return {x - r, z - r, x + r, z + r};
}

// The queries at random points from worker threads against the same questions asked of every
// street and motorway segment in turn.
TEST(DesignerIndexTest, QueriesMatchEverySegmentTriedInTurn)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        const RandomCity city(seed);
        const CityDesigner& d = city.designer;
        std::mt19937 random(seed * 7);
        std::uniform_real_distribution<float> x(-150, 1900), z(0, 1600), angle(0, 6.2831853f);
        struct Probe {
            float x, z, dirX, dirZ;
        };
        std::vector<Probe> probes(400);
        for (Probe& p : probes) {
            const float a = angle(random);
            p = {x(random), z(random), std::cos(a), std::sin(a)};
        }
        for (unsigned threads : {1u, 8u, 64u}) {
            std::vector<int> failures(probes.size(), 0);
            std::array<std::atomic<int>, 4> hits{};
            parallelFor(
                probes.size(),
                [&](size_t i) {
                    const Probe& p = probes[i];
                    int& failed = failures[i];
                    // Clearance by kind, in a box wide enough for the widest street's reach.
                    bool clear = true;
                    d.clearOfLinesByKind(p.x, p.z, 3, around(p.x, p.z, 40), clear);
                    bool oracle = true;
                    city.forEachStreetSegment([&](uint32_t line, uint32_t, float x0, float z0, float x1, float z1) {
                        const StreetLine& s = city.plan.streets[line];
                        if (s.live && nearestOnSegment(p.x, p.z, x0, z0, x1, z1).distance <
                                          s.width * 0.5f + streetKindClearance(s.kind) + 3)
                            oracle = false;
                    });
                    failed += clear != oracle;
                    // A parallel street near, held to the lesser reach for other kinds.
                    const bool parallel = d.parallelStreetNear(p.x, p.z, p.dirX, p.dirZ, 80, 5);
                    bool parallelOracle = false;
                    for (const PointGrid::Entry& e : d.lineSamples.entries) {
                        const StreetLine& s = city.plan.streets[e.id];
                        const float dx = e.x - p.x, dz = e.z - p.z;
                        if (e.id != 5 && s.live && dx * dx + dz * dz <= 80.0f * 80 &&
                            std::fabs(p.dirX * e.dirX + p.dirZ * e.dirZ) >= 0.866f)
                            parallelOracle = true;
                    }
                    failed += 2 * (parallel != parallelOracle);
                    hits[0] += !clear;
                    hits[1] += parallel;
                    // The nearest motorway point within 150 m.
                    MotorwayPoint best{150};
                    d.nearestMotorwayPoint(p.x, p.z, around(p.x, p.z, 150), best);
                    MotorwayPoint brute{150};
                    for (const MotorwaySegment& s : d.motorwaySegments) {
                        const SegmentPoint q = nearestOnSegment(p.x, p.z, s.x0, s.z0, s.x1, s.z1);
                        if (q.distance < brute.distance) {
                            brute.distance = q.distance;
                            brute.line = int32_t(s.line);
                            brute.found = true;
                        }
                    }
                    failed += 4 *
                              (best.found != brute.found || best.distance != brute.distance || best.line != brute.line);
                    // Crossings of a 200 m probe with the standing streets, each once.
                    const float qx = p.x + 200 * p.dirX, qz = p.z + 200 * p.dirZ;
                    std::vector<std::pair<float, uint32_t>> crossings;
                    d.lineCrossings(p.x, p.z, qx, qz, -1, 1, 0,
                                    {std::min(p.x, qx), std::min(p.z, qz), std::max(p.x, qx), std::max(p.z, qz)},
                                    crossings);
                    std::set<std::pair<float, uint32_t>> found(crossings.begin(), crossings.end()), expected;
                    float first = 200, firstOracle = 200;
                    d.firstLineCrossing(p.x, p.z, p.dirX, p.dirZ, 200, -1,
                                        {std::min(p.x, qx), std::min(p.z, qz), std::max(p.x, qx), std::max(p.z, qz)},
                                        first);
                    city.forEachStreetSegment([&](uint32_t line, uint32_t, float x0, float z0, float x1, float z1) {
                        float t = 0, u = 0;
                        if (segmentsCross(p.x, p.z, qx, qz, x0, z0, x1, z1, t, u)) {
                            if (city.plan.streets[line].live)
                                expected.insert({t, line});
                        }
                        if (segmentsCross(p.x, p.z, p.x + 200 * p.dirX, p.z + 200 * p.dirZ, x0, z0, x1, z1, t, u))
                            firstOracle = std::min(firstOracle, 200 * t);
                    });
                    hits[2] += !found.empty();
                    failed += 8 * (found != expected) + 16 * (first != firstOracle);
                    // The first motorway segment along a 600 m ray.
                    const float rx = p.x + 600 * p.dirX, rz = p.z + 600 * p.dirZ;
                    MotorwayHit hit{600};
                    d.firstMotorwayHit(p.x, p.z, p.dirX, p.dirZ, 600,
                                       {std::min(p.x, rx), std::min(p.z, rz), std::max(p.x, rx), std::max(p.z, rz)},
                                       hit);
                    MotorwayHit hitOracle{600};
                    for (const MotorwaySegment& s : d.motorwaySegments) {
                        float t = 0, u = 0;
                        if (segmentsCross(p.x, p.z, rx, rz, s.x0, s.z0, s.x1, s.z1, t, u) &&
                            t * 600 < hitOracle.distance)
                            hitOracle = {t * 600, int32_t(s.line)};
                    }
                    failed += 32 * (hit.distance != hitOracle.distance || hit.line != hitOracle.line);
                    hits[3] += best.found;
                },
                threads);
            for (size_t i = 0; i < probes.size(); ++i)
                EXPECT_EQ(failures[i], 0) << "seed " << seed << " probe " << i << " on " << threads;
            // The random city gives every query something to find.
            for (const std::atomic<int>& count : hits)
                EXPECT_GT(count.load(), 10);
        }
    }
}

TEST(DesignerIndexTest, SamplesSegmentsAndCounts)
{
    CityDesignParams params;
    CityPlan plan;
    plan.columns = plan.rows = 10;
    CityDesigner designer(nullptr, nullptr, &params);
    designer.plan = &plan;
    designer.lineSamples.reset(0, 0, 65, 65, 48);
    designer.lineSegments.reset(0, 0, 65, 65, 96);
    designer.addLine({{5, 5}, 4, 10});
    designer.addLine({{5, 5, 5, 5}, 3, 10});
    designer.addLine({{0, 0, 13, 0, 13, 0, 13, 1}, 4, 10});
    // One point: its one sample; two equal points: one sample, no segment.
    ASSERT_EQ(designer.lineSamples.entries.size(), 2u + 3 + 1 + 1);
    EXPECT_EQ(designer.lineSamples.entries[0].dirX, 0);
    EXPECT_EQ(designer.lineSegments.itemFirst, (std::vector<uint32_t>{2, 2}));
    EXPECT_EQ(designer.lineSegments.itemSecond, (std::vector<uint32_t>{0, 2})); // the empty one is counted
    EXPECT_EQ(designer.lineSamples.entries.back().along, 14);
    EXPECT_EQ(plan.stats.streetsAdded[4], 2u);
    EXPECT_EQ(plan.stats.streetsAdded[3], 1u);
}

TEST(DesignerIndexTest, ArterialsMostlyOnQuietIslandsAreNarrowed)
{
    // A 100 m arterial along row 0 gives ten samples; quiet cells cover the first n of them.
    for (const auto& [quietSamples, narrowed] : {std::pair{5, false}, std::pair{6, true}}) {
        CityDesignParams params;
        CityPlan plan;
        plan.cell = 10;
        plan.columns = 20;
        plan.rows = 1;
        plan.quietMask.assign(20, 0);
        for (int i = 0; i < quietSamples; ++i)
            plan.quietMask[size_t(i)] = 1;
        CityDesigner designer(nullptr, nullptr, &params);
        designer.plan = &plan;
        designer.addLine({{0.5f, 5, 100.5f, 5}, 0, 24});
        EXPECT_EQ(plan.streets[0].width, narrowed ? 16 : 24);
        EXPECT_EQ(plan.stats.arterialsNarrowed, narrowed ? 1u : 0u);
        EXPECT_FLOAT_EQ(plan.stats.arterialsNarrowedKm, narrowed ? 0.1f : 0);
    }
}

TEST(DesignerIndexTest, MotorwayAlongAndEmptyQueries)
{
    CityDesignParams params;
    CityPlan plan;
    plan.designLines.resize(2);
    plan.designLines[0].points = {0, 0, 0, 30, 40, 0, 30, 40, 0};
    CityDesigner designer(nullptr, nullptr, &params);
    designer.plan = &plan;
    designer.units = 2;
    designer.indexMotorway();
    ASSERT_EQ(designer.motorwayAlong.size(), 2u);
    EXPECT_EQ(designer.motorwayAlong[0], (std::vector<float>{0, 100, 100}));
    EXPECT_TRUE(designer.motorwayAlong[1].empty());
    ASSERT_EQ(designer.motorwaySegments.size(), 2u); // the zero-length one too
    MotorwayPoint best{50};
    designer.nearestMotorwayPoint(30, 40, around(30, 40, 50), best);
    EXPECT_TRUE(best.found);
    EXPECT_FLOAT_EQ(best.along, 50);
    EXPECT_FLOAT_EQ(best.dirX, 0.6f);
    // No streets indexed: flags and limits stay as the caller set them.
    designer.lineSegments.reset(0, 0, 10, 10, 96);
    bool clear = true;
    designer.clearOfLines(1, 1, -1, 5, around(1, 1, 10), clear);
    float first = 7;
    designer.firstLineCrossing(0, 0, 1, 0, 10, -1, around(0, 0, 10), first);
    EXPECT_TRUE(clear);
    EXPECT_EQ(first, 7);
}

} // namespace
} // namespace qv
