#pragma once

// The debug host start-up builds for the debug server once it listens.

#include <string>

namespace qv {

class DebugHost;
class DebugServer;
class HostSetup;
struct HostObjects;
class System;

namespace rec {
struct CpuContext;
}

// Fills the record: the lifted context, its lookups and status, the idle step, the host's
// command functions and commands (the host setup's, then "render"), and the unresolved
// dispatch report.
DebugHost buildDebugHost(HostObjects& host, rec::CpuContext& ctx);
// What of the record the host setup answers: the renderer command, the scene capture and
// whether it must stay attached, and the adapters its Direct3D devices are made on.
void lendSetup(DebugHost& debugHost, HostSetup& setup);
// Gives the server the host, with the machine.
void attachDebugHost(DebugServer& server, System& machine, DebugHost debugHost);
// Holds the game with the text as the reason; the server's start keeps it held until a
// client says run.
void waitForRunCommand(DebugServer& server, const std::string& text);

} // namespace qv
