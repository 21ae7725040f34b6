#pragma once

// The sky's own elements of a frame: the stars the title drew and its horizon bank and
// cloud layers, as screen elements, sorted from what the frame's draws collected.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// A star as captured: its screen place and colour.
struct StarRecord {
    float x = 0.0f;
    float y = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

constexpr size_t kSkyLayerSlots = 22;

struct SkyElements {
    struct Slot {
        uint32_t kind = 0; // 0: an empty slot
        float from = 0.0f;
        float to = 0.0f;
        float median = 0.0f;
        float share = 0.0f;
    };

    std::vector<StarRecord> stars;
    std::array<Slot, kSkyLayerSlots> slots{};
    float radialTotal = 0.0f;
    uint32_t starCount = 0;
};

// The sun's glow over the sky as the layers' sort weighs it: the radius, the glow's inner
// and outer radii, its falloff radius and its weight.
struct SkyGlow {
    float radius = 0.0f;
    float inner = 0.0f;
    float outer = 0.0f;
    float falloff = 0.0f;
    float weight = 0.0f;
};

// Sorts the frame's samples of each layer slot (the depth spans its draws of that part
// drew, reordered here) and its stars into the elements: each slot's median sample and
// share (the layer share at most 1 of its span), and the radial total of the glow scaled
// by totalScale; the stars are copied. False when the frame drew no stars and no layer.
bool sortSkyLayers(std::array<std::vector<float>, kSkyLayerSlots>& samples, const std::vector<StarRecord>& stars,
                   const SkyGlow& glow, float totalScale, float layerShare, SkyElements& out);

} // namespace qv
