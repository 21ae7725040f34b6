#pragma once
// The distances the ground build fills its bricks with: the signed distance to the sites'
// shapes and the distance to the tracks, and a point's distance to a segment.

#include <cstdint>
#include <span>
#include <vector>

namespace qv {

// A site's shape: three points or more a polygon; one or two a point or a segment widened
// by the radius. Points are x, z pairs.
struct SiteShape {
    std::span<const float> points;
    float radius = 0;
    float minX = 0;
    float minZ = 0;
    float maxX = 0;
    float maxZ = 0;
};

// The signed distance to the nearest site, positive inside, clamped to [-128, 128]; only the
// shapes whose box holds the point count.
float siteDistance(std::span<const SiteShape> sites, float x, float z);

// A track's line (x, z pairs), or a ring round its first point.
struct TrackShape {
    bool ring = false;
    float ringRadius = 0;
    std::vector<float> points;
};

struct Track {
    const TrackShape* shape = nullptr;
    float width = 1;
    float fadeLength = 0;
    float fadeEnd = 0; // the along at which the track has faded out
    float minX = 0;
    float minZ = 0;
    float maxX = 0;
    float maxZ = 0;
    std::span<const float> along; // metres from the track's start, one a point
};

// The distance to the tracks in track widths, blended by a smooth minimum over the tracks
// whose box holds the point, in [0, 4], and the fade of the nearest one.
struct TrackDistance {
    std::span<const Track> tracks;
    float scale = 1; // a ring's radius is divided by it

    void operator()(float x, float z, float& distance, float& fade) const;
};

// The distance from a point to segments.
struct SegmentDistanceFrom {
    const float& px;
    const float& pz;

    float operator()(float x0, float z0, float x1, float z1) const;
};

// The frame of the land use's rasters over the terrain.
struct RasterFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t texelsPerCell = 1;
    float cellEdge = 1; // map units
    int32_t originColumn = 0;
    int32_t originRow = 0;
};

// Resizes the mask to the frame, zeroed, and fills the polygons (x, z pairs in map units)
// into it; nothing when the mask is null.
void fillPolygonsMask(const RasterFrame& frame, const std::vector<std::vector<float>>& polygons,
                      std::vector<uint8_t>* mask);

} // namespace qv
