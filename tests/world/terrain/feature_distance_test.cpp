#include "world/terrain/feature_distance.h"
#include "world/terrain/tile_seams.h"
#include "world/trees/tree_buckets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qv {
namespace {

SiteShape siteOf(const std::vector<float>& points, float radius)
{
    SiteShape site;
    site.points = points;
    site.radius = radius;
    site.box = {-1000, -1000, 1000, 1000};
    return site;
}

TEST(SiteDistanceTest, SignedDistancesToSites)
{
    const std::vector<float> square = {-250, -250, 250, -250, 250, 250, -250, 250};
    const std::vector<float> point = {100, 100};
    const std::vector<SiteShape> sites = {siteOf(square, 0), siteOf(point, 20)};
    struct Case {
        float x, z, distance;
    };
    const std::vector<Case> cases = {
        {0, 0, 128},       // the centre of a 500 m square: clamped
        {240, 0, 10},      // 10 m inside its edge
        {260, 0, -10},     // outside: the point site is farther
        {100, 105, 128},   // inside the square still wins
        {2000, 2000, -128} // outside every box
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(siteDistance(sites, c.x, c.z), c.distance) << c.x << " " << c.z;
    const std::vector<SiteShape> lone = {siteOf(point, 20)};
    EXPECT_FLOAT_EQ(siteDistance(lone, 105, 100), 15);
    EXPECT_FLOAT_EQ(siteDistance(lone, 130, 100), -10);
}

TEST(TrackDistanceTest, SmoothMinimumAndFade)
{
    const std::vector<float> linePoints = {0, 0, 100, 0};
    TrackShape line;
    line.points = linePoints;
    const std::vector<float> along = {0, 100};
    const auto track = [&](float width, float fadeLength, float fadeEnd) {
        Track t;
        t.shape = &line;
        t.width = width;
        t.fadeLength = fadeLength;
        t.fadeEnd = fadeEnd;
        t.box = {-50, -50, 150, 150};
        t.along = along;
        return t;
    };
    // At 10 m from the line: 1 width of a 10 m track and 1.5 of one 6.667 m wide.
    const std::vector<Track> two = {track(10, 0, 0), track(10.0f / 1.5f, 0, 0)};
    float distance = 0, fade = 0;
    trackDistance(two, 1, 50, 10, distance, fade);
    EXPECT_NEAR(distance, 0.71875f, 1e-5);
    EXPECT_EQ(fade, 1);

    // Fading out over the last 40 m: halfway at 80 m along.
    const std::vector<Track> fading = {track(10, 40, 100)};
    trackDistance(fading, 1, 80, 1, distance, fade);
    EXPECT_NEAR(fade, 0.5f, 1e-5);
    trackDistance(fading, 1, 500, 1, distance, fade);
    EXPECT_EQ(distance, 4);
    EXPECT_EQ(fade, 0);

    TrackShape ring;
    ring.ring = true;
    ring.ringRadius = 60;
    const std::vector<float> centre = {0, 0};
    ring.points = centre;
    Track round = track(5, 0, 0);
    round.shape = &ring;
    const std::vector<Track> rings = {round};
    trackDistance(rings, 2, 40, 0, distance, fade); // 10 from a ring of 30
    EXPECT_FLOAT_EQ(distance, 2);

    // A ring without its centre, and a line of one point, are passed over.
    const TrackShape emptyRing{true, 60, {}};
    const TrackShape lonePoint{false, 0, centre};
    Track noCentre = round, onePoint = round;
    noCentre.shape = &emptyRing;
    onePoint.shape = &lonePoint;
    const std::vector<Track> shapeless = {noCentre, onePoint};
    trackDistance(shapeless, 2, 0, 0, distance, fade);
    EXPECT_EQ(distance, 4);
    EXPECT_EQ(fade, 0);
}

TEST(SegmentDistanceTest, DistancesToSegments)
{
    const float px = 3, pz = 4;
    const SegmentDistanceFrom from{px, pz};
    EXPECT_FLOAT_EQ(from(0, 0, 0, 0), 5);
    EXPECT_FLOAT_EQ(from(-10, 0, 10, 0), 4);
    EXPECT_FLOAT_EQ(from(6, 8, 20, 8), 5);
}

TEST(PolygonsMaskTest, PolygonsFillTheFrame)
{
    RasterFrame frame;
    frame.width = 8;
    frame.height = 4;
    frame.texelsPerCell = 2;
    frame.cellEdge = 100;
    frame.originColumn = 1;
    std::vector<uint8_t> mask = {9};
    // Map x 150..300, z 0..100: texels 1..3 across, 0..1 down.
    fillPolygonsMask(frame, {{150, 0, 300, 0, 300, 100, 150, 100}}, &mask);
    const std::vector<uint8_t> want = {0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(mask, want);
    fillPolygonsMask(frame, {}, nullptr);
}

struct SeamVertex {
    int64_t x = 0;
    int64_t z = 0;
    float height = 0;
    uint32_t cell = 0;
};

TEST(TileSeamTest, BoundaryVerticesAndEdges)
{
    TileFrame frame;
    frame.cellEdge = 100;
    frame.halfEdge = 50;
    frame.cellsPerRow = 2;
    // Cell 1 spans x 100..200, z 0..100.
    const std::vector<SeamVertex> vertices = {
        {200, 0, 1, 1},   // a corner: under both of its lines
        {150, 50, 2, 1},  // the centre: on no line
        {200, 40, 3, 1},  // on the right edge
        {120, 100, 4, 1}, // on the lower edge
    };
    std::vector<SeamEntry> entries;
    TileSeamVertices<SeamVertex>{vertices, frame, 50}(entries);
    const std::vector<SeamEntry> want = {
        {seamKey(200, false), 0, 1, 1, 0},
        {seamKey(200, false), 40, 3, 1, 2},
        {seamKey(0, true), 200, 1, 1, 0},
        {seamKey(100, true), 120, 4, 1, 3},
    };
    EXPECT_EQ(entries, want);

    uint64_t key = 0;
    int64_t from = 0, to = 0;
    const TileSeamEdge<SeamVertex> edge{vertices, frame, 50};
    ASSERT_TRUE(edge(0, 2, key, from, to));
    EXPECT_EQ(key, seamKey(200, false));
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 40);
    EXPECT_FALSE(edge(1, 2, key, from, to)); // from the centre
    EXPECT_FALSE(edge(2, 3, key, from, to)); // across the tile
    EXPECT_FALSE(edge(0, 9, key, from, to));
}

TEST(TreeBucketTest, BucketsFollowOneAnother)
{
    EXPECT_EQ(treeBucketBase(0), 0u);
    EXPECT_EQ(treeBucketBase(1), 262144u);
    EXPECT_EQ(treeBucketBase(3), 786432u);
    EXPECT_EQ(treeBucketBase(4), 1179648u);
}

} // namespace
} // namespace qv
