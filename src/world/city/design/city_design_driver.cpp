#include "world/city/design/city_design_driver.h"

#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/terrain/terrain_set.h"

#include <chrono>

namespace qv {

namespace {

// The buckets of the street indexes, metres.
constexpr float kPointBucket = 48;
constexpr float kSegmentBucket = 96;
// Building kinds the city's styles are checked for: house to industrial.
constexpr uint8_t kCheckedArchetypes = 5;

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count()) / 1e9;
}

} // namespace

void buildCityMeshes(CityDesigner& d, CityPlan& plan)
{
    const Clock::time_point start = Clock::now();
    d.plan = &plan;
    plan = CityPlan();
    CityDesignStats& stats = plan.stats;
    d.units = d.terrain != nullptr && d.terrain->units > 0 ? d.terrain->units : d.city->units;
    for (uint8_t k = 0; k < kCheckedArchetypes; ++k) {
        bool named = false;
        for (const CityStyle& style : d.city->styles)
            named = named || style.arch == k;
        if (!named)
            stats.missingStyleClasses |= 1u << k;
    }

    // A step reports a failure in the error text; the cancel flag is read at the same places
    // and after every timed group.
    const auto cancelled = [&] { return d.cancel != nullptr && d.cancel->load(); };
    const auto stopped = [&](DesignStep step) {
        if (d.afterStep)
            d.afterStep(step);
        return !d.error.empty() || cancelled();
    };
    Clock::time_point mark = start;
    const auto lap = [&](double& seconds) {
        const Clock::time_point now = Clock::now();
        seconds = secondsBetween(mark, now);
        mark = now;
    };

    d.classifyCells();
    if (stopped(DesignStep::layout))
        return;
    d.replaceSetPieces();
    lap(stats.layoutSeconds);

    d.orientStreetGrid();
    d.buildDowntownField();
    lap(stats.zoningSeconds);
    if (stopped(DesignStep::zoning))
        return;

    d.plazasRoundTowers();
    d.placeStadiums();
    const float x1 = plan.originX + float(plan.columns) * plan.cell;
    const float z1 = plan.originZ + float(plan.rows) * plan.cell;
    d.lineSamples.reset(plan.originX, plan.originZ, x1, z1, kPointBucket);
    d.lineSegments.reset(plan.originX, plan.originZ, x1, z1, kSegmentBucket);
    d.layOffsetStreets();
    lap(stats.sitesSeconds);
    if (stopped(DesignStep::sites))
        return;

    const std::array<StreetPass, 3> passes = streetPasses(*d.params);
    d.corridorsOpen = true;
    d.layStreetPass(passes[0]);
    lap(stats.arterialSeconds);
    if (cancelled())
        return;
    d.placeInterchanges(0);
    d.layStreetPass(passes[1]);
    lap(stats.collectorSeconds);
    if (cancelled())
        return;
    d.placeInterchanges(1);
    d.layIslandSlipRoads();
    d.clearTunnelPortals();
    d.layStadiumSites();
    d.corridorsOpen = false;
    if (stopped(DesignStep::majorStreets))
        return;

    d.layStreetPass(passes[2]);
    lap(stats.localSeconds);
    if (cancelled())
        return;
    d.tidyStreetEnds();
    d.linkRampFeet();
    lap(stats.tidySeconds);
    if (cancelled())
        return;
    d.layCountryRoads();
    lap(stats.crossWaterSeconds);
    if (cancelled())
        return;

    d.bridgeStreetsOverMotorway();
    d.networkStatistics();
    mark = Clock::now();
    if (stopped(DesignStep::network))
        return;
    d.placeBuildings();
    if (stopped(DesignStep::buildings))
        return;
    d.plantTrees();
    d.layParkPaths();
    lap(stats.buildingsSeconds);
    if (stopped(DesignStep::greenery))
        return;

    d.bakeGroundSlices();
    lap(stats.finishSeconds);
    stats.designSeconds = secondsBetween(start, Clock::now());
}

} // namespace qv
