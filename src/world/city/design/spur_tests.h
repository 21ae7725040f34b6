#pragma once
// The tests that decide whether an expressway spur, a route from one of the title's bridge
// feet to the motorway or to another expressway route, may be laid and where it meets its
// target. A target is a design line when 0 or more and the route j of the plan's
// expresswayRoutes when -j-2. Everything is in metres. The tests only read, so the spur
// search's threads may run them at once.

#include <cstdint>
#include <utility>
#include <vector>

namespace qv {

struct CityDesigner;

// The first target a ray meets: its distance along the ray and the target (-1 none).
struct SpurHit {
    float distance = 0;
    int32_t target = -1;
};

// A target's direction, metres along it and whole length at its point nearest to a place.
struct TargetFrame {
    float tx = 1;
    float tz = 0;
    float along = 0;
    float length = 0;
};

struct SpurTests {
    const CityDesigner& designer;
    // The spurs the route step has laid so far: (target, metres along it).
    const std::vector<std::pair<int32_t, float>>& laidSpurs;
    // The feet earlier steps put on design lines: (line, metres along it).
    const std::vector<std::pair<int32_t, float>>& lineFeet;

    // The nearest motorway segment or route the ray from (x, z) crosses within reach; false,
    // with (reach, -1), when it meets none.
    [[nodiscard]] bool castForTarget(float x, float z, float dirX, float dirZ, float reach, SpurHit& hit) const;
    [[nodiscard]] TargetFrame targetFrameAt(int32_t target, float x, float z) const;
    // Whether a spur's foot may stand at this place along its target: far enough from the
    // feet already there and from a route's ends, and on a line only where it runs at grade.
    [[nodiscard]] bool footSpacingAllows(int32_t target, float along, float targetLength) const;
    // Whether the polyline crosses a route more than margin from both its ends.
    [[nodiscard]] bool crossesRoutes(const std::vector<float>& polyline, float margin) const;
    // Whether the polyline, short of its last endMargin metres, runs within distance of a route
    // and within 30 degrees of parallel with it.
    [[nodiscard]] bool runsAlongRoutes(const std::vector<float>& polyline, float distance, float endMargin) const;
    // Whether every point of the polyline every 4 m, past skipStart and short of skipEnd from
    // its end, has halfWidth of clearance and lies in the zone.
    [[nodiscard]] bool corridorClear(const std::vector<float>& polyline, int32_t zone, float halfWidth, float skipStart,
                                     float skipEnd) const;
    // The orientation (+1, then -1) whose trumpet fits at (x, z) on the target, the spur
    // arriving along the heading; 0 when neither does.
    [[nodiscard]] int interchangeFits(int32_t target, float x, float z, float tx, float tz, float hx, float hz,
                                      int32_t zone, float halfWidth) const;
};

} // namespace qv
