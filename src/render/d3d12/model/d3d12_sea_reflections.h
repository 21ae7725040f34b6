#pragma once
// The sea's reflections by ray: what the model pass is asked to trace for the ground's water
// before the ground draws, and the ring of plan-view maps it traces them into, each kept
// with the frame serial it was made for, so that the ground takes only this serial's.

#include "render/d3d12/device/d3d12_texture.h"

#include <array>
#include <cstdint>

namespace qv {

// What the sea is traced for: the frame serial, the ground's eye (world units, y down),
// the reach about it (world units), the parts the rays meet (1 the ground, 2 the buildings,
// 0 all) and how the ground lights what they meet: its gamma, its sun (y down, toward the
// sun) and its light from the sky.
struct SeaTraceAsk {
    uint64_t serial = 0;
    std::array<float, 3> eye{};
    float reach = 0;
    uint8_t parts = 0;
    float gamma = 2.2f;
    std::array<float, 3> sun{0, -1, 0};
    std::array<float, 3> sky{};
};

// One of the ring's maps: each texel the light the flat sea reflects toward the eye there
// (premultiplied by its alpha, 1 where the mirrored ray met something), about the centre
// (x, z) out to the reach; the serial it was made for.
struct SeaReflectionMap {
    D3D12Texture texture;
    uint64_t serial = 0;
    bool made = false;
    std::array<float, 2> centre{};
    float reach = 0;
    uint8_t parts = 0;
};

class SeaReflectionRing {
public:
    static constexpr uint32_t kSide = 256;
    static constexpr size_t kMaps = 3;

    // The map to trace next: the one after the last made.
    SeaReflectionMap& next() { return maps_[(current_ + 1) % kMaps]; }
    // The map just traced becomes the current one.
    void madeNext()
    {
        current_ = (current_ + 1) % kMaps;
        ++traces_;
    }
    // The current map when it was made for this serial, else none.
    SeaReflectionMap* madeFor(uint64_t serial)
    {
        SeaReflectionMap& map = maps_[current_];
        return traces_ > 0 && map.made && map.serial == serial ? &map : nullptr;
    }
    uint64_t traces() const { return traces_; }

private:
    std::array<SeaReflectionMap, kMaps> maps_{};
    size_t current_ = kMaps - 1;
    uint64_t traces_ = 0;
};

} // namespace qv
