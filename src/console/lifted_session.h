#pragma once

#include "console/cpu_context.h"

namespace qv {
class System;
} // namespace qv

namespace qv::rec {

class Runtime;

// One run of lifted code on a console, for the session's scope: the context is made
// fresh with the registers the console's loaded program starts with and bound to the
// runtime; the runtime is bound to the console and takes its BIOS calls to the console's
// BIOS. At its end the runtime's hooks and the BIOS's calls of guest code (which a run
// may point at the context) are emptied and both are unbound again; the runtime keeps
// its program and what the dispatcher recorded.
class LiftedSession {
public:
    LiftedSession(Runtime& runtime, System& machine);
    ~LiftedSession();
    LiftedSession(const LiftedSession&) = delete;
    LiftedSession& operator=(const LiftedSession&) = delete;

    Runtime& runtime;
    System& machine;
    CpuContext ctx;
};

} // namespace qv::rec
