#pragma once
// Whether this frame's advanced ground is shaded by the rate image measured from the frame
// before, why not when it is not, the counts of frames so, and the renderer report's line.

#include <cstdint>
#include <string>

namespace qv {

// What the frame's decision is taken from.
struct RateFrameFacts {
    bool enabled = false;       // renderer.vrs
    uint32_t tier = 0;          // the device's variable-rate shading tier
    uint32_t tile = 0;          // the device's rate-image tile, in pixels; 0: none named
    bool advancedWorld = false; // the frame draws the advanced world
    bool ratesMeasured = false; // a rate image exists and a picture was measured into it
};

struct D3D12RateState {
    bool shaded = false;
    bool enabled = false;
    bool readBack = false; // the rate image was read back by the picture dump
    std::string reason = "renderer.vrs is off";
    uint32_t tilePixels = 0;
    uint64_t framesShaded = 0;
    uint64_t framesNot = 0;
    uint64_t framesMeasured = 0;
    uint64_t tiles1x1 = 0;
    uint64_t tiles2x2 = 0;
    uint64_t tiles4x4 = 0;

    // The decision at the start of a frame: the first reason that holds, else shaded.
    void decide(const RateFrameFacts& facts);
    // "  vrs: ..." with its line feed; levels[0] is debug.vrs_levels, levels[1] a third of it.
    std::string describe(const float levels[2], bool has4x4) const;
};

} // namespace qv
