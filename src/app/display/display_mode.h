#pragma once
#include "platform/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The exclusive display mode the settings wish for, and what was done about it: the
// monitor's mode is switched while the window is in front and put back when it leaves
// or the wish goes; a monitor that refuses is not asked again until the window has been
// in the back once.
class DisplayMode {
public:
    uint32_t wantedWidth = 0;
    uint32_t wantedHeight = 0;
    uint32_t wantedHz = 0; // 0: any rate
    uint32_t foundWidth = 0;
    uint32_t foundHeight = 0;
    uint32_t foundHz = 0;
    bool wishActive = false;
    bool applied = false;
    std::string lookupMonitor;
    std::string appliedMonitor;
    std::string refusedMonitor;
    std::string refusal;
    uint32_t setCount = 0;
    uint32_t putBackCount = 0;
    uint32_t refusedCount = 0;

    // Wishes for a mode on the window's monitor; changes no mode yet.
    [[nodiscard]] bool want(plat::Window& window, const plat::ScreenMode& wanted, std::string& reason);
    // Drops the wish and puts the desktop's mode back when one was set.
    void forget(plat::Window& window);
    // Sets or puts back the mode for the wish and the front state; true when the mode
    // was changed or put back. A refusal comes out in `reason`.
    [[nodiscard]] bool apply(plat::Window& window, bool inFront, std::string& reason);
    // The last lines of the `display` command.
    std::string report(const plat::Window& window) const;

private:
    void putBack(plat::Window& window);
};

// The 32-bit modes a monitor offers, each once, in the system's order.
std::vector<plat::ScreenMode> listMonitorModes(const plat::Window& window, const std::string& device);
// The monitor's mode for a wish: the exact rate when one is named, else the highest.
[[nodiscard]] bool findMonitorMode(const plat::Window& window, const std::string& device,
                                   const plat::ScreenMode& wanted, plat::ScreenMode& found, std::string& reason);

} // namespace qv
