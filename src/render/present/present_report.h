#pragma once
// The presents and the swap chain's behaviour in one line, for the renderer's reports and
// the Direct3D 11 backend's start-up line.

#include <string>

namespace qv {

class PresentState;

// One line without indent or newline, the present state's notes at its end.
std::string presentReport(const PresentState& state);

} // namespace qv
