#pragma once
// The ground's water: its bodies, whether each shore is rock or sand, and per node of a fine
// grid the depth, the distance to the shore, the sand shelf and the exposure.

#include "world/terrain/water_params.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace qv {

struct TerrainSet;
struct TerrainGround;

// Why the water was not built.
enum class WaterState : uint8_t { built = 0, off = 1, noMap = 2, noCoverMap = 3, noWater = 4, abandoned = 5 };

struct WaterBody {
    int32_t label = 0;
    bool touchesEdge = false;
    uint32_t nodes = 0;
    float level = 0;  // the median of its nodes' heights, height units
    float spread = 0; // metres between the heights at the 90th and the 10th percentile
    float widest = 0; // metres, the greatest distance from one of its nodes to the shore
    float area = 0;   // square metres
};
static_assert(sizeof(WaterBody) == 28);

struct GroundWater {
    uint32_t nodesPerCell = 1;
    uint32_t nodesAcross = 0;
    uint32_t nodesDown = 0;
    float nodeMetres = 0;
    float cell = 0;
    int32_t originX = 0;
    int32_t originZ = 0;
    float units = 0;
    bool unitsGuessed = false;
    std::vector<uint8_t> fields; // per node: depth, shore distance, sand shelf, exposure
    float fullDepth = 0;
    float shoreScale = 0;
    float surfaceLevel = 0; // height units
    float surface = 0;      // metres
    uint32_t bodiesOffLevel = 0;
    uint32_t nodesOffLevel = 0;
    std::vector<WaterBody> bodies;
    uint32_t nodes = 0;
    uint32_t waterNodes = 0;
    uint32_t seaNodes = 0;
    uint32_t inlandNodes = 0;
    uint32_t seaBodies = 0;
    uint32_t inlandBodies = 0;
    uint32_t rockShoreNodes = 0;
    uint32_t sandShoreNodes = 0;
    float waterShare = 0;
    float depthMean = 0;
    float exposureMean = 0;
    float shallowShare = 0;
    uint32_t statedBottomNodes = 0;
    float deepestStatedBottom = 0;
    float buildSeconds = 0;
    bool built = false;
    WaterState state = WaterState::built;
    WaterShoreParams params;
};

// Rebuilds the record from the ground; a cancel leaves it abandoned and empty.
void buildGroundWater(const TerrainSet& set, const TerrainGround& ground, const WaterShoreParams& params,
                      GroundWater& water, const std::atomic<bool>* cancel);

} // namespace qv
