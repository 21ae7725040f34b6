#pragma once

#include <cstdint>

namespace qv {

// The cross-section of a motorway or an expressway: forty four-byte values in a fixed order
// (metres unless stated), which the city design bake's key and its design lines hold as they
// lie in memory. The defaults are the motorway's.
struct RoadSection {
    float joinGap = 520;
    float minLength = 150;
    float lane_m = 3.75f;
    uint32_t express_lanes = 3;
    uint32_t collector_lanes = 0;
    float median_m = 0.8f;
    float inner_shoulder_m = 3.0f;
    float express_shoulder_m = 2.5f;
    float separator_m = 0;
    float collector_shoulder_m = 0;
    float outer_shoulder_m = 0;
    float wall_m = 0.5f;
    float value13 = 1.1f;
    float value14 = 3.2f;
    float value15 = 0.5f;
    float surfaceLift = 0.3f;
    float value17 = 6;
    float deckDepth = 3;
    float value19 = 50;
    float value20 = 17;
    float crossingClearance = 5.3f;
    float streetDeckDepth = 1.2f;
    float maxGrade = 0.07f;
    float verticalCurve = 15;
    float sideStreetMargin = 2;
    float sideStreetMinRise = 0.3f;
    float sideStreetMaxRise = 6;
    float exitGrade = 0.055f;
    float exitRunout = 130;
    float exitLaneWidth = 7.6f;
    float exitMargin = 1.5f;
    float exitCurve = 20;
    float spanGrade = 0.04f;
    float spanApproach = 350;
    float crossingGrade = 0.06f;
    float bridgeSearch = 4000;
    float value37 = 4.6f;
    float value38 = 0.8f;
    float value39 = 7;
    float value40 = 0.065f;

    bool operator==(const RoadSection&) const = default;
};

static_assert(sizeof(RoadSection) == 160, "a road section is forty four-byte values");

} // namespace qv
