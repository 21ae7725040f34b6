#pragma once
// The course's sky dome as the game keeps it: its vertices grouped in rings of elevation,
// each ring's colours toward and away from the sun.

#include <cstdint>
#include <vector>

namespace qv {

// One vertex of the dome as a ring holds it: its place seen from the eye, in degrees, and
// its colour (the mean of its corners' colours).
struct DomeVertex {
    double elevation = 0.0;
    double azimuth = 0.0;
    uint8_t colour[3] = {};
};

// The entry of the ring nearest in azimuth (degrees, either way round); the first of equals.
// The ring is not empty.
const DomeVertex& nearestByAzimuth(const std::vector<DomeVertex>& ring, double azimuth);

} // namespace qv
