#pragma once
// What the sky stage drew of the frame's sky, for the reports: the stars as points with the
// light each carries, and per scene part the primitives of its layer with their depths.

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct PartDepths;
struct SkyElements;

struct SkyStageStats {
    struct Layer {
        uint32_t primitives = 0;
        float nearDepth = 0.0f;
        float farDepth = 0.0f;
        float primitiveDepth = 0.0f; // one of the layer's own primitives (the median)
        float fadedDepth = 0.0f;     // the depth its outer edge fades in over; 0 or less: none
    };

    // From the frame's sorted sky elements and the depth tally of the draws they were
    // sorted from.
    void take(const SkyElements& elements, const PartDepths& depths);
    // One line without its newline.
    std::string describe() const;

    uint32_t points = 0;
    float pointLight = 0.0f; // relative to one console pixel
    std::array<Layer, 22> layers{};
};

} // namespace qv
