#include "world/city/plan/road_section.h"

#include <algorithm>
#include <cmath>

namespace qv {

RoadSection expresswaySection()
{
    RoadSection section;
    section.express_lanes = 2;
    section.inner_shoulder_m = 1.8f;
    section.express_shoulder_m = 3.0f;
    section.rampGrade = 0.07f;
    section.rampTaper = 90;
    section.rampLanding = 15;
    return section;
}

namespace {

// A lane count from a plan file's number: raised to the least, then truncated; a value that is
// not a number or beyond the counter's range gives the least or the most.
uint32_t laneCount(float value, float least)
{
    const float raised = std::max(value, least);
    if (std::isnan(value))
        return uint32_t(least);
    if (raised >= 4294967040.0f)
        return UINT32_MAX;
    return uint32_t(raised);
}

} // namespace

bool setSectionKey(RoadSection& section, std::string_view key, float value)
{
    struct FloatKey {
        std::string_view name;
        float RoadSection::*member;
    };
    static constexpr FloatKey kFloats[] = {
        {"lane_m", &RoadSection::lane_m},
        {"median_m", &RoadSection::median_m},
        {"inner_shoulder_m", &RoadSection::inner_shoulder_m},
        {"express_shoulder_m", &RoadSection::express_shoulder_m},
        {"separator_m", &RoadSection::separator_m},
        {"collector_shoulder_m", &RoadSection::collector_shoulder_m},
        {"outer_shoulder_m", &RoadSection::outer_shoulder_m},
        {"wall_m", &RoadSection::wall_m},
    };
    for (const FloatKey& entry : kFloats)
        if (entry.name == key) {
            section.*entry.member = value;
            return true;
        }
    if (key == "express_lanes") {
        section.express_lanes = laneCount(value, 1);
        return true;
    }
    if (key == "collector_lanes") {
        section.collector_lanes = laneCount(value, 0);
        return true;
    }
    return false;
}

float sectionHalfWidth(const RoadSection& s)
{
    return s.median_m * 0.5f + s.inner_shoulder_m + float(s.express_lanes) * s.lane_m + s.express_shoulder_m +
           s.separator_m + float(s.collector_lanes) * s.lane_m + s.collector_shoulder_m + s.outer_shoulder_m;
}

float sectionHalfWidthWithWall(const RoadSection& section)
{
    return sectionHalfWidth(section) + section.wall_m;
}

} // namespace qv
