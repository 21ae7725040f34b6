#pragma once
// How far a part of a placed model lies from a point: the centre of the part's bounds carried
// by its node's pose and the model's place. The glass sort orders see-through parts by it.

#include <array>
#include <cstdint>
#include <span>

namespace qv {

// A part's bounds: the node it hangs on and its least and greatest corners in that node's
// space.
struct PartBounds {
    uint32_t node = 0;
    std::array<float, 3> least{};
    std::array<float, 3> greatest{};
};

// A placed model's pose: its nodes' matrices in the model's space (16 floats a node, column
// by column, the translation in 12 to 14; used only when they hold one for each of its
// `nodes`), its position, its basis (its axes in the world, column after column) and scale.
struct PartPose {
    std::span<const float> nodePoses;
    size_t nodes = 0;
    std::array<double, 3> position{};
    std::array<float, 9> basis{1, 0, 0, 0, 1, 0, 0, 0, 1};
    float scale = 1.0f;
};

// The centre of the part's bounds in the world, less the reference point.
std::array<double, 3> boundsCentreFrom(const PartBounds& bounds, const PartPose& pose,
                                       const std::array<double, 3>& reference);

} // namespace qv
