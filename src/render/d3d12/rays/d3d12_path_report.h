#pragma once
// The path tracer's report: one line of words saying what the path tracer did in the last
// frame and why, from the gate's state and the path passes' state as that frame left them.

#include <cstdint>
#include <string>

namespace qv {

class PathTracerGate;

// What the path passes, the frame's lights and the radiance cache kept of the last frame.
struct PathPassRecord {
    uint64_t pathFrames = 0;
    bool denoisedThisFrame = false;
    std::string denoiserReason = "not drawn";
    uint64_t denoisedFrames = 0;
    uint64_t rayReconstructionFrames = 0;
    bool compositeDrew = false;
    bool moversRan = false;
    uint64_t moverFrames = 0;
    // The frame's lights: staged for RTXDI this frame, or why not; the grid's emitters.
    bool rtxdiStaged = false;
    std::string rtxdiReason;
    uint32_t gridEmitters = 0;
    // The radiance cache this frame, or why not, and its settings.
    bool cacheOn = false;
    std::string cacheReason;
    float cacheLeastRay = 1.7320508f; // debug.rt_cache_least_ray, in cells
    float cacheMoverRay = 8.0f;       // debug.rt_cache_mover_ray, in cells
    int32_t cacheFill = 1;            // debug.rt_cache_fill
};

std::string pathTracerText(const PathTracerGate& gate, const PathPassRecord& passes);

} // namespace qv
