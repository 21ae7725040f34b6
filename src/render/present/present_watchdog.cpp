#include "render/present/present_watchdog.h"

#include "render/present/present_state.h"

namespace qv {

std::string presentWatchdogText(const PresentState& state)
{
    std::string text;
    if (state.failureName)
        text += "; the device lost at present " + std::to_string(state.failureAt) + " (" + state.failureName +
                ", found by " + state.failureWhat + "): nothing presented or drawn since";
    if (state.stalls != 0)
        text += "; " + std::to_string(state.stalls) +
                " time(s) three seconds of waits that ran out one after another, the device not lost (the last for " +
                state.stallWhat + ")";
    return text;
}

} // namespace qv
