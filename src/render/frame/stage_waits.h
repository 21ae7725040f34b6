#pragma once
// Whether the stage a modern frame draws still waits for something, and what: the ground
// still being built, read or stood, the atmosphere's fit or tables not ready, or the
// camera's automatic exposure not yet settled. Both backends ask it before their own
// reasons.

#include <string>

namespace qv {

struct AtmoStage;
class TerrainStage;

// True with the sentence (when a text is given) of the first that holds; false with the
// text emptied. The terrain stage may be absent.
bool stageWaits(const TerrainStage* terrain, const AtmoStage& sky, std::string* reason);

} // namespace qv
