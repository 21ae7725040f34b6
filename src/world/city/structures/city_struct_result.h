#pragma once
// What building the city's structures gives the ground build: the structure mesh sorted into
// chunks, the motorway's, the suspension bridges' and the stadiums' counters, the trench
// buffer, the ground edits' counters, and the draw boxes of the structure meshes.

#include "world/city/structures/motorway.h"
#include "world/city/structures/stadium_mesh.h"
#include "world/city/structures/struct_chunks.h"
#include "world/city/structures/struct_mesh.h"
#include "world/city/structures/trench_buffer.h"

#include <cstdint>
#include <vector>

namespace qv {

// One drawn range of the structure meshes' index list with the box it stands in (world units).
struct CityDrawBox {
    uint32_t first = 0;
    uint32_t count = 0;
    float x0 = 0, x1 = 0;
    float y0 = 0, y1 = 0;
    float z0 = 0, z1 = 0;
};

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

    std::vector<CityDrawBox> drawBoxes;
};

} // namespace qv
