#pragma once
// The stage lines of a frame built from the console's: the stage record with the console
// frame's own cameras and the models it placed, which a stage record of a game frame does
// not hold itself.

#include <string>

namespace qv {

class SceneResolve;

std::string consoleFrameReport(const SceneResolve& scene);

} // namespace qv
