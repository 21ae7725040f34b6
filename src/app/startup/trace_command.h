#pragma once

// The trace command: starts and stops a GPU trace, the scene trace beside it and, carried on
// to files named after it, the performance record and the input history. F6, the debugger's
// `trace` and "--record-gpu" all come here; it runs on the main thread between frames.

#include <string>

namespace qv {

class HostSetup;
class SceneTraceWriter;
class System;

struct TraceParts {
    // Null: no machine yet.
    System* machine = nullptr;
    HostSetup& setup;
    SceneTraceWriter& sceneTrace;
    // The release the title profile read, written into the GPU trace.
    const std::string& release;
};

// The argument: empty toggles, "?" asks, "stop" stops, a path starts there (or stops the
// running trace). The text for the caller goes to out.
bool traceCommand(TraceParts& parts, const std::string& argument, std::string& out);

} // namespace qv
