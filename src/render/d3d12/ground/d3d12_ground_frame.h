#pragma once
// The ground frame record: what every ground pass of one view needs, filled afresh for the
// view before the ground or its cascades are drawn, with the settings the passes read.

#include "platform/gfx/d3d12_api.h"
#include "render/pass_prep/water_constants.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class GpuTiming;
class TerrainStage;
struct D3D12Texture;

// The ground passes' settings, as the renderer's configuration gives them.
struct TerrainPassSettings {
    bool depth = false;             // modern.depth
    bool city = false;              // modern.terrain_city
    std::string depthFirst = "all"; // debug.terrain_depth_first
    bool treePrepass = true;        // debug.terrain_tree_prepass
    bool earlyDepth = true;         // debug.terrain_early_depth
    bool buildingsFirst = true;     // debug.terrain_buildings_first
    bool farHoleless = true;        // debug.terrain_far_holeless
    std::string show;               // debug.terrain_show; empty is the normal view
    bool programsB = false;         // debug.terrain_programs_b
    bool patchPrograms = true;      // debug.terrain_patch_programs
    bool foliageStable = false;     // modern.terrain_foliage_stable: the arena filled by identity
    bool canopyCapture = true;      // modern.terrain_canopy_capture
    uint32_t cascadeSide = 2048;    // the ground's shadow cascades' side (SoftwareDefaults)
    bool depthInColour = false;     // the near ground, city and trees lay depth in colour (SoftwareDefaults)

    // 2 depth first near and far ("all" or "true"), 1 near only ("near"), else 0.
    int depthFirstLevel() const;
    bool normalView() const { return show.empty() || show == "normal"; }
};

struct GroundFrame {
    TerrainStage* stage = nullptr;
    const TerrainPassSettings* settings = nullptr;
    uint64_t frameSerial = 0;
    GpuTiming* timing = nullptr; // the frame's timing ledger, or none
    // The ground's constant block with the frame's camera rows (b4), and the second one the
    // depth and mask passes draw with.
    D3D12_GPU_VIRTUAL_ADDRESS camera = 0;
    D3D12_GPU_VIRTUAL_ADDRESS secondCamera = 0;
    // The water block (b7), with where the water map lies.
    D3D12_GPU_VIRTUAL_ADDRESS water = 0;
    // The view's depth-stencil record and reference; the mask record is the depth and
    // mask plane's.
    D3D12_DEPTH_STENCIL_DESC view{};
    uint32_t viewStencil = 0;
    D3D12_DEPTH_STENCIL_DESC mask{};
    uint32_t maskStencil = 1;
    bool stencilFlag = false; // the view's record is the plane's, which marks already
    // The frame builder reports its two mask counters equal and not zero.
    bool maskCountersEqual = false;
    // The frame builder's buildings and forest values.
    float buildings = 1.0f;
    float forest = 1.0f;
    D3D12_VIEWPORT viewport{};
    D3D12_RECT scissor{};
    D3D12Texture* rateImage = nullptr; // only while the ground is shaded by rates

    // What the ground's constant bindings take of the frame. The frame's Frame block (b0)
    // as staged and as the CPU holds it (48 bytes); b0 is left as it is without one.
    D3D12_GPU_VIRTUAL_ADDRESS frameBlock = 0;
    const void* frameRows = nullptr;
    // The frame's Water rows before the wave simulation's, with the sky's taps (wSss.w) and
    // the tiling's third value (wTile3.z); without rows the staged `water` block is bound.
    WaterBlock waterRows{};
    bool hasWaterRows = false;
    uint32_t skyTaps = 0;
    float waterTiling = 1.0f;
    // The frame's ground sampler (s0) and shared sampler (s1, s2, and biased at s7 and s8),
    // 0 leaving a register as it is; the main view's two mip biases.
    uint32_t groundSampler = 0;
    uint32_t sharedSampler = 0;
    std::array<float, 2> mipBias{};
    // The stand capture's picture is used for the canopy (tCapture.x).
    bool canopyCapture = false;
    // The ray-tracing inputs of the main view: the models' top level with its two flag
    // words and spheres, and the world's structure with its reach, limit and second value.
    D3D12Texture* modelStructure = nullptr;
    std::array<uint32_t, 2> modelFlags{};
    const std::array<float, 4>* spheres = nullptr;
    uint32_t sphereCount = 0;
    // What the forest's rays take of the frame beside the spheres (set by the rays'
    // preparation): the sun and the shadows' reach toward it, the largest b1 block a program
    // declares, and whether the rays are walked in software, with the leaves' anisotropy.
    struct ForestRays {
        std::array<float, 3> sun{};
        float reach = 0;
        uint32_t blockMinimum = 0;
        bool walked = false;
        float leafAnisotropy = 1.0f;
    } forestRays;
    D3D12Texture* worldStructure = nullptr;
    float worldReach = 0;
    float worldLimit = 0;
    float worldSecond = 0;
    // While the sea's reflections by ray are wished: the model pass's map of this frame
    // serial (none when it was not made for it), its centre (x, z) and the sea's reach in
    // world units, and the parts it traced (1 the ground, 2 the buildings, 0 all).
    bool seaWished = false;
    D3D12Texture* sea = nullptr;
    std::array<float, 2> seaCentre{};
    float seaReach = 0;
    float seaParts = 0;
    // While the near forest's depth check is asked: called as the main view's near trees begin
    // laying their depth (false) and once they have (true), before the far bucket's cards.
    std::function<void(bool after)> aroundNearForest;
};

// The view's record with the stencil off: what a depth pass lays depth with.
D3D12_DEPTH_STENCIL_DESC depthPassRecord(const D3D12_DEPTH_STENCIL_DESC& view, bool keepStencil);
// The view's record with depth writes off and the comparison EQUAL.
D3D12_DEPTH_STENCIL_DESC equalRecord(const D3D12_DEPTH_STENCIL_DESC& view, bool stencilOff);

} // namespace qv
