// The host setup's variable-refresh watch: the pacer asks it once a vblank for the window's
// monitor, and the window's changes of front state or monitor make it ask the drivers again.

#include "app/startup/host_setup.h"

#include "app/display/host_window.h"
#include "platform/log.h"

namespace qv {

void HostSetup::joinVrrWatch()
{
    display.askVrrAgain = [this] { vrrWatch.askAgain(); };
    // On the watch's query thread, which the window outlives.
    vrrWatch.findDisplay = [this](plat::MonitorId monitor, VrrDisplay& found) {
        if (window && window->window)
            return findVrrDisplay(*window->window, monitor, found);
        found = VrrDisplay{};
        return false;
    };
}

VrrState HostSetup::askVrr()
{
    const plat::MonitorId monitor = window && window->window ? window->window->monitor() : 0;
    const VrrState state = vrrWatch.ask(monitor);
    // A machine without any vendor's library is told once, not on every pass.
    if (!noVrrSourceSaid && vrrWatch.noSourceOpens()) {
        noVrrSourceSaid = true;
        logLine("vrr", "%s", vrrStatusReport(vrrWatch).c_str());
    }
    return state;
}

std::string HostSetup::timingsText()
{
    return hooks.worldTimings ? hooks.worldTimings() : std::string();
}

std::string HostSetup::driverWordText()
{
    return vrrWatch.driverWord();
}

} // namespace qv
