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
struct PassCamera;
struct WorldViewport;

constexpr uint32_t noDraw = 0xFFFFFFFF;

void resolveFrameModels(SceneResolve& scene, const SceneCapture& capture, const std::vector<DrawCmd>* draws);

// Fills the viewport from the first linked draw whose first vertex was drawn through the
// camera's projection; gives that draw's index, or noDraw (the viewport left alone).
uint32_t findWorldViewport(const SceneResolve& scene, const SceneCapture& capture, const std::vector<DrawCmd>& draws,
                           const PassCamera* camera, WorldViewport& viewport);

} // namespace qv
