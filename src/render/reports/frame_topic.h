#pragma once
// The frame topic of the renderer reports: what the scene resolve did with the last console
// frame it built - the console's fog, the palettes, the build's times, the ground under the
// composite, the sun record, the stage's scenery, the camera and the object list.

#include <string>

namespace qv {

class SceneResolve;
struct BuildTimings;

// The two build lines, the last build and the worst since the last ask, or an empty text
// before the first build; the worst is cleared, so that the next build becomes it.
std::string buildTimingsReport(BuildTimings& timings);

// The section, every line with its line feed. Not const: it clears the worst build.
std::string frameTopic(SceneResolve& scene);

} // namespace qv
