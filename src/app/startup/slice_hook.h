#pragma once

// Where the host lives while the lifted title runs: the slice hook follows the title's
// overlays, advances the console's devices, lets the pacer present between frames, does
// the frame's host work at each frame mark and delivers a pending interrupt.

#include <cstdint>

namespace qv {

struct HostObjects;
class System;

namespace rec {
struct CpuContext;
}

// Thrown out of the lifted code when the run must end: the window closed or the debug
// server asked to quit.
struct Quit {};

// One slice of the given host and console: start-up's slice hook.
void vblankHook(HostObjects& host, System& machine, rec::CpuContext& ctx);
// The frame's host work, in its order, at a frame mark.
void frameWork(HostObjects& host, System& machine);

} // namespace qv
