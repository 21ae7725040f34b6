#pragma once
// The distances the ground build fills its bricks with: the signed distance to the sites'
// shapes and the distance to the tracks, a point's distance to a segment, and the fill of
// polygons into the land use's masks.

#include <cstdint>
#include <span>
#include <vector>

namespace qv {

// The bounding box of x z pairs; all zero for none.
struct PointBox {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;

    bool holds(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
    PointBox widened(float by) const { return {minX - by, minZ - by, maxX + by, maxZ + by}; }
    // Whether the box meets the square of side `side` from (x0, z0), edges included.
    bool meets(float x0, float z0, float side) const
    {
        return minX <= x0 + side && maxX >= x0 && minZ <= z0 + side && maxZ >= z0;
    }
};
PointBox boxOf(std::span<const float> points);

// The distance from a point to segments; a segment of no length counts as its first point.
struct SegmentDistanceFrom {
    const float& px;
    const float& pz;

    float operator()(float x0, float z0, float x1, float z1) const;
};

// The distance from (x, z) to the nearest edge of the closed outline (x z pairs; one point or
// two make a point or a segment), 1e30 for none; `inside` by the even-odd rule, the edges
// crossed by a ray toward growing x.
float edgeDistance(std::span<const float> points, float x, float z, bool& inside);

// A site's shape: three points or more a polygon; one or two a point or a segment widened
// by the radius. Points are x z pairs; only points inside the box are looked at.
struct SiteShape {
    std::span<const float> points;
    float radius = 0;
    PointBox box;
};

// The signed distance to the nearest site, positive inside, clamped to [-128, 128]; only the
// shapes whose box holds the point count, -128 when none does.
float siteDistance(std::span<const SiteShape> sites, float x, float z);

// A track's line (x z pairs), or a ring round its first point.
struct TrackShape {
    bool ring = false;
    float ringRadius = 0;
    std::span<const float> points;
};

struct Track {
    const TrackShape* shape = nullptr;
    float width = 1;      // the distance is counted in these; above 0
    float fadeLength = 0; // 0 none
    float fadeEnd = 0;    // the along at which the track has faded out
    PointBox box;
    std::span<const float> along; // the running length at each point
};

// The distance to the tracks in track widths, blended by a smooth minimum over the tracks
// whose box holds the point, in [0, 4], and the fade of the nearest one (0 when no box holds
// the point). A ring's radius is divided by `scale`.
void trackDistance(std::span<const Track> tracks, float scale, float x, float z, float& distance, float& fade);

// The frame of the land use's rasters over the terrain: a point (x, z) lies at texel
// ((x / cellEdge - originColumn) x texelsPerCell, (z / cellEdge - originRow) x texelsPerCell);
// texel (i, j) has its centre at (i + 0.5, j + 0.5). `units` is metres a map unit.
struct RasterFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t texelsPerCell = 1;
    float cellEdge = 1; // map units
    int32_t originColumn = 0;
    int32_t originRow = 0;
    float units = 1;
};

// Resizes the mask to the frame, zeroed, and fills the polygons (x z pairs in map units)
// into it; polygons of fewer than three points are passed over. Nothing when the mask is null.
void fillPolygonsMask(const RasterFrame& frame, const std::vector<std::vector<float>>& polygons,
                      std::vector<uint8_t>* mask);

} // namespace qv
