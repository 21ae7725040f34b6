#pragma once

// The end of a run that reached the title: the host shut down, the stop and the run's
// counts printed, and the unresolved dispatch targets reported and written.

#include <string>

namespace qv {

struct HostObjects;
class System;

struct RunStop {
    std::string reason;
    int exitCode = 0;
};

// The exit code of the run.
int endRun(HostObjects& host, System& machine, const RunStop& stop, const std::string& unresolvedPath);

} // namespace qv
