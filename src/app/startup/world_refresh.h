#pragma once

// The host world as the frame's work and the `world` command reach it.

namespace qv {

struct HostObjects;
class System;

// Once a frame, before the renderer takes it: the title's world asked, kept and stepped.
void refreshWorld(HostObjects& host, System& machine);
// The `world` command's answers, from the host world.
void addWorldReport(HostObjects& host);

} // namespace qv
