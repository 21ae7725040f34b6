#pragma once
#include <cstdint>

namespace qv {

// Where the ground's forest meets coast, river, town, road, the map's edge and the sites
// (metres unless said), and the node grid the forest border works on.
struct TerrainBorderParams {
    bool enabled = true;
    float coast = 240.0f;
    float river = 80.0f;
    float town = 900.0f;
    float road = 90.0f;
    float mapEdge = 1400.0f;
    float band = 320.0f;
    float townClose = 700.0f;
    float townRadius = 0.0f; // 0: derived from the cell size
    float townShare = 0.34f;
    float smooth = 0.0f; // 0: derived from the cell size
    float wander = 0.8f;
    float wanderScale = 3500.0f;
    uint32_t seed = 2654435769u;
    bool overlay = true; // read landuse.txt
    uint32_t nodesPerCell = 8;
    uint32_t classMap = 0; // not 0: keep each node's class

    bool operator==(const TerrainBorderParams&) const = default;
};

} // namespace qv
