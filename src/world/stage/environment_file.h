#pragma once
#include "world/stage/stage_environment.h"

#include <string>
#include <string_view>

namespace qv {

// Reads a stage folder's environment.txt (version 2). A missing file reads as the
// defaults with `present` false; any fault stops the read with one sentence naming the
// file and the line, and leaves `out` at the defaults.
[[nodiscard]] bool readEnvironmentTxt(StageEnvironment& out, const std::string& path, std::string& reason);

// The same over a file's text; `path` only names it in reasons.
[[nodiscard]] bool parseEnvironmentText(StageEnvironment& out, const std::string& path, std::string_view text,
                                        std::string& reason);

// The whole file as the stage export writes it: the header comment, "version 2", the 47
// keys with nine significant digits, and the sun elevation when it is given.
std::string environmentFileText(const StageEnvironment& env);

} // namespace qv
