#pragma once
// The presents and the swap chain's behaviour in one line, for the renderer's reports and
// the Direct3D 11 backend's start-up line.

#include <string>

namespace qv {

class PresentState;

// One line without indent or newline, the present state's notes at its end.
std::string presentReport(const PresentState& state);

// The display's refresh as the reports name it: "refresh 60 Hz", or "refresh unknown (the
// display names no rate)" while the window's display gives none (a virtual X screen does not).
std::string refreshText(const PresentState& state);

} // namespace qv
