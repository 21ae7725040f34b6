#pragma once

// What the world drawn at a render scale below the picture's size (and brought up by an
// upscaler) has counted, and its line in the main report.

#include <cstdint>
#include <string>

namespace qv {

struct RenderScale {
    enum class Mode : uint8_t { off, plain, dlss };

    // "  render scale: ..." with its line feed, and the note on a line of its own after it.
    // The set's size in bytes and the colours carried sample for sample are the caller's.
    std::string report(uint64_t setBytes, uint64_t coloursCarried) const;

    Mode mode = Mode::off;
    float scale = 1.0f;
    // This frame.
    bool ownSet = false;       // the world drawn into its own set of targets
    bool linear = false;       // the world drawn in linear light
    bool modernLinear = false; // the modern world drawn in linear light
    int32_t samples = 1;
    float mipBias = 0.0f;
    float denseMipBias = 0.0f;
    bool jitter = false;
    uint32_t phases = 0;
    float jitterX = 0.0f;
    float jitterY = 0.0f;
    uint64_t jittered = 0;
    // Since the start.
    uint64_t narrowFrames = 0; // drawn at the render scale in 4:3
    uint64_t wideFrames = 0;
    uint64_t modernFrames = 0;
    uint64_t lightFrames = 0;
    uint64_t notDrawn = 0; // worlds not drawn at the render scale
    std::string notDrawnReason;
    uint64_t carries = 0;
    uint32_t carryFromWidth = 0;
    uint32_t carryFromHeight = 0;
    uint32_t carryToWidth = 0;
    uint32_t carryToHeight = 0;
    uint64_t maskTests = 0;            // the game's 2D draws after the world that tested the mask bit
    uint64_t maskTestsLastOwnSet = 0;  // in the last frame drawn so, into the world's own set
    uint64_t maskTestsLastPicture = 0; // in the last frame drawn so, into the picture's targets
    uint64_t worldMaskTests = 0;       // the world's own draws that tested it
    std::string note;
};

} // namespace qv
