#pragma once
// The models report's line of what the frame's rays traced and how.

#include "render/model_pass/model_frame.h"

#include <cstdint>
#include <string>

namespace qv {

struct RaysLineState {
    bool traced = false;         // a frame asked for something by ray
    bool software = false;       // walked by the programs through the frame's own tree
    bool ready = false;          // this frame's tree or top level is there
    uint32_t triangles = 0;      // the placed models'
    std::string reason;          // why there is none, when not ready
    std::string what;            // what the frame traced (tracedByRay), empty for none
    bool ground = false;         // walked in software, the ground traced by its maps as well
    uint32_t worldTriangles = 0; // the world's tree's, walked in software; 0 without one
    uint32_t forestTrees = 0;    // the forest's tree's trees, walked in software; 0 without one
};

// What the programs trace by the frame block's words: the sun's shadows (mfRt.x), the
// reflections (mfRt2.x), the occlusion (mfRt.z), the probes (mfRt10.x) and the light at each
// pixel (mfRt10.w), and the path tracer when it drew, joined as a list; empty when none.
std::string tracedByRay(const ModelFrame& block, bool pathTracer);

// "traced in software through the placed models' N triangles", and the world's tree's, the
// forest's trees and the ground by its maps where the walk took them too.
std::string softwareTraceText(uint32_t modelTriangles, uint32_t worldTriangles, uint32_t forestTrees, bool ground);

std::string raysLineText(const RaysLineState& state);

} // namespace qv
