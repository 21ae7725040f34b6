#pragma once

#include <cstdint>
#include <string_view>

namespace qv {

// The cross-section of a motorway or an expressway: forty four-byte values in a fixed order
// (metres unless stated), which the city design bake's key and its design lines hold as they
// lie in memory. The defaults are the motorway's. Where the design steps call a value by
// another name, that name follows in the comment.
struct RoadSection {
    float joinGap = 520;   // widest gap across which traced motorway chains are joined
    float minLength = 150; // shortest traced motorway line kept
    float lane_m = 3.75f;
    uint32_t express_lanes = 3; // lanes of the main carriageway, each side
    uint32_t collector_lanes = 0;
    float median_m = 0.8f; // halved in the half width
    float inner_shoulder_m = 3.0f;
    float express_shoulder_m = 2.5f;
    float separator_m = 0;
    float collector_shoulder_m = 0;
    float outer_shoulder_m = 0;
    float wall_m = 0.5f;
    float parapetHeight = 1.1f;
    float noiseWallHeight = 3.2f;
    float barrierWidth = 0.5f;
    float fillThreshold = 0.3f; // surfaceLift: the surface above the smoothed ground profile
    float raisedThreshold = 6;
    float deckDepth = 3;
    float pierSpacing = 50;
    float columnSpacing = 17;
    float slipPierClearance = 5.3f; // crossingClearance: clearance over a crossed road
    float streetDeckDepth = 1.2f;
    float maxGrade = 0.07f;         // grade of a ramp up to a crossing
    float verticalCurve = 15;       // half length of a ramp's rounding
    float sidewalkWidth = 2;        // sideStreetMargin: beside a street bridge for its side streets
    float sideStreetMinRise = 0.3f; // least approach height at which a side street rises
    float sideStreetMaxRise = 6;    // approach height above which a side street is cut
    float rampGrade = 0.055f;       // exitGrade
    float rampTaper = 130;          // exitRunout
    float rampWidth = 7.6f;         // exitLaneWidth
    float rampGap = 1.5f;           // exitMargin
    float rampLanding = 20;         // exitCurve
    float spanGrade = 0.04f;        // grade of the approaches to a suspension span
    float spanApproach = 350;       // metres, plus 60, a raised stretch reaches beyond a span's approaches
    float crossingGrade = 0.06f;    // grade of the approaches to a water crossing
    float bridgeSearch = 4000;      // farthest distance to the title's bridge cell for a water crossing
    float tunnelHeight = 4.6f;
    float tunnelCover = 0.8f;
    float tunnelDepth = 7;
    float tunnelGrade = 0.065f;

    bool operator==(const RoadSection&) const = default;
};

static_assert(sizeof(RoadSection) == 160, "a road section is forty four-byte values");

// The expressway's section: the motorway's with two lanes, narrower inner shoulders and
// steeper, shorter ramps.
RoadSection expresswaySection();

// Sets one of the ten keys a plan file may give (lane_m to wall_m): a lane count is raised to
// its least (1 main lane, 0 collector lanes) and truncated. False for any other key; keys
// match byte for byte.
[[nodiscard]] bool setSectionKey(RoadSection& section, std::string_view key, float value);

// The metres from the centre line to the outer edge of the outer shoulder, each side.
float sectionHalfWidth(const RoadSection& section);
// The same with the wall: what the design calls the road's half width.
float sectionHalfWidthWithWall(const RoadSection& section);

} // namespace qv
