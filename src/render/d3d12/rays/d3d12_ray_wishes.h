#pragma once
// The ways the world takes part in a frame's ray tracing, worked out from the settings, the
// device and the frame: sea reflections, the models' rays, the world's meshes and the
// ground's and forest's rays, with the reaches and the micromap choices that go with them.

#include <cstdint>
#include <string>

namespace qv {

// What the wishes are made of. Lengths in metres become world units by the metres a unit.
struct RayWishInputs {
    // renderer.ray_tracing and the features it lets be read.
    bool rayTracing = true;
    bool shadows = false;     // renderer.rt_shadows
    bool occlusion = false;   // renderer.rt_ao
    bool reflections = false; // renderer.rt_reflections
    bool indirect = false;    // renderer.rt_gi
    bool pathTracing = false; // renderer.path_tracing
    // The debug words, as their settings give them.
    std::string sea = "on";             // debug.rt_sea
    std::string world = "on";           // debug.rt_world
    std::string occlusionWorld = "on";  // debug.rt_ao_world
    std::string occlusionForest = "on"; // debug.rt_ao_forest
    std::string micromaps = "on";       // debug.rt_micromaps
    std::string micromapLevel = "6";    // debug.rt_micromap_level
    std::string seaReach = "8112";      // debug.rt_sea_reach, metres
    std::string seaParts = "all";       // debug.rt_sea_parts
    // The device: made with ray tracing, its tier (11 for 1.1), and DXIL programs.
    bool deviceRays = false;
    uint32_t tier = 0;
    bool softwareRays = false; // no inline ray queries: the programs walk the rays themselves
    bool dxil = false;
    // The frame.
    bool groundRendererDraws = false; // the ground renderer draws this frame's ground
    bool hasModels = false;
    float metresPerUnit = 0.0f;  // not positive: 0.2028
    float occlusionReach = 0.0f; // the model pass's, world units
};

struct RayWishes {
    bool seaReflections = false;
    bool modelRays = false;
    bool worldMeshes = false;
    // Walked in software: the world's buildings and structures meshed into the walk's tree
    // (any ray-traced feature or the path tracer, the ground renderer drawing,
    // debug.rt_world not "off").
    bool worldWalked = false;
    bool groundRays = false;
    bool forestRays = false;
    float nearRadius = 0.0f;
    float shadowReach = 0.0f;
    bool occlusionWorld = false;
    bool occlusionBeyondGround = false;
    bool forestOcclusion = false;
    bool micromaps = false;
    int32_t micromapLevel = 6;
    float seaReach = 0.0f;
    uint8_t seaParts = 0; // 1 the ground, 2 the buildings, 0 all
};

// The device traces rays: made with them, at tier 1.1 or above.
bool rayTracingReady(const RayWishInputs& in);
// The path tracer's ask counts only where its top level can be built: DXIL programs on a
// device ready for rays.
bool pathTracingWanted(const RayWishInputs& in);
RayWishes rayWishes(const RayWishInputs& in);

} // namespace qv
