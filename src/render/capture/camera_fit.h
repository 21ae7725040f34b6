#pragma once

#include "render/capture/capture_records.h"
#include "render/capture/pass_camera.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qv {

// The identity of a projection pass: two transforms are in one pass when all four agree.
struct ProjectionKey {
    uint16_t h = 0;
    int32_t ofx = 0;
    int32_t ofy = 0;
    uint8_t shift = 0;

    auto operator<=>(const ProjectionKey&) const = default;
};

struct ProjectionKeyHash {
    std::size_t operator()(const ProjectionKey& key) const;
};

using ProjectionCounts = std::unordered_map<ProjectionKey, uint32_t, ProjectionKeyHash>;

// Recovers a frame's cameras from the transforms the GTE ran with: the transforms are
// grouped into passes by their projection, and a pass's camera rotation is the one most
// of its transforms share (each object has a rotation of its own, the world the camera's).
struct CameraFit {
    // Whether the title's rotation agrees with a rotation: every entry within sin 15 degrees.
    static constexpr float agreement = 0.25881904f;

    // One camera per pass that yields a plurality, the pass with the most vertices first;
    // gives the count.
    static uint32_t passCameras(const CaptureFrame& frame, std::vector<PassCamera>& cameras);
    // Every vertex record votes for its transform's pass; every transform's pass is present.
    static void countTransforms(const CaptureFrame& frame, ProjectionCounts& counts);
    // Fills the camera from the pass; false with the camera's reason when it has no plurality.
    static bool pluralityTransform(const CaptureFrame& frame, const ProjectionKey& key, uint32_t vertexUses,
                                   uint32_t passCount, PassCamera& camera);
    // The value at index n/2 of the values in ascending order, 0 for none; the list is used up.
    static uint16_t medianOf(std::vector<uint16_t>& values);
    // The middle of the frame's far geometry, when it has enough of it, as the camera's estimate.
    static void solve(const CaptureFrame& frame, PassCamera& camera);
    // The largest entry difference between the title's rotation the camera carries and the
    // rotation; 2 when it carries none.
    static float rotationGap(const PassCamera& camera, const float* rotation);
    // Every valid camera whose title pose has a position and a rotation agreeing with the
    // camera's takes the title's position.
    static void takeTitlePositions(std::vector<PassCamera>& cameras);
};

} // namespace qv
