// What the variable-refresh sources share: the guard around vendor calls and the naming of
// the window's display.

#include "app/vrr/vrr_source.h"

#include <cstring>

namespace qv {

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
