#include "render/present/present_report.h"

#include "render/present/present_state.h"
#include "render/present/present_watchdog.h"

#include <cstdio>

namespace qv {

std::string presentReport(const PresentState& state)
{
    using ull = unsigned long long;
    char line[640];
    if (state.mode != PresentState::kPaced)
        std::snprintf(line, sizeof line,
                      "presents: %llu (%llu at once); the blocking chain, as every player's before 2026-10-26: no "
                      "frame latency object, never torn, its Present waiting inside itself once DXGI's default of "
                      "three are queued",
                      ull(state.presents), ull(state.unsyncedPresents));
    else
        std::snprintf(
            line, sizeof line,
            "presents: %llu (%llu with room the host had found, %llu at once, %llu of them torn where shown "
            "so); the paced chain %s, two pictures queued at most; tearing %s; %llu ungated presents found "
            "no room in a second",
            ull(state.presents), ull(state.prewaitedPresents), ull(state.unsyncedPresents), ull(state.tearingPresents),
            state.waitable ? "says when it has room (its frame latency object)" : "gives no frame latency object",
            state.tearingSupported ? "allowed (DXGI_PRESENT_ALLOW_TEARING at interval 0)" : "not supported here",
            ull(state.roomMisses));
    std::string text = line;
    if (state.remakes != 0)
        text += "; made again for another queue " + std::to_string(state.remakes) + " time(s)";
    return text + presentWatchdogText(state);
}

std::string refreshText(const PresentState& state)
{
    if (state.refreshRate <= 0)
        return "refresh unknown (the display names no rate)";
    return "refresh " + std::to_string(state.refreshRate) + " Hz";
}

} // namespace qv
