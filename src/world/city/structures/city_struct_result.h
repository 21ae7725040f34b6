#pragma once
// What building the city's structures gives the ground build: the structure mesh sorted into
// chunks (each a drawn run of its vertices with the box it stands in, world units), the
// motorway's, the suspension bridges' and the stadiums' counters, the trench buffer and the
// ground edits' counters.

#include "world/city/structures/motorway.h"
#include "world/city/structures/stadium_mesh.h"
#include "world/city/structures/struct_chunks.h"
#include "world/city/structures/struct_mesh.h"
#include "world/city/structures/trench_buffer.h"

#include <cstdint>
#include <vector>

namespace qv {

struct CityStructResult {
    bool built = false;
    StructMesh mesh;
    uint32_t designedLines = 0;
    float designedKm = 0;
    CityMotorwayStats motorway;
    uint32_t suspensionBridges = 0;
    uint32_t towersBuilt = 0;
    uint32_t hangers = 0;
    uint32_t saddles = 0;
    uint32_t hangersLeftOut = 0;
    float mainSpan = 0; // metres
    CityStadiumStats stadiums;
    TrenchBuffer trench;
    std::vector<StructChunk> chunks;
    uint32_t facesDropped = 0;
    uint32_t nodesLevelled = 0;
    uint32_t boxesDropped = 0;
    uint32_t designedSlipRoads = 0;
    uint32_t interchanges = 0;
    uint32_t designedStreetBridges = 0;
    uint32_t deckFacesDropped = 0;
    uint32_t vehiclesTakenUp = 0;
    uint32_t waterTexels = 0; // water texels under the motorway's bridges
    uint32_t texelsUnder = 0;
    uint32_t nodesKeptUnder = 0;
    double seconds = 0;
};

} // namespace qv
