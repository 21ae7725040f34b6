#pragma once
// The stage lines of the frame the scene resolve holds: the stage record with the models the
// scene placed, which the record does not hold itself, and for a frame built from the
// console's the frame builder's own cameras.

#include <string>

namespace qv {

class SceneResolve;

std::string consoleFrameReport(const SceneResolve& scene);

} // namespace qv
