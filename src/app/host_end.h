#pragma once

// The host setup's end, on every way out of start-up once the window exists and at the
// end of a run: the renderer taken back, the timer resolution and the display mode let go,
// every started renderer stopped and the host's input threads stopped.

namespace qv {

struct HostObjects;

void endHostSetup(HostObjects& host);

} // namespace qv
