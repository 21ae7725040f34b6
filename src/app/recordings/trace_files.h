#pragma once

// The files a trace started at a path writes beside the GPU trace: the scene trace, the
// performance record and the input history, each named after the trace.

#include <string>

namespace qv {

class RunFiles;

// The four files a trace started at a path writes, made new through the run's own-files
// guard, for a path a client of the debug port named; false with the refusal.
[[nodiscard]] bool claimTraceFiles(RunFiles& files, const std::string& path, std::string& reason);

} // namespace qv
