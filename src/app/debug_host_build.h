#pragma once

// The debug host start-up builds for the debug server once it listens.

#include <string>

namespace qv {

class DebugHost;
class DebugLink;
struct HostObjects;
class System;

namespace rec {
struct CpuContext;
}

// Fills the record: the lifted context, its lookups and status, the idle step, the host's
// command functions and commands (the host setup's, then "render"), and the unresolved
// dispatch report.
DebugHost buildDebugHost(HostObjects& host, rec::CpuContext& ctx);
// Gives the server a copy of the host, with the machine.
void attachDebugHost(DebugLink& server, System& machine, const DebugHost& debugHost);
// Holds the game, showing the text to clients, until one of them says run.
void waitForRunCommand(DebugLink& server, const std::string& text);

} // namespace qv
