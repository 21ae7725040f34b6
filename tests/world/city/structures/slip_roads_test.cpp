#include "world/city/plan/city_plan.h"
#include "world/city/plan/road_section.h"
#include "world/city/structures/slip_roads.h"
#include "world/city/structures/struct_mesh.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A slip road along x at y over flat ground at 0, a point every `step` metres.
CitySlipRoad slipAlong(float length, float step, float y)
{
    CitySlipRoad road;
    for (float x = 0; x <= length + 1e-3f; x += step)
        road.points.insert(road.points.end(), {x, 0, y});
    road.width = 7.6f;
    return road;
}

struct SlipBuilt {
    StructMesh mesh;
    CityMotorwayStats stats;
};

SlipBuilt buildSlips(const std::vector<CitySlipRoad>& roads)
{
    SlipBuilt b;
    const StructGroundY flat = [](float, float) { return 0.0f; };
    buildSlipRoads(roads, 1, RoadSection{}, flat, b.mesh, b.stats);
    return b;
}

TEST(SlipRoadsTest, DecksBarriersUndersidesAndPiers)
{
    // On the ground: one run of a deck and two barriers of three quads; no underside, and the
    // one pier candidate (at 20 m) stands too low.
    const SlipBuilt low = buildSlips({slipAlong(50, 25, 0)});
    EXPECT_EQ(low.stats.slipRoads, 1u);
    EXPECT_EQ(low.mesh.triangleCount(), 14u);
    EXPECT_EQ(low.stats.piers, 0u);
    EXPECT_EQ(low.stats.triangles, 14u);

    // 10 m up over 100 m: runs of 60 and 40 m, each with its underside; piers at 20, 50 and
    // 80 m, four walls each.
    const SlipBuilt high = buildSlips({slipAlong(100, 10, -10)});
    EXPECT_EQ(high.stats.piers, 3u);
    EXPECT_EQ(high.mesh.triangleCount(), 2u * 16 + 3 * 8);

    // 31 m: a pier at 20 m only; 30 m: none.
    EXPECT_EQ(buildSlips({slipAlong(31, 31, -10)}).stats.piers, 1u);
    EXPECT_EQ(buildSlips({slipAlong(30, 30, -10)}).stats.piers, 0u);

    // Merging along its whole length on its +1 side: that side has only its outer face.
    CitySlipRoad merging = slipAlong(50, 25, 0);
    merging.pathSideA = 1;
    merging.sA1 = 100;
    EXPECT_EQ(buildSlips({merging}).mesh.triangleCount(), 10u);

    // A slip road of one point is neither built nor counted.
    CitySlipRoad lone;
    lone.points = {0, 0, 0};
    const SlipBuilt none = buildSlips({lone});
    EXPECT_EQ(none.stats.slipRoads, 0u);
    EXPECT_EQ(none.mesh.triangleCount(), 0u);
}

TEST(SlipRoadsTest, TheEndsMergeZoneOpensOnlyNearTheEnd)
{
    // Line B on side -1 over its last 20 m (past 30 m): the runs split where a point's state
    // changes, at 30 and 40 m, and a run with an end in the zone has only a fascia on side -1.
    CitySlipRoad road = slipAlong(50, 10, 0);
    road.lineB = 1;
    road.pathSideB = -1;
    road.sB0 = 0;
    road.sB1 = 20;
    const SlipBuilt b = buildSlips({road});
    EXPECT_EQ(b.mesh.triangleCount(), 14u + 10 + 10);
}

} // namespace
} // namespace qv
