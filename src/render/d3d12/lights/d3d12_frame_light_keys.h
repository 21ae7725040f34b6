#pragma once
// The frame's lights numbered so that a light can be found again in the next frame: a key
// for every light ReSTIR DI resamples, and the map between this frame's numbers and the
// last frame's that the shaders read (t70).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qv {

// A light's world position and its reach; two keys match only when all four are equal.
struct FrameLightKey {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double reach = 0.0;
    auto operator<=>(const FrameLightKey&) const = default;
};

// One light of the model frame's list as the numbering reads it.
struct FrameLightEntry {
    std::array<double, 3> position{};
    float reach = 0.0f;
    int32_t measuredTable = -1; // 0 or more: a measured table's lamp, which ReSTIR DI leaves out
};

constexpr float kLampMapUnset = -1.0f;

// The keys of the lights with a reach above 0 and no measured table, in list order.
std::vector<FrameLightKey> frameLightKeys(std::span<const FrameLightEntry> lights);

// The lamp map: max(current keys, last frame's lights, 1) float4 of -1; entry i .x the last
// frame's number of this frame's light i, entry j .y this frame's number of the last
// frame's light j. A key found twice in the last frame keeps its first number.
std::vector<float> lampMap(std::span<const FrameLightKey> current, std::span<const FrameLightKey> previous,
                           uint32_t lastLightCount);

} // namespace qv
