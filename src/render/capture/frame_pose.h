#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv {

struct CaptureFrame;

// The camera of a kept frame as the capture shows it: the rotation the plurality of its
// transforms ran with (or the title's own), its projection, the evidence for both, and
// the camera's movement since an earlier kept frame.
struct FramePose {
    bool valid = false;
    float rotation[9] = {};
    uint32_t support = 0;
    uint32_t runnerUp = 0;
    uint32_t passTransforms = 0;
    uint32_t distinctRotations = 0;
    float orthogonalityError = 0;
    float determinant = 0;
    uint16_t h = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    uint32_t rotationPc = 0;
    uint32_t translationPc = 0;
    bool hasDisplacement = false;
    float displacement[3] = {};
    uint32_t followers = 0;
    uint32_t heldStill = 0;
    uint32_t farCount = 0;
    float distance = 0;
    uint32_t framesBack = 0;
    bool hasFarMedian = false;
    float farMedian[3] = {};
    uint32_t farMedianCount = 0;
    bool fromTitle = false;
    bool audited = false;
    float auditRotation = -1;
    float auditPosition = -1;
    float auditReach = -1;
    bool hasWorldPosition = false;
    float worldPosition[3] = {};
    float titleRotation[9] = {};
    bool hasTitleRotation = false;
    float titlePosition[3] = {};
    bool hasTitlePosition = false;
    bool titleUsable = false;
    float geometryShift[3] = {};
    bool hasGeometryShift = false;
    uint32_t passVotes = 0;
    uint32_t passKeys = 0;
    std::string reason = "not attempted";
};

// The title's part of a frame's pose.
struct TitleCamera {
    float rotation[9] = {};
    bool hasRotation = false;
    float position[3] = {};
    bool hasPosition = false;
};

// The pose of kept frame `depth`, its displacement from the geometry and, when the title
// keeps its own camera, from the title with the geometry's as an audit beside it.
FramePose poseAtDepth(const std::array<CaptureFrame, 4>& frames, uint64_t depth, bool audit);

// The angle in degrees between two rotations (nine entries each, row by row).
float rotationAngle(const float* a, const float* b);

// The pose as report lines, without a trailing line break.
std::string describePose(const FramePose& pose);

} // namespace qv
