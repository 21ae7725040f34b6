#pragma once

// Writes a stage frame out as a stage folder the stage reader opens again: stage.txt with
// what the frame's stage holds, and environment.txt with its prepared atmosphere.

#include <string>

namespace qv {

struct StageFrame;

// False with the reason; a failure after stage.txt was written leaves it in the folder.
[[nodiscard]] bool exportStage(const std::string& folder, const StageFrame& stage, std::string& reason);

} // namespace qv
