#pragma once

// The text of the debug command "disc": the disc in the drive, its release, what the game
// asks for and the player's change of discs.

#include <string>

namespace qv {

struct HostObjects;

// False with "no machine" when no console runs.
[[nodiscard]] bool discReport(const HostObjects& host, std::string& out);

} // namespace qv
