#pragma once
// Distances from a point to the land use's sites and tracks, which the ground's bricks store.

#include <cstdint>
#include <span>
#include <vector>

namespace qv {

// The distance from (x, z) to the segment from (x0, z0) to (x1, z1), the projection clamped
// to its ends (a segment shorter than 0.001 counts as its first point); `t` gets the
// projection's share of the segment.
float segmentDistance(float x, float z, float x0, float z0, float x1, float z1, float* t = nullptr);

// The distance from (x, z) to the nearest edge of the closed outline (x z pairs; one point or
// two make a point or a segment), 1e30 for none; `inside` by the even-odd rule, the edges
// crossed by a ray toward growing x.
float edgeDistance(std::span<const float> points, float x, float z, bool& inside);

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

// One site's zone: a polygon (3 points or more), or a point or segment widened by `core`
// (terrain units), looked at only inside its box.
struct SiteZone {
    std::span<const float> points; // x z pairs
    float core = 0;
    PointBox box;
};

// The signed distance in terrain units to the zones, -128..128, positive inside: the
// greatest over the zones whose box holds the point, -128 when none does.
float siteZoneDistance(std::span<const SiteZone> zones, float x, float z);

// One track or ring as the distance asks for it (terrain units but the radius, in metres).
struct TrackReach {
    bool ring = false;
    float radius = 0;
    std::span<const float> points; // a polyline, or a ring's centre
    float halfWidth = 0;
    float fade = 0;           // the fade length; 0 none
    float total = 0;          // the polyline's length
    std::vector<float> along; // the running length at each point
    PointBox box;
};

// The distance in half widths (0..4) from (x, z) to the tracks whose box holds it, as a smooth
// minimum over them; `fade` is that of the nearest track below 4, 0 when no box holds it.
float trackDistance(std::span<const TrackReach> tracks, float units, float x, float z, float& fade);

} // namespace qv
