#pragma once

// A driver's word on variable refresh for the window's display, as the variable-refresh
// watch hears it and the display pacer takes it.

#include <cstdint>

namespace qv {

// A driver's answer on variable refresh.
enum class VrrState : int32_t {
    Unanswered = 0,
    Active = 1,
    OnNotFollowing = 2, // on for the display, not following this window
    Off = 3,
    OnUnsaid = 4, // on for the display, without saying whether it follows this window
};

// The word the reports print for a driver's answer; any other value is "not said".
const char* vrrStateWord(VrrState state);

} // namespace qv
