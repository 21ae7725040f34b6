#pragma once
// The objects section of the frame topic: what became of the title's objects, its stores and
// its effects in the last frame the game drew.

#include <string>

namespace qv {

class SceneResolve;

std::string describeSceneObjects(const SceneResolve& scene);

} // namespace qv
