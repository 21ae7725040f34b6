#pragma once

// The aerial table's layout as its bake lays it out and its readers sample it: kAirSlices
// distance slices, each of kAirRows view elevations by kAirColumns azimuths from the sun.

namespace qv {

inline constexpr int kAirSlices = 32;
inline constexpr int kAirRows = 128;
inline constexpr int kAirColumns = 32;
// How far the last slice reaches, in metres.
inline constexpr float kAirFar = 160000.0f;

// The distance in metres that slice k holds the air out to: kAirFar x ((k + 1) / kAirSlices)^2,
// denser near the eye, the first slice short of the eye and the last at kAirFar.
constexpr float airSliceDistance(int slice)
{
    const float u = float(slice + 1) / float(kAirSlices);
    return kAirFar * u * u;
}

} // namespace qv
