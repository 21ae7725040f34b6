#pragma once

// The main report's account of the advanced sun's passes, the same on both Direct3D
// backends: the stages the options ask for with the bloom chain they run over, and what ran
// over the run and this frame.

#include "render/sun/sun_show.h"

#include <cstdint>
#include <string>

namespace qv {

struct RendererOptions;

// What a backend's sun passes made and ran.
struct SunShowRun {
    uint32_t chainWidth = 0; // the bloom chain's level 0
    uint32_t chainHeight = 0;
    uint32_t chainLevels = 0;
    uint64_t composited = 0;  // frames the chain ran
    uint64_t skipped = 0;     // frames with nothing to add
    uint64_t shaftFrames = 0; // frames that drew shafts
    std::string note;         // why the planes or passes could not be made; empty once made
    SunShowStages stages;     // this frame's
};

// The "stages:" and "ran:" lines, each ending in a line feed.
std::string sunShowLines(const RendererOptions& options, const SunShowRun& run);

} // namespace qv
