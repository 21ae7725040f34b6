#pragma once
// Where the advanced ground may carry forest: off the sea, rivers and lakes, towns, roads,
// the map's edge and landuse.txt's sites, with edges that wander. Works on a node grid finer
// than the terrain's cells; distances in nodes, turned into metres by nodeMetres.

#include "world/terrain/terrain_border_params.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct TerrainSet;
struct TerrainGround;
struct LandUseLayers;

// Why a border was not built.
enum class BorderState : uint8_t { built = 0, off = 1, noMap = 2, noCoverMap = 3, abandoned = 4 };

// The node classes of the kept class map.
enum class BorderClass : uint8_t { other = 0, sea = 1, river = 2, town = 3, road = 4 };

struct ForestBorder {
    uint32_t nodesPerCell = 1;
    uint32_t nodesAcross = 0;
    uint32_t nodesDown = 0;
    float nodeMetres = 0;
    float cell = 0;
    int32_t originX = 0;
    int32_t originZ = 0;
    std::vector<uint8_t> cover;  // per node: 0 no forest .. 255 full forest
    std::vector<uint8_t> meadow; // per forest-map texel
    uint32_t meadowAcross = 0;
    uint32_t meadowDown = 0;
    uint32_t meadowTexels = 0;          // texels of 128 or more
    std::vector<uint8_t> townMeadow;    // per node
    std::vector<uint8_t> roadTexels;    // per forest-map texel: 1 where a land-use road reaches
    std::vector<uint16_t> townDistance; // per node, metres to the town
    std::vector<uint8_t> classMap;      // per node, when asked for
    uint32_t nodes = 0;
    uint32_t seaNodes = 0;
    uint32_t riverNodes = 0;
    uint32_t townNodes = 0;
    uint32_t roadNodes = 0;
    uint32_t clearedNodes = 0;
    uint32_t bufferNodes = 0;
    uint32_t fullForestNodes = 0;
    float landCleared = 0;
    float buildSeconds = 0;
    bool built = false;
    BorderState state = BorderState::built;
    float townRadius = 0; // metres, in force
    float smoothing = 0;  // metres, in force
    TerrainBorderParams params;
    bool townRadiusDerived = false;
    bool smoothDerived = false;
    float units = 0;
    bool unitsGuessed = false;
    // What landuse.txt gave.
    bool overlayRead = false;
    bool overlayRoads = false;
    bool overlayTowns = false;
    bool overlayWater = false;
    bool overlayTraced = false;
    bool overlaySites = false;
    uint32_t features = 0;
    uint32_t badLines = 0;
    uint32_t siteCount = 0;
    uint32_t siteNodes = 0;
    std::string overlayNote;
};

// Fills the border (and, once it is built, the land-use layers when given), then scales
// the ground's forest map by the border's cover and leaves the meadow field.
void forestBorder(const TerrainSet& set, TerrainGround& ground, const TerrainBorderParams& params, ForestBorder& border,
                  const std::atomic<bool>* cancel, LandUseLayers* layers);
// The border alone, without touching the forest map.
void buildForestBorder(const TerrainSet& set, const TerrainGround& ground, const TerrainBorderParams& params,
                       ForestBorder& border, const std::atomic<bool>* cancel, LandUseLayers* layers);

} // namespace qv
