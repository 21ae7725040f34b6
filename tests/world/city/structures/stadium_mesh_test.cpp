#include "world/city/structures/stadium_mesh.h"

#include "world/city/plan/city_plan.h"
#include "world/city/plan/stadium_shape.h"
#include "world/city/structures/struct_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qv {
namespace {

// The first seed (of i / 1000) whose shape the test asks for.
float seedWhere(const std::function<bool(const StadiumShape&)>& wanted)
{
    for (int i = 0; i < 100000; ++i)
        if (wanted(stadiumShape(float(i) / 1000)))
            return float(i) / 1000;
    ADD_FAILURE() << "no such seed";
    return 0;
}

// Triangles of a material, with their first vertex.
struct MaterialCount {
    uint32_t triangles = 0;
    const float* first = nullptr;
};
MaterialCount ofMaterial(const StructMesh& mesh, uint32_t material)
{
    MaterialCount count;
    for (size_t v = 0; v < mesh.vertices.size(); v += kStructTriangleFloats)
        if (mesh.vertices[v + 3] == float(material)) {
            if (count.triangles++ == 0)
                count.first = &mesh.vertices[v];
        }
    return count;
}

StadiumSite siteOf(float seed)
{
    StadiumSite site;
    site.seed = seed;
    return site;
}

TEST(StadiumMesh, EmptyListAndCounters)
{
    StructMesh mesh;
    CityStadiumStats stats;
    stats.bays = 5;
    cityStadiumMesh({}, 1, mesh, stats);
    EXPECT_TRUE(mesh.vertices.empty());
    EXPECT_EQ(stats, (CityStadiumStats{0, 0, 0, 0, 5, 0}));

    const float track = seedWhere([](const StadiumShape& s) { return s.hasTrack && s.roofKind == 0; });
    const float plain = seedWhere([](const StadiumShape& s) { return !s.hasTrack && s.roofKind == 2; });
    cityStadiumMesh({siteOf(track), siteOf(plain)}, 1, mesh, stats);
    EXPECT_EQ(stats.stadiums, 2u);
    EXPECT_EQ(stats.withTrack, 1u);
    EXPECT_EQ(stats.roofed, 1u);
    EXPECT_EQ(stats.triangles, mesh.triangleCount());
}

TEST(StadiumMesh, PitchTrackAndWorldFrame)
{
    for (bool withTrack : {false, true}) {
        const float seed = seedWhere([&](const StadiumShape& s) { return s.hasTrack == withTrack; });
        const StadiumShape shape = stadiumShape(seed);
        StadiumSite site = siteOf(seed);
        site.x = 100;
        site.z = 40;
        site.facingCos = 0; // the length along +z
        site.facingSin = 1;
        site.height = -7;
        StructMesh mesh;
        CityStadiumStats stats;
        cityStadiumMesh({site}, 2, mesh, stats);
        const MaterialCount pitch = ofMaterial(mesh, kStructPitch);
        ASSERT_EQ(pitch.triangles, 160u);
        // The first triangle: the centre, then step 0 of the pitch's edge on the +x end.
        EXPECT_FLOAT_EQ(pitch.first[0], 50);
        EXPECT_FLOAT_EQ(pitch.first[1], -7 - 0.125f);
        EXPECT_FLOAT_EQ(pitch.first[2], 20);
        EXPECT_EQ(pitch.first[5], -1) << "the pitch faces up";
        const float edge = withTrack ? -13.0f : 0.0f;
        const float* corner = pitch.first + kStructVertexFloats;
        EXPECT_NEAR(corner[7], shape.halfLength + edge, 1e-3f) << "uv is the local point";
        EXPECT_NEAR(corner[2], (40 + shape.halfLength + edge) / 2, 1e-3f);
        EXPECT_EQ(ofMaterial(mesh, kStructTrack).triangles, withTrack ? 320u : 0u);
    }
}

TEST(StadiumMesh, RoofsByKind)
{
    // Roofed quads of a roof over the long sides, and the boundaries where it ends.
    uint32_t longSides = 0, ends = 0;
    const auto roofed = [](uint32_t i) { return std::fabs(std::sin((float(i) + 0.5f) * 6.2831855f / 160)) > 0.55f; };
    for (uint32_t i = 0; i < 160; ++i) {
        longSides += roofed(i) ? 1 : 0;
        ends += roofed(i) != roofed((i + 1) % 160) ? 1 : 0;
    }
    EXPECT_EQ(ends, 4u);
    struct Case {
        int32_t roofKind;
        uint32_t roofTriangles;
        uint32_t lampTriangles;
    } cases[] = {{0, 2 * 2 * 160, 0}, {1, 2 * 2 * longSides, 0}, {2, 0, 8}};
    for (const Case& c : cases) {
        const float seed = seedWhere([&](const StadiumShape& s) { return s.roofKind == c.roofKind; });
        StructMesh mesh;
        CityStadiumStats stats;
        cityStadiumMesh({siteOf(seed)}, 1, mesh, stats);
        EXPECT_EQ(ofMaterial(mesh, kStructRoof).triangles, c.roofTriangles) << c.roofKind;
        EXPECT_EQ(ofMaterial(mesh, kStructLamps).triangles, c.lampTriangles) << c.roofKind;
    }
}

TEST(StadiumMesh, CarParkRows)
{
    const float seed = seedWhere([](const StadiumShape& s) { return s.carShare > 0.08f; });
    const StadiumShape shape = stadiumShape(seed);
    StadiumSite site = siteOf(seed);
    const float near = -(shape.halfWidth + shape.carParkOffset) - 8.25f;
    // A row of 2 m (one bay), one of 1 m (none, its surface still laid), a long row at the
    // car park's inner edge and one far out past the site.
    site.parkingRows = {{0, 2, 0}, {5, 6, 0}, {-60, 60, near}, {4000, 4100, 0}};
    StructMesh mesh;
    CityStadiumStats stats;
    cityStadiumMesh({site}, 1, mesh, stats);
    EXPECT_EQ(ofMaterial(mesh, kStructParking).triangles, 8u);
    EXPECT_EQ(stats.bays, 2u * (1 + 0 + 48 + 40));
    EXPECT_GT(stats.baysWithCar, 0u);
    EXPECT_LE(stats.baysWithCar, 2u * (1 + 48));

    // Only the far row: no car stands out there.
    site.parkingRows = {{4000, 4100, 0}};
    CityStadiumStats far;
    StructMesh farMesh;
    cityStadiumMesh({site}, 1, farMesh, far);
    EXPECT_EQ(far.bays, 80u);
    EXPECT_EQ(far.baysWithCar, 0u);
}

} // namespace
} // namespace qv
