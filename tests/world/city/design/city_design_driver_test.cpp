#include "world/city/design/city_design_driver.h"

#include "base/fnv64.h"
#include "designer_fixture.h"
#include "world/terrain/ground_folder.h"
#include "world/terrain/terrain_data.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

// The generated ground folder's coast (a meadow island with a town block and bare patches in
// the sea) as the city: the meadow, the block and the bare ground are the city's kinds.
struct IslandCity : test::DesignerFixture {
    CityPlan plan;
    bool read = false;

    explicit IslandCity(unsigned threads = 1)
    {
        std::string reason;
        read = !test::generatedGroundFolder().empty() &&
               readTerrainTxt(terrain, test::generatedGroundFolder(), &reason);
        city.units = 0.25f;
        city.cell = 1024;
        city.kinds.resize(3);
        city.kinds[0].kindNumber = 1;
        city.kinds[1].kindNumber = 3;
        city.kinds[2].kindNumber = 4;
        city.kindMap = {-1, 0, -1, 1, 2};
        city.styles.resize(3);
        city.styles[0].arch = 0;
        city.styles[1].arch = 1;
        city.styles[2].arch = 3;
        city.styles[0].storeyHeight = 3;
        city.styles[1].storeyHeight = 3.2f;
        city.styles[2].storeyHeight = 4.5f;
        params.cellsPerTerrainCell = 32;
        designer.threads = threads;
    }

    void design() { buildCityMeshes(designer, plan); }
};

// The plan with its step timings cleared, which differ from run to run.
CityPlan withoutTimes(CityPlan plan)
{
    CityDesignStats& s = plan.stats;
    for (double* t : {&s.designSeconds, &s.buildingsSeconds, &s.finishSeconds, &s.layoutSeconds, &s.zoningSeconds,
                      &s.sitesSeconds, &s.arterialSeconds, &s.collectorSeconds, &s.localSeconds, &s.tidySeconds,
                      &s.crossWaterSeconds, &s.bridgesAndIslandsSeconds, &s.routeSeconds, &s.expresswaySeconds})
        *t = 0;
    return plan;
}

// A digest of what the design made: the cells, the streets, the street ends, the park paths,
// the buildings, the trees, the ground slices and the statistics without the timings.
uint64_t planDigest(const CityPlan& timed)
{
    const CityPlan plan = withoutTimes(timed);
    Fnv64 h;
    h.bytes(plan.cellClass.data(), plan.cellClass.size());
    for (const StreetLine& s : plan.streets) {
        for (float v : s.points)
            h.f32(v);
        h.byte(s.kind);
        h.f32(s.width);
        for (bool flag : {s.noEnds, s.startJoined, s.endJoined, s.startCut, s.endCut, s.live})
            h.byte(flag ? 1 : 0);
    }
    for (const StreetEnd& e : plan.openFeet) {
        h.f32(e.x);
        h.f32(e.z);
        h.byte(e.kind);
    }
    for (float v : plan.looseEnds)
        h.f32(v);
    for (const std::vector<float>& path : plan.pavedLines)
        for (float v : path)
            h.f32(v);
    for (const PlanBuilding& b : plan.buildings)
        for (float v : {b.x, b.z, b.halfLength, b.halfWidth, b.height, b.rank})
            h.f32(v);
    for (float v : plan.roadsidePoints)
        h.f32(v);
    h.bytes(plan.groundSlices.data(), plan.groundSlices.size());
    h.bytes(plan.stats.bytes().data(), plan.stats.bytes().size());
    return h.value;
}

