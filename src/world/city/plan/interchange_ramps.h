#pragma once
// The plan shape of a trumpet interchange where an expressway spur (the link) ends at another
// road: the link crosses the road at right angles on a bridge and runs on past it, and four
// ramps join the two, a quarter circle either way on the link's own side, a quarter circle
// and a three-quarter loop on the far side.

#include <cstdint>
#include <vector>

namespace qv {

// The smooth ramp t^2 (3 - 2t) from 0 to 1 over t in 0..1: how a slip road eases out sideways
// and down.
inline float smoothStep(float t)
{
    return t * t * (3 - 2 * t);
}

// The interchange's local frame in metres: O where the two centre lines meet, U a unit vector
// along the crossed road, V a unit vector back along the link. (u, v) is O + u U + v V; the
// link's own side has v above 0.
struct TrumpetFrame {
    float ox = 0;
    float oz = 0;
    float ux = 1;
    float uz = 0;
    float vx = 0;
    float vz = 1;
};

// The two roads' half widths wall to wall, and the offsets from their centres at which a ramp
// runs as one of their lanes; metres.
struct TrumpetWidths {
    float crossedHalfWidth = 0;
    float crossedMerge = 0;
    float linkHalfWidth = 0;
    float linkMerge = 0;
};

// The trumpet's fixed measures, metres.
struct TrumpetParams {
    float rampLane = 3.8f;
    float rampGap = 1.5f; // a ramp's centre runs rampLane + rampGap beyond a road's half width
    float quarterRadius = 100;
    float loopRadius = 55;
    float loopSetback = 45;
    float taperLength = 110;
    float blendLength = 60;
};

// What a ramp's point runs beside, and so where its height comes from.
constexpr uint8_t kRampFree = 0;      // on a curve: its height is interpolated later
constexpr uint8_t kRampOnCrossed = 1; // beside the crossed road, at its height
constexpr uint8_t kRampOnLink = 2;    // beside the link, at its height

// One ramp from the crossed road to the link: x, z pairs in metres and a kind a point.
struct RampShape {
    std::vector<float> points;
    std::vector<uint8_t> kinds;
};

// The four ramps, in order: the link's side towards +U and towards -U, the far side's
// quarter ramp and its loop, the loop on the side of U that the orientation (+1 or -1) names.
// runout is how far the link must run on past O for the far side's ramps to join it.
void interchangeRamps(const TrumpetFrame& frame, const TrumpetWidths& widths, int orientation,
                      const TrumpetParams& params, std::vector<RampShape>& ramps, float& runout);

} // namespace qv
