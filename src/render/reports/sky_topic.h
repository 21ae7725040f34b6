#pragma once
// The sky section of the frame topic: what became of the console's sky parts since
// modern.sky last changed, the backdrop, the sky stage, the prepared world and, under the
// advanced sky, the atmosphere.

#include <string>

namespace qv {

class SceneResolve;

std::string skyTopic(const SceneResolve& scene);

} // namespace qv
