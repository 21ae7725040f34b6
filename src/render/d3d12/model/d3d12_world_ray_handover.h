#pragma once
// What the world hands the model pass's rays each frame: the ground's two maps with the
// numbers that address them, the near forest's mesh with the numbers that address it (or,
// walked in software, the tree of its trees), and
// the three flags that say what the occlusion rays take of the world.

#include <array>
#include <cstdint>

namespace qv {

struct D3D12Texture;
struct RtSwitches;
struct RtTableSources;
struct WorldBoxGrid;

struct WorldRayHandOver {
    bool listed = false; // the world's structures were asked this frame
    // The boxes of the world's buildings the worker made, for the near-building test.
    const WorldBoxGrid* buildingGrid = nullptr;
    // Walked in software: the tree of the world's buildings and structures in world space,
    // made once by the world's worker, and its triangle count.
    D3D12Texture* worldTree = nullptr;
    uint32_t worldTriangles = 0;
    uint32_t worldMeshes = 0; // its meshes that hold a triangle (the buildings', the structures')
    // Walked in software: the tree of the forest by ray's trees (stand-ins of their trunks
    // and crowns, world space) while the forest's rays are on, and how many trees it holds.
    D3D12Texture* forestTree = nullptr;
    uint32_t forestTrees = 0;
    uint32_t forestCells = 0; // the cells those trees came from
    // The ground traced through its maps: the colour and height maps, the grid's origin
    // (x, z) and cell in world units, the height nodes and colour texels a cell, and a
    // height's offset and scale (a code's step times 65535: the map reads codes as 0..1).
    bool groundTraced = false;
    D3D12Texture* groundColour = nullptr;
    D3D12Texture* groundHeight = nullptr;
    D3D12Texture* groundCover = nullptr; // the cover map at the colour map's texels, when made
    std::array<float, 2> groundOrigin{};
    float groundCell = 0;
    float heightNodes = 0;
    float colourScale = 0;
    float heightOffset = 0;
    float heightScale = 0;
    // The near forest in the rays: the trees' mesh (64-byte vertices, 16-bit indices), the
    // leaves' and the bark's textures, a model's vertex count and the first vertex, where the
    // leaves' indices begin (after the trunk's), and the instance slots of its top level.
    bool forestTraced = false;
    D3D12Texture* forestVertices = nullptr;
    D3D12Texture* forestIndices = nullptr;
    D3D12Texture* leafTexture = nullptr;
    D3D12Texture* barkTexture = nullptr;
    uint32_t forestModelVertices = 0;
    uint32_t forestFirstVertex = 0;
    uint32_t forestFirstIndex = 0;
    uint32_t forestSlots = 0;
    // The occlusion rays take the ground (debug.rt_ao_world not "off"), the buildings (nor
    // "ground"), and the forest (debug.rt_ao_forest not "off" and the last forest by ray
    // took a cell by its near test).
    bool occlusionTakesGround = false;
    bool occlusionTakesBuildings = false;
    bool occlusionTakesForest = false;
};

// The frame's table sources from the hand-over; the forest's only while its top level was
// built for this frame.
void handOverTables(const WorldRayHandOver& world, RtTableSources& tables);
// The pass's switches take the hand-over's numbers and flags.
void handOverSwitches(const WorldRayHandOver& world, RtSwitches& rt);

} // namespace qv
