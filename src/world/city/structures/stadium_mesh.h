#pragma once
// The designed stadiums built into the structure mesh: the pitch and its track, the seating
// bowl, piers and canopies, the facade, the roof or the floodlight masts, and the car parks
// with their parked cars. All but the car-park rows is drawn from each stadium's seed.

#include <cstdint>
#include <vector>

namespace qv {

struct StadiumSite;
struct StructMesh;

// The stadiums' counters, added to by each stadium built.
struct CityStadiumStats {
    uint32_t stadiums = 0;
    uint32_t withTrack = 0;
    uint32_t roofed = 0;
    uint32_t triangles = 0;
    uint32_t bays = 0;
    uint32_t baysWithCar = 0;

    bool operator==(const CityStadiumStats&) const = default;
};
static_assert(sizeof(CityStadiumStats) == 24);

// Appends every stadium to the mesh (positions metres / metresPerUnit) and adds to stats.
void cityStadiumMesh(const std::vector<StadiumSite>& stadiums, float metresPerUnit, StructMesh& mesh,
                     CityStadiumStats& stats);

} // namespace qv
