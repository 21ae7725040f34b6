#pragma once

// A console frame's cameras as the stage record and the sun keep them: each camera the
// camera fit found for a projection, with its lens and its position when it has one.

#include <vector>

namespace qv {

struct FrameCamera;
struct PassCamera;

FrameCamera frameCameraOf(const PassCamera& pass);
// The cameras of a frame's passes, in the passes' order; out is emptied first.
void frameCamerasOf(const std::vector<PassCamera>& passes, std::vector<FrameCamera>& out);

} // namespace qv
