#pragma once
// The models the frame building put somewhere else between frames: a total count and the
// last 256 moves, oldest first, for the renderer's "jumps" report.

#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace qv {

struct ModelJump {
    uint64_t frame = 0;
    uint64_t key = 0; // top byte the kind, low 32 bits the instance
    std::array<double, 3> from{};
    std::array<double, 3> to{};
    double distance = 0.0;      // world units
    double eyeDistance = -1.0;  // world units; negative: no eye
    float unitsPerMetre = 0.0f; // 0 or less: 1
};

class ObjectList;

class ModelJumpLog {
public:
    static constexpr size_t kept = 256;

    // The moves the object list logged, with its count of them all; distances in world
    // units, told in metres at the scale (0 or less: 1).
    static ModelJumpLog fromObjects(const ObjectList& objects, float unitsPerMetre);

    void add(const ModelJump& jump);
    uint64_t total() const { return total_; }
    const std::deque<ModelJump>& moves() const { return moves_; }
    std::string describe() const;

private:
    uint64_t total_ = 0;
    std::deque<ModelJump> moves_;
};

} // namespace qv
