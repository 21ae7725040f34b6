#pragma once
// What the model pass keeps for its ray queries and its temporal passes, in one record:
// the frame's top levels and geometry rows, the history carried between frames, the photo
// texture, the self-shadow slots and the shadow array's trouble; and the frame's build of
// its top levels with their rows.

#include "render/d3d12/model/d3d12_model_history.h"
#include "render/d3d12/model/d3d12_model_rows.h"
#include "render/d3d12/model/d3d12_model_services.h"
#include "render/d3d12/model/d3d12_model_top_levels.h"
#include "render/d3d12/rays/soft_ray_models.h"

#include <span>
#include <string>
#include <vector>

namespace qv {

struct ModelAssetView;

struct D3D12ModelRays {
    D3D12ModelTopLevels topLevels;
    // On a device without inline ray queries: the tree of the placed models' triangles the
    // programs walk at t127, whether this frame's was staged, and its triangle count.
    D3D12Texture softTree;
    bool softTreeStaged = false;
    bool softwareRays = false; // the last frame that traced walked the tree
    uint32_t softTriangles = 0;
    SoftModelParts softParts; // what the tree took of the models
    // The ground's height and colour maps the walk marches at t84 and t85, while the frame
    // traces the ground by its maps.
    D3D12Texture* softGroundHeight = nullptr;
    D3D12Texture* softGroundColour = nullptr;
    // The world's tree of its buildings (world space) the walk takes at t79, made once by the
    // world's worker, and its triangle count, while the frame's world hands it over.
    D3D12Texture* softWorld = nullptr;
    uint32_t softWorldTriangles = 0;
    // The tree of the forest by ray's trees (world space) the walk takes at t77, and how many
    // trees it holds, while the forest's rays are on.
    D3D12Texture* softForest = nullptr;
    uint32_t softForestTrees = 0;
    // The walk's own builds: the models' trees packed on the CPU over the run, and the time
    // their packing took, in all and the last one's.
    uint64_t softPacks = 0;
    double softPackMs = 0, lastSoftPackMs = 0;
    D3D12ModelRows rows;
    D3D12ModelHistory history;
    ModelPhoto photo;
    std::array<int32_t, kShadowPlacements> selfShadowSlots{};
    SelfShadowArrayTrouble shadowTrouble;
    // The CPU's time making the copies' bottom levels, in all and the last copy's.
    double structureMs = 0, lastStructureMs = 0;
};

// What a placement's rows are made of: its copy, the copy's drawn primitives in the order
// its bottom levels were built from, the materials and how the placement draws them.
struct RtPlacementSurface {
    D3D12ModelGpu* copy = nullptr;
    std::span<const RtPrimitive> primitives;
    std::span<const RtMaterial> materials;
    RtPlacementLook look;
    const ModelAssetView* asset = nullptr; // its nodes' levels are built from it when the placement names none
};

// The frame as its top levels are built from it.
struct RtSceneFrame {
    RtTopLevelFrame levels;
    bool ofPlacedModels = false;              // the pass fills the placements from the frame's placed models
    std::vector<RtPlacementSurface> surfaces; // one a placement
    bool rayTracingAsked = false;             // any of the frame's ray-traced features
    bool alphaTest = false;                   // debug.rt_alpha: masked primitives are not opaque
    float paintSwitch = 0;
    std::array<float, 3> paintColour{};
    std::array<float, 2> paintParameters{};
    bool lampsOff = false;
    bool listsEmitters = false;
    RtTableSources tables;
    // What the placements and surfaces point at when the pass filled them from its models.
    std::vector<std::vector<std::array<float, 12>>> ownMatrices;
    std::vector<std::vector<RtPrimitive>> ownPrimitives;
    std::vector<std::vector<RtMaterial>> ownMaterials;
};

// The frame's whole ray-tracing build: the rows and the view table when ray tracing is
// asked (each placement's instances then start at its first row), then the top levels.
[[nodiscard]] bool buildTopLevel(D3D12Gpu& gpu, D3D12ModelRays& rays, RtSceneFrame& scene, std::string& reason);
// buildTopLevel with its outcome kept on the top levels for the frame.
void updateTopLevel(D3D12Gpu& gpu, D3D12ModelRays& rays, RtSceneFrame& scene, uint64_t frameNumber);

} // namespace qv
