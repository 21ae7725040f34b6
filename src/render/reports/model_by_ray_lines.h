#pragma once
// The model pass report's lines on its work by ray: what it traced this frame and over the
// run, the reflections' table, and the world's buildings the occlusion's rays take.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct ModelByRayRecord {
    bool ranThisFrame = false;
    std::string whyNot; // why the ray work did not run this frame
    uint64_t frames = 0, groundShadowFrames = 0;
    // The strengths that switch its parts, the rays a probe and at each pixel.
    float sunShadow = 0, occlusion = 0, reflections = 0, gi = 0;
    float probeRays = 0, pixelRays = 0;
    uint64_t giFrames = 0;
    uint32_t framesKept = 0;
    std::string pathRefusal;
    bool cacheRuns = false;
    uint64_t cacheFrames = 0;
    std::string cacheWhyNot, lampShadows;
    uint32_t topInstances = 0, worldInstances = 0, structures = 0;
    size_t spheres = 0;
    std::array<double, 3> eye{};
    double structureMs = 0, lastStructureMs = 0;
    uint64_t built = 0, builtInPlace = 0;
    std::string programs;
    // The reflections' table, when built.
    bool tableBuilt = false;
    size_t geometries = 0, views = 0;
    uint32_t tableFirst = 0;
    // The world's buildings' boxes (low corner, high corner) and their grid.
    std::vector<std::array<float, 6>> boxes;
    uint32_t columns = 0, rows = 0;
    float cellSize = 0, reach = 0, largestRadius = 0;
    uint64_t nearFrames = 0;
    std::string lastMet; // "the last met: ..." once a box was met
};

// The "  by ray (phase 6): " line when a frame was drawn by ray or a reason says why not,
// then the reflections' table's and the buildings' lines where they apply.
std::string modelByRayLines(const ModelByRayRecord& r);

} // namespace qv
