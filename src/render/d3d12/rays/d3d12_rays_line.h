#pragma once
// The models report's line of how the frame's rays were traced.

#include <cstdint>
#include <string>

namespace qv {

struct RaysLineState {
    bool traced = false;   // a frame asked for something by ray
    bool software = false; // walked by the programs through the frame's own tree
    bool ready = false;    // this frame's tree or top level is there
    uint32_t triangles = 0;
    std::string reason; // why there is none, when not ready
};

std::string raysLineText(const RaysLineState& state);

} // namespace qv
