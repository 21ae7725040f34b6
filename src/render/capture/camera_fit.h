#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace qv {

struct CaptureFrame;
struct FramePose;

// The identity of a projection pass: two transforms are in one pass when all four agree.
struct ProjectionKey {
    uint16_t h = 0;
    int32_t ofx = 0;
    int32_t ofy = 0;
    uint8_t shift = 0;

    auto operator<=>(const ProjectionKey&) const = default;
};

// Recovers a frame's camera from the transforms the GTE ran with: the transforms are
// grouped into passes by their projection, and a pass's camera rotation is the one most
// of its transforms share (each object has a rotation of its own, the world the camera's).
struct CameraFit {
    // Every record votes for its transform's pass; every transform's pass is present.
    static void countTransforms(const CaptureFrame& frame, std::map<ProjectionKey, uint32_t>& votes);
    // Fills the pose from the pass; false with the pose's reason when it has no plurality.
    static bool pluralityTransform(const CaptureFrame& frame, const ProjectionKey& key, uint32_t votes, uint32_t keys,
                                   FramePose& pose);
    // The middle of the frame's far geometry, when it has enough of it.
    static void solve(const CaptureFrame& frame, FramePose& pose);
    // The value at index n/2 of the values in ascending order, 0 for none; the list is used up.
    static uint16_t upperMedian(std::vector<uint16_t>& values);
    // Whether the title's copy agrees with a rotation: every entry within sin 15 degrees.
    static constexpr float agreement = 0.25881904f;
};

struct TransformVote {
    // The largest magnitude among the entries of R^T R - I, and det R.
    static void checkRotation(FramePose& pose);
};

} // namespace qv
