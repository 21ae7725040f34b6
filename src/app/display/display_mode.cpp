#include "app/display/display_mode.h"

#include "app/display/host_window.h"

#include <algorithm>
#include <cstdio>

namespace qv {

namespace {

const char* modeChangeWords(plat::ModeChange code)
{
    switch (code) {
    case plat::ModeChange::NeedsRestart: return "DISP_CHANGE_RESTART, the computer must be restarted for it";
    case plat::ModeChange::Failed: return "DISP_CHANGE_FAILED, the driver failed it";
    case plat::ModeChange::BadMode: return "DISP_CHANGE_BADMODE, not a mode this monitor has";
    case plat::ModeChange::NotUpdated: return "DISP_CHANGE_NOTUPDATED";
    case plat::ModeChange::BadFlags: return "DISP_CHANGE_BADFLAGS";
    case plat::ModeChange::BadParam: return "DISP_CHANGE_BADPARAM";
    case plat::ModeChange::BadDualView: return "DISP_CHANGE_BADDUALVIEW";
    default: return "unknown";
    }
}

template <typename... Args>
std::string format(const char* pattern, Args... args)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

} // namespace

std::vector<plat::ScreenMode> listMonitorModes(const plat::Window& window, const std::string& device)
{
    std::vector<plat::ScreenMode> modes;
    for (const plat::ScreenMode& m : window.monitorModes(device))
        if (std::find(modes.begin(), modes.end(), m) == modes.end())
            modes.push_back(m);
    return modes;
}

bool findMonitorMode(const plat::Window& window, const std::string& device, const plat::ScreenMode& wanted,
                     plat::ScreenMode& found, std::string& reason)
{
    bool any = false;
    for (const plat::ScreenMode& m : listMonitorModes(window, device)) {
        if (m.width != wanted.width || m.height != wanted.height)
            continue;
        if (wanted.hz != 0) {
            if (m.hz != wanted.hz)
                continue;
            found = m;
            return true;
        }
        if (!any || m.hz > found.hz)
            found = m;
        any = true;
    }
    if (any)
        return true;
    const std::string rate = wanted.hz != 0 ? "@" + std::to_string(wanted.hz) : std::string();
    reason = format("the monitor this window is on (%s) has no %ux%u%s mode; `display modes` on the debug port "
                    "lists what it has",
                    device.c_str(), wanted.width, wanted.height, rate.c_str());
    reason.resize(std::min<size_t>(reason.size(), 240));
    return false;
}

bool DisplayMode::want(plat::Window& window, const plat::ScreenMode& wanted, std::string& reason)
{
    const std::string name = monitorDeviceName(&window);
    if (wishActive && wantedWidth == wanted.width && wantedHeight == wanted.height && wantedHz == wanted.hz &&
        lookupMonitor == name)
        return true;
    plat::ScreenMode found;
    if (!findMonitorMode(window, name, wanted, found, reason))
        return false;
    const bool sameWish = wishActive && lookupMonitor == name && foundWidth == found.width &&
                          foundHeight == found.height && foundHz == found.hz;
    if (!sameWish && applied)
        putBack(window);
    wantedWidth = wanted.width;
    wantedHeight = wanted.height;
    wantedHz = wanted.hz;
    foundWidth = found.width;
    foundHeight = found.height;
    foundHz = found.hz;
    lookupMonitor = name;
    wishActive = true;
    refusedMonitor.clear();
    return true;
}

void DisplayMode::forget(plat::Window& window)
{
    wishActive = false;
    refusedMonitor.clear();
    if (applied)
        putBack(window);
}

void DisplayMode::putBack(plat::Window& window)
{
    window.changeMode(appliedMonitor, nullptr);
    applied = false;
    ++putBackCount;
}

bool DisplayMode::apply(plat::Window& window, bool inFront, std::string& reason)
{
    if (!wishActive || !inFront) {
        refusedMonitor.clear();
        if (!applied)
            return false;
        putBack(window);
        return true;
    }
    const std::string name = monitorDeviceName(&window);
    if (applied && appliedMonitor == name)
        return false;
    bool changed = false;
    if (applied) {
        putBack(window);
        changed = true;
    }
    if (refusedMonitor == name)
        return changed;
    const auto refuse = [&](const std::string& words) {
        refusedMonitor = name;
        refusal = words;
        ++refusedCount;
        reason = words;
        return changed;
    };
    if (lookupMonitor != name) {
        plat::ScreenMode found;
        std::string missing;
        if (!findMonitorMode(window, name, {wantedWidth, wantedHeight, wantedHz}, found, missing))
            return refuse(missing);
        foundWidth = found.width;
        foundHeight = found.height;
        foundHz = found.hz;
        lookupMonitor = name;
    }
    const plat::ScreenMode mode{foundWidth, foundHeight, foundHz};
    const plat::ModeChange code = window.changeMode(name, &mode);
    if (code == plat::ModeChange::Done) {
        applied = true;
        appliedMonitor = name;
        ++setCount;
        return true;
    }
    return refuse(format("the monitor %s refused %ux%u@%u (ChangeDisplaySettingsEx returned %ld, %s)", name.c_str(),
                         foundWidth, foundHeight, foundHz, long(code), modeChangeWords(code)));
}

std::string DisplayMode::report(const plat::Window& window) const
{
    const std::string name = monitorDeviceName(&window);
    std::string text;
    plat::ScreenMode now;
    if (window.currentMode(name, now))
        text += format("monitor %s: %lux%lu@%lu now\n", name.c_str(), (unsigned long)now.width,
                       (unsigned long)now.height, (unsigned long)now.hz);
    if (wishActive) {
        const std::string rate = wantedHz != 0 ? "@" + std::to_string(wantedHz) : std::string();
        text += format("wanted: %ux%u@%u (named %ux%u%s, looked up on %s)\n", foundWidth, foundHeight, foundHz,
                       wantedWidth, wantedHeight, rate.c_str(), lookupMonitor.c_str());
    } else {
        text += "wanted: the desktop's own mode\n";
    }
    text += format("applied: %s%s; set %u times, put back %u times, refused %u times\n", applied ? "yes on " : "no",
                   applied ? appliedMonitor.c_str() : "", setCount, putBackCount, refusedCount);
    if (!refusedMonitor.empty())
        text += "refused on " + refusedMonitor +
                ", not asked again until the window comes back to the front: " + refusal + "\n";
    return text;
}

} // namespace qv
