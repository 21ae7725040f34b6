#pragma once

// The camera a frame's world is drawn from, as the model frame, the motion vectors and the
// reports take it: the ground's camera when the ground is drawn, else a positioned camera of
// the frame's passes under the projection of the world camera's own pass or the frame's
// stated one, and in words which of them it is.

#include "render/frame/projection_camera.h"

#include <optional>
#include <vector>

namespace qv {

struct CameraSource {
    bool positioned = false;
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // row by row
    float position[3] = {};
    float lensH = 0.0f; // 0 when there is no projection
    float screenOffset[2] = {};
    float lensScale = 1.0f;
    float groundScale = 0.0f;
    const char* source = "no camera: neither the ground nor a positioned camera with its own pass's projection";
};

// A GTE projection as a frame states it.
struct LensProjection {
    float h = 0.0f;
    float lensScale = 1.0f;
    float offset[2] = {}; // whole part
    float fraction[2] = {};
};

// The ground's camera, as the tile set or the built ground holds it.
struct GroundViewCamera {
    float rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float position[3] = {};
    float lensH = 0.0f;
    float offset[2] = {}; // whole part
    float fraction[2] = {};
};

// From the ground's camera when given; else from the pass camera (when in use and
// positioned) under the own pass's projection, or the stated one.
CameraSource makeCameraSource(const std::optional<GroundViewCamera>& ground, const ProjectionCamera* passCamera,
                              const std::optional<LensProjection>& ownPass, const std::optional<LensProjection>& stated,
                              float groundScale);

// What the frame's camera is chosen from: whether the ground is drawn and its camera, the
// scale values of a tile set, a built ground and the scene, the pass cameras and the two
// projections.
struct CameraSourceInputs {
    bool groundDrawable = false;
    GroundViewCamera groundCamera;
    bool groundIsTileSet = false;
    std::optional<float> tileSetScale; // when the tile set is loaded
    std::optional<float> builtScale;   // when there is a built ground
    std::optional<float> sceneScale;   // the scene's own scale value, when it has one
    std::vector<ProjectionCamera> passCameras;
    std::optional<LensProjection> ownPass;
    std::optional<LensProjection> stated;
};

CameraSource describeCameraSource(const CameraSourceInputs& inputs);

} // namespace qv
