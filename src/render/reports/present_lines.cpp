#include "render/reports/present_lines.h"

#include "base/format_text.h"
#include "render/present/frames_in_flight.h"
#include "render/present/present_state.h"

namespace qv {

std::string framesInFlightReport(const PresentState& state, const FramesInFlight& gate)
{
    using ull = unsigned long long;
    const char* who = state.mode != PresentState::kPaced
                          ? "the driver's own queue (the blocking chain: its Present's wait paces the game)"
                      : gate.driverAsked ? "the driver's own queue (debug.d3d11_in_flight = driver)"
                      : gate.started && !gate.eventQuery
                          ? "the driver's own queue (the device gave no event query)"
                          : "counted here, two at the most (an event query a frame; render/present/frames_in_flight.h)";
    return strprintf("  frames in flight: %s; %llu frames marked, %llu pictures waited for a frame %.1f ms in all, "
                     "%llu answers of not yet, %llu markers that did not answer\n",
                     who, ull(gate.marked), ull(gate.waited), gate.waitedMs, ull(gate.notYet), ull(gate.unanswered));
}

std::string presentsThatDrewReport(uint64_t afterDisplay, uint64_t beforeDisplay)
{
    return strprintf("  presents that drew a frame: %llu after the picture on display went out, %llu before it (the "
                     "frame wrote under it)\n",
                     static_cast<unsigned long long>(afterDisplay), static_cast<unsigned long long>(beforeDisplay));
}

} // namespace qv
