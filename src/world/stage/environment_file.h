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

// False, naming the first value outside its range ("environment value NAME is outside its
// supported range"), when the environment holds one; true when every value is in range.
[[nodiscard]] bool checkEnvironmentRanges(const StageEnvironment& env, std::string& reason);

// The stage export's environment.txt at path: with a prepared atmosphere its values are
// checked and the file written whole through a temporary ("cannot write PATH: ..."); without
// one a file an earlier export left there is removed (a missing file is no fault).
[[nodiscard]] bool writeEnvironmentTxt(const StageEnvironment& env, const std::string& path, std::string& reason);

} // namespace qv
