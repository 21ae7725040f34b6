#pragma once

// The grouping of the terrain's patches into instanced runs: neighbouring patches of one
// group, resolution, distance class and features are drawn by one instanced draw.

#include <cstdint>
#include <vector>

namespace qv {

struct TerrainPatch {
    uint8_t group = 0;
    uint32_t resolution = 0;
    float distance = 0.0f;
    // The patch's four features, in record order.
    bool featureA = false;
    bool featureB = false;
    bool featureC = false;
    bool featureD = false;
};

// The terrain's patches with, per patch, the passes it takes part in (bit 0 the main pass,
// bit 1 the second pass, bit 2 the further passes), and the terrain's fine-detail flag.
struct TerrainPatches {
    std::vector<TerrainPatch> patches;
    std::vector<uint8_t> passMasks;
    bool fineDetail = false;
};

struct PatchRun {
    uint32_t level = 0;
    uint32_t first = 0;
    uint32_t count = 0;
    bool far = false;
    bool featureA = true;
    bool featureB = true;
    bool featureC = true;
    bool featureD = true;

    bool operator==(const PatchRun&) const = default;
};

// The runs of the asked group; in restricted mode the runs of every group whose patches
// take part in the pass kind, at the resolution that pass is capped to. Patches farther
// than distanceLimit (when above 0) are far; without useFlags every feature counts as set.
void patchRuns(const TerrainPatches& terrain, uint8_t group, bool restricted, uint32_t passKind,
               std::vector<PatchRun>& out, float distanceLimit, bool useFlags);

} // namespace qv
