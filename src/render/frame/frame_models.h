#pragma once

// The frame's cameras and models from the captured 3D scene: which kept capture frame the
// scene is read from, the per-draw marks, the cameras with their positions, the world's
// viewport, where the stage's scenery goes among the draws, and the sky record's camera.

#include <cstdint>
#include <vector>

namespace qv {

class SceneCapture;
class SceneResolve;
struct DrawCmd;

constexpr uint32_t noDraw = 0xFFFFFFFF;

void resolveFrameModels(SceneResolve& scene, const SceneCapture& capture, const std::vector<DrawCmd>* draws);

} // namespace qv
