// What the variable-refresh sources share: the guard around vendor calls, the words of the
// answers and the naming of the window's display.

#include "app/vrr_source.h"

#include <cstring>

namespace qv {

const char* vrrStateWord(VrrState state)
{
    switch (state) {
    case VrrState::Active: return "active";
    case VrrState::NotFollowing: return "on for the display, not following this window";
    case VrrState::Off: return "off";
    case VrrState::OnUnsaid:
        return "switched on for the display (its driver does not say whether it follows this window)";
    default: return "not said";
    }
}

bool callGuarded(void (*function)(void*), void* context)
{
    try {
        function(context);
        return true;
    } catch (...) {
        return false;
    }
}

bool findVrrDisplay(const plat::Window& window, plat::MonitorId monitor, VrrDisplay& display)
{
    display = VrrDisplay{};
    plat::MonitorInfo info;
    if (monitor == 0 || !window.describeMonitor(monitor, info))
        return false;
    std::strncpy(display.name, info.device.c_str(), sizeof display.name - 1);
    return true;
}

} // namespace qv