TEST(CityDesignDriver, AnIslandCityDesignedEndToEnd)
{
    IslandCity one(1);
    ASSERT_TRUE(one.read);
    one.design();
    const CityPlan& plan = one.plan;
    EXPECT_TRUE(one.designer.error.empty());
    ASSERT_GT(plan.columns, 0u);

    // The city's kinds name house, residential and commercial styles only.
    const CityDesignStats& s = plan.stats;
    EXPECT_EQ(s.missingStyleClasses, 20u);
    EXPECT_FLOAT_EQ(one.designer.units, 0.25f);

    // Streets of every pass stand on the island and the network's figures add up.
    // Arterials, the quay round the island, collectors and local streets stand, every end
    // tidied onto a street.
    EXPECT_EQ(s.liveStreets, (std::array<uint32_t, 8>{3, 1, 0, 5, 5, 0, 0, 0}));
    EXPECT_EQ(s.streetsAdded, s.liveStreets);
    EXPECT_EQ(s.junctions, 57u);
    EXPECT_EQ(s.looseEnds, 0u);
    EXPECT_EQ(s.streetEnds, 26u);
    EXPECT_EQ(s.townBlocks, 34u);

    // The island has no tower, so no block is denser than another and every plot is of the
    // densest class: offices and flats of 9 storeys and more, some on podiums, with street
    // trees and no plot trees; the buildings and trees lie in the plots of 20 terrain cells.
    EXPECT_EQ(s.buildings, 513u);
    EXPECT_EQ(plan.buildingCounts.perClass[0], 513u);
    EXPECT_EQ(plan.buildingCounts.podiums, 120u);
    EXPECT_EQ(plan.buildingCounts.plotsTried, 9181u);
    EXPECT_EQ(plan.buildings.size(), 633u);
    EXPECT_FLOAT_EQ(s.heightP50, 38.4f);
    EXPECT_FLOAT_EQ(s.heightP90, 69.0f);
    EXPECT_FLOAT_EQ(s.heightMax, 92.8f);
    EXPECT_EQ(plan.streetTrees, 2320u);
    EXPECT_EQ(plan.plotTrees, 0u);
    EXPECT_EQ(plan.cityCells.size(), 20u);
    EXPECT_EQ(plan.roadsidePoints.size(), 3u * 2320u);

    // Every city cell has its two ground rasters: carriageways, pavements, the lots' light
    // paving, town ground and building bases, and the sky dimmed round the buildings.
    const size_t area = size_t(plan.groundRes) * plan.groundRes;
    ASSERT_EQ(plan.groundSlices.size(), 2 * area * plan.cityCells.size());
    std::map<int, uint32_t> classes;
    uint32_t dimmed = 0;
    for (size_t c = 0; c < plan.cityCells.size(); ++c)
        for (size_t i = 0; i < area; ++i) {
            ++classes[plan.groundSlices[2 * area * c + i]];
            dimmed += plan.groundSlices[2 * area * c + area + i] < 255 ? 1 : 0;
        }
    EXPECT_EQ(classes, (std::map<int, uint32_t>{{16, 61387}, {17, 28645}, {18, 86585}, {21, 26293}, {24, 124770}}));
    EXPECT_EQ(dimmed, 250399u);
    uint32_t live = 0, open = 0;
    for (const StreetLine& street : plan.streets) {
        live += street.live ? 1 : 0;
        open += street.live && !street.noEnds ? 1 : 0;
    }
    uint32_t counted = 0;
    for (uint32_t n : s.liveStreets)
        counted += n;
    EXPECT_EQ(counted, live);
    EXPECT_EQ(s.streetEnds, 2 * open);
    EXPECT_LE(s.looseEnds, s.streetEnds);
    EXPECT_EQ(plan.looseEnds.size(), 3 * size_t(s.looseEnds));
    EXPECT_GT(s.medianBlockHa, 0.0f);
    EXPECT_GE(s.blockHaP90, s.medianBlockHa);
    EXPECT_GE(s.largeBlockShare, 0.0f);
    EXPECT_LE(s.largeBlockShare, 1.0f);

    // Every phase was timed, and the whole design took at least their sum.
    const double phases = s.layoutSeconds + s.zoningSeconds + s.sitesSeconds + s.arterialSeconds + s.collectorSeconds +
                          s.localSeconds + s.tidySeconds + s.crossWaterSeconds + s.buildingsSeconds + s.finishSeconds;
    EXPECT_GT(s.designSeconds, 0.0);
    EXPECT_GE(s.designSeconds, phases);

    // At 24 threads and on a second run the plan is the same, counters, statistics and all.
    IslandCity many(24);
    many.design();
    IslandCity again(1);
    again.design();
    EXPECT_EQ(withoutTimes(many.plan), withoutTimes(plan));
    EXPECT_EQ(withoutTimes(again.plan), withoutTimes(plan));
    EXPECT_EQ(planDigest(many.plan), planDigest(plan));
    EXPECT_EQ(planDigest(again.plan), planDigest(plan));
}

// The timings a stop at each check leaves stored: each row names the first timing left 0.
TEST(CityDesignDriver, StopsAtEachCheckWithTheTimesBefore)
{
    struct Case {
        DesignStep step;
        int timed; // how many of the timings in the order below are stored
        bool corridorsOpen;
    };
    const Case cases[] = {
        {DesignStep::layout, 0, false},       {DesignStep::zoning, 2, false},  {DesignStep::sites, 3, false},
        {DesignStep::majorStreets, 5, false}, {DesignStep::network, 8, false}, {DesignStep::buildings, 8, false},
        {DesignStep::greenery, 9, false},
    };
    for (bool byCancel : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.step));
            IslandCity city;
            ASSERT_TRUE(city.read);
            std::atomic<bool> cancel{false};
            city.designer.cancel = &cancel;
            bool openAtStop = true;
            std::vector<DesignStep> seen;
            city.designer.afterStep = [&](DesignStep step) {
                seen.push_back(step);
                if (step != c.step)
                    return;
                openAtStop = city.designer.corridorsOpen;
                if (byCancel)
                    cancel = true;
                else
                    city.designer.error = "the step failed";
            };
            city.design();
            EXPECT_EQ(seen.back(), c.step);
            EXPECT_EQ(openAtStop, c.corridorsOpen);
            const CityDesignStats& s = city.plan.stats;
            const double times[] = {s.layoutSeconds,    s.zoningSeconds, s.sitesSeconds, s.arterialSeconds,
                                    s.collectorSeconds, s.localSeconds,  s.tidySeconds,  s.crossWaterSeconds,
                                    s.buildingsSeconds, s.finishSeconds};
            for (int k = 0; k < 10; ++k)
                EXPECT_EQ(times[k] > 0, k < c.timed) << "timing " << k;
            EXPECT_EQ(s.designSeconds, 0.0);
            // Stopped before the local pass, the plan has no local street; the statistics
            // are taken only after the country roads.
            if (c.step == DesignStep::majorStreets) {
                EXPECT_EQ(s.streetsAdded[4], 0u);
            }
            EXPECT_EQ(s.streetEnds > 0, c.timed >= 8);
        }
    }
}

TEST(CityDesignDriver, UnitsAndMissingStylesAtTheStart)
{
    // Without the terrain's scale the city's serves; a city without styles misses all five.
    IslandCity city;
    ASSERT_TRUE(city.read);
    city.terrain.units = 0;
    city.city.units = 0.5f;
    city.city.styles.clear();
    city.designer.afterStep = [&](DesignStep) { city.designer.error = "stop"; };
    city.design();
    EXPECT_FLOAT_EQ(city.designer.units, 0.5f);
    EXPECT_EQ(city.plan.stats.missingStyleClasses, 31u);
    EXPECT_EQ(city.plan.stats.layoutSeconds, 0.0);
}

} // namespace
} // namespace qv
