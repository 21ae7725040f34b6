#include "app/startup/run_keys.h"

#include <cstdio>

#include "app/debug/debug_server.h"
#include "app/input/host_keys.h"

namespace qv {

void addRunKeys(HostKeyActions& actions, DebugServer& debug)
{
    actions.pause = [&debug] {
        if (debug.paused) {
            debug.release(0);
            return;
        }
        debug.askPause(false);
        std::fputs(debug.status().c_str(), stdout);
    };
    actions.step = [&debug](int32_t frames) { debug.release(frames); };
    actions.stepBack = [](int32_t frames) {
        std::printf("step back %d frame%s: no trace replay is running, so there is no earlier frame to go back to\n",
                    int(frames), frames == 1 ? "" : "s");
    };
}

} // namespace qv
