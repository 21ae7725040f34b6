#pragma once

// The host keys that hold and step the run: they ask the debug server, with a client or
// without one, as its `pause`, `run` and `step` commands do.

namespace qv {

class DebugServer;
struct HostKeyActions;

// P holds the run (and prints what `pause` answers) or lets it go; F3, F4 and F5 step 1, 10
// and 60 frames; F1 and F8 say that no trace replay runs to step back through.
void addRunKeys(HostKeyActions& actions, DebugServer& debug);

} // namespace qv
