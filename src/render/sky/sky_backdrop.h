#pragma once
// The backdrop the engine draws from the title's sky record under the modern sky: whether
// it was drawn in the frame last built, how many frames it was drawn in, and what the last
// fit of the record put into it (its camera, its boundaries and their colours, its glow).

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct SkyRecordFit;

struct SkyBackdrop {
    static constexpr int32_t kDrawnBoundaries = 4;

    bool drawnThisFrame = false;
    uint64_t framesDrawn = 0;    // frames drawn from the record
    uint64_t framesWithGlow = 0; // of those, frames with the sun law's glow
    bool glowFromLaw = false;    // else the record's description gave the glow
    float glowLevels = 0.0f;
    float altitude = 0.0f; // the camera's, in units
    float pitch = 0.0f;    // degrees
    float fromSun = 0.0f;  // the camera's heading from the sun, degrees
    std::string cameraName;
    int32_t boundariesAhead = 0; // drawn, at most kDrawnBoundaries
    int32_t boundariesPast = 0;  // the record's past those drawn
    // 0 the zenith, 1 to 4 the boundaries', 5 the colour below them; red, green, blue 0 to 255.
    std::array<std::array<float, 3>, 6> colours{};
    std::array<bool, 5> glows{}; // entries 1 to 4: the boundary glows
    std::string note;

    // The frame's draw from the fit: the first in a frame counts the frame, and the fit's
    // camera, boundaries and colours are taken.
    void drawnFrom(const SkyRecordFit& fit);
    // A new frame: nothing drawn in it yet.
    void beginFrame() { drawnThisFrame = false; }

    std::string report() const;
};

} // namespace qv
