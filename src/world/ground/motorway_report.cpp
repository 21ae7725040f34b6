// The motorway design's state at a point of the ground, as the renderer's report tells it.
#include "world/ground/terrain_stage.h"

#include "base/format_text.h"
#include "world/city/plan/city_set.h"
#include "world/terrain/ground_probe.h"
#include "world/terrain/ground_queries.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kMotorwaySearchMetres = 300;

const char* surfaceName(uint32_t kind)
{
    static constexpr const char* kNames[] = {"the ground",      "a bank", "piers",   "a suspension bridge's cables",
                                             "a bridge's span", "a cut",  "a tunnel"};
    return kNames[kind > 6 ? 0 : kind];
}

} // namespace

std::string TerrainStage::describeMotorwayAt(float x, float z) const
{
    if (!set || !ground || !ground->built)
        return "no ground loaded\n";
    if (design.designLines.empty())
        return "no motorway designed\n";
    if (!city)
        return "no city loaded\n";
    const float m = set->units > 0 ? set->units : city->units;
    float best = kMotorwaySearchMetres / m;
    const DesignLine* line = nullptr;
    size_t lineNumber = 0, segment = 0;
    float along = 0, w = 0;
    for (size_t l = 0; l < design.designLines.size(); ++l) {
        const DesignLine& candidate = design.designLines[l];
        const size_t points = candidate.points.size() / 3;
        if (points < 2)
            continue;
        float before = 0; // metres of the segments before this one
        for (size_t k = 0; k + 1 < points; ++k) {
            const float* p = &candidate.points[3 * k];
            const float dx = p[3] - p[0], dz = p[4] - p[1];
            const float t = std::clamp(((x - p[0]) * dx + (z - p[1]) * dz) / std::max(dx * dx + dz * dz, 0.000001f),
                                       0.0f, 1.0f);
            const float d = std::hypot(p[0] + t * dx - x, p[1] + t * dz - z);
            const float length = std::hypot(dx, dz);
            if (d < best) {
                best = d;
                line = &candidate;
                lineNumber = l;
                segment = k;
                along = before + t * length * m;
                w = t;
            }
            before += length * m;
        }
    }
    if (!line)
        return "no line of the design's within 300 m\n";
    DesignLinePoint point;
    if (!line->pointAt(m, along, point))
        return "no line of the design's within 300 m\n";
    // Each end's support: its stored code where the line keeps one a point, else how far it
    // stands over the ground, against the section's bank and raised thresholds in metres.
    const GroundProbe probe{line->points,
                            line->pointFlags,
                            set.get(),
                            ground.get(),
                            m,
                            line->section.fillThreshold,
                            line->section.raisedThreshold};
    const uint32_t first = uint32_t(probe.test(segment)), second = uint32_t(probe.test(segment + 1));
    uint32_t kind = first;
    if (first != second)
        kind = first > 4 || second > 4 ? 5 : (w < 0.5f ? first : second);
    const float groundY = groundHeightAt(*set, *ground, point.x, point.z);
    const RoadSection& s = line->section;
    const float wallToWall = 2 * (s.median_m / 2 + s.inner_shoulder_m + s.express_shoulder_m + s.separator_m +
                                  s.collector_shoulder_m + s.outer_shoulder_m + s.wall_m +
                                  float(s.express_lanes + s.collector_lanes) * s.lane_m);
    return strprintf("line %d (%s, %.0f m) %.0f m along, %.1f m from the point: surface %.0f units up (%.1f m over "
                     "the ground's %.0f), on %s; %u express and %u collector lanes each way; %.1f m wall to wall\n",
                     int(lineNumber), line->expressway ? "an expressway" : "the motorway", double(line->length),
                     double(along), double(best * m), double(-point.height), double((groundY - point.height) * m),
                     double(-groundY), surfaceName(kind), s.express_lanes, s.collector_lanes, double(wallToWall));
}

} // namespace qv
