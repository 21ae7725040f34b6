#pragma once
// The forest's device objects, made once from its assets: the mesh buffer, the index buffers
// of levels 0 and 2 and the card levels' flat list, the species table, the leaf atlas and
// bark with their chains, the baked colour and normal views, two lighting volumes, the cull
// buffers the placement pass writes, the counters' readbacks and the argument slots.

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/rays/soft_forest_tree.h"
#include "render/pass_prep/forest_mesh.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qv {

class D3D12Gpu;
class D3D12MipChain;
class D3D12Pipelines;
struct D3D12DrawState;
struct TreeAssets;

struct D3D12ForestObjects {
    // The placement buckets' capacities in trees, 64 bytes a culled tree.
    static constexpr std::array<uint32_t, 4> kBuckets = {262144, 262144, 262144, 393216};
    // The sixteen rows' indexed draws, then the far bucket's two rows drawn from the list of
    // its cards that may show.
    static constexpr uint32_t kArgumentRows = 18;

    ForestMeshInfo info{};
    D3D12Texture mesh;                    // 16-byte elements
    std::array<D3D12Texture, 2> indices;  // levels 0 and 2
    std::array<uint32_t, 2> indexBytes{}; // each list's size
    D3D12Texture species;                 // three rows of eight words
    D3D12Texture leaf;                    // 1024², every level
    D3D12Texture bark;                    // 512², every level
    D3D12Texture bakedColour;             // 128² slices
    D3D12Texture bakedNormal;
    std::string leafPath;
    std::array<D3D12Texture, 2> lighting; // 32 × 48 × 32 a model
    D3D12Texture culled;                  // the culled trees, then the far cards' list
    D3D12Texture counters;                // 128 bytes, raw
    D3D12Texture arguments;               // kArgumentRows 20-byte indexed draws, raw
    // The nearest far card's depth at each pixel of the view, made for the view's size.
    D3D12Texture farNearest;
    uint64_t farNearestPixels = 0;
    // The baked views' solid cores (a byte a cell, 16 x 16 cells a view and first level), made
    // by the far cards' first test from the views' chains.
    D3D12Texture farCores;
    bool farCoresMade = false;
    std::array<D3D12HostBuffer, 3> countReadbacks;
    // The card levels' list for every tree the largest bucket holds (flatCardList), 32-bit:
    // a card row draws its bucket's trees as one instance through it, since a software
    // device runs its whole vertex pipeline once an instance. Not made, and the rows drawn
    // instanced, where the card levels differ.
    D3D12Texture cardIndices;
    ForestArgSlots slots{};
    // The nine models' meshes and the leaves' mask as the rays walked in software take them.
    std::shared_ptr<const SoftTreeModels> rayModels;

    // False with the failing step's sentence and the device layer's words in error.
    [[nodiscard]] bool createForestObjects(D3D12Gpu& gpu, D3D12Pipelines& pipelines, D3D12DrawState& drawState,
                                           D3D12MipChain& chain, const TreeAssets& assets, std::string& error);
};

// The species table: for beech, fir and spruce the crown's radius, the brightness, the
// kind (0 broadleaf, 1 conifer), the share of the forest, the tint and a zero.
std::array<float, 24> forestSpeciesTable();

} // namespace qv
