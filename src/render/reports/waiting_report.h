#pragma once

// Whether the world a backend draws still waits for its ground, its atmosphere or the
// camera's exposure to settle, and the sentence of the first that does.

#include <string>

namespace qv {

class AtmoStage;
class TerrainStage;

// The ground's own reason while it is built, read or stood; then the atmosphere's while its
// fit or table is not ready; then the exposure while it is metered and fewer than two
// readings in a row left it alone. False, the text empty, when none waits; no text is made
// without one to fill.
bool worldWaiting(const TerrainStage* terrain, const AtmoStage& sky, std::string* reason);

} // namespace qv
