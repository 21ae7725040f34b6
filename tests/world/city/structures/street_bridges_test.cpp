#include "world/city/plan/city_plan.h"
#include "world/city/structures/street_bridges.h"
#include "world/city/structures/struct_mesh.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A motorway along x at grade, and a street 10 m wide along z across it at x = 100, 7 m up,
// a point every 10 m from z = -60 to 60.
struct Crossing {
    DesignLine line;
    StreetBridge street;

    Crossing()
    {
        line.points = {0, 0, 0, 200, 0, 0};
        for (int k = -6; k <= 6; ++k)
            street.points.insert(street.points.end(), {100, 10.0f * float(k), -7});
        street.width = 10;
        street.line = 0;
        street.along = 100;
        street.dirZ = 1;
        street.shaderClass = 3;
    }
};

struct BridgeBuilt {
    StructMesh mesh;
    CityMotorwayStats stats;
};

BridgeBuilt buildBridge(const Crossing& c, const std::vector<CitySlipRoad>& slips = {})
{
    BridgeBuilt b;
    const StructGroundY flat = [](float, float) { return 0.0f; };
    buildStreetBridges({c.street}, {c.line}, 1, RoadSection{}, flat, slips, b.mesh, b.stats);
    return b;
}

TEST(StreetBridgesTest, DecksAbutmentsAndPiers)
{
    // The clear half width is 17.15 + 0.5 + 2.5 = 20.15 m: the points from -20 to 20 m are over
    // the motorway. Five runs ([-60, -30], [-30, -20], [-20, 20], [20, 30], [30, 60]) of a
    // deck, kerbs, sidewalks and parapets (11 quads), the middle one with its underside; two
    // abutments of four walls.
    Crossing c;
    const BridgeBuilt b = buildBridge(c);
    EXPECT_EQ(b.stats.streetBridges, 1u);
    EXPECT_EQ(b.mesh.triangleCount(), 2u * (5 * 11 + 1) + 2 * 8);
    EXPECT_EQ(b.stats.streetBridgePiers, 0u);
    EXPECT_EQ(b.stats.triangles, b.mesh.triangleCount());
    // The deck carries the street's style value and half width.
    EXPECT_EQ(b.mesh.vertices[9], 3);
    EXPECT_EQ(b.mesh.vertices[10], 5);

    // With collector lanes, piers at the separators: a crosshead of five quads and three
    // columns (2 x 7.4 m / 7 rounds up to 3) of four.
    c.line.section.collector_lanes = 1;
    const BridgeBuilt piers = buildBridge(c);
    EXPECT_EQ(piers.stats.streetBridgePiers, 2u);
    EXPECT_EQ(piers.mesh.triangleCount(), 2u * (5 * 11 + 1) + 2 * 8 + 2 * 2 * (5 + 12));

    // A side street rises to the bridge: counted as such, with no supports.
    Crossing side;
    side.street.sideStreet = true;
    const BridgeBuilt rising = buildBridge(side);
    EXPECT_EQ(rising.stats.risingSideStreets, 1u);
    EXPECT_EQ(rising.stats.streetBridges, 0u);

    // A street within 0.25 m of the ground the whole way builds nothing, but is counted.
    Crossing flat;
    for (size_t k = 2; k < flat.street.points.size(); k += 3)
        flat.street.points[k] = -0.2f;
    const BridgeBuilt ground = buildBridge(flat);
    EXPECT_EQ(ground.mesh.triangleCount(), 0u);
    EXPECT_EQ(ground.stats.streetBridges, 1u);
    // Flat over a cut, the runs over the motorway are built, without abutments.
    flat.street.overCut = true;
    EXPECT_EQ(buildBridge(flat).mesh.triangleCount(), 2u * 12);

    // A slip road ending at (108, 0), 1 m a side: the points within 7.4 + 12 m of its circle
    // (z = -10, 0 and 10) each end a run, so there are eight runs, four of them over the
    // motorway; the two that reach z = 0 pass it within 3.5 m on side -1 (x = 107), where the
    // sidewalk ends in a face instead of a parapet.
    CitySlipRoad slip;
    slip.points = {108, 0, -7};
    slip.width = 2;
    const BridgeBuilt beside = buildBridge(Crossing{}, {slip});
    EXPECT_EQ(beside.mesh.triangleCount(), 2u * (8 * 11 + 4 - 2 * 2) + 2 * 8);
}

} // namespace
} // namespace qv
