#include "app/display/display_output.h"

#include "app/display/host_window.h"
#include "app/settings/graphics_settings.h"
#include "app/settings/settings_keys.h"
#include "base/ascii_case.h"
#include "base/yes_no_word.h"
#include "platform/log.h"

#include <cmath>
#include <cstdio>

namespace qv {

namespace {

bool isFullscreenWord(const std::string& word)
{
    return word == "borderless" || word == "exclusive" || readYesNoWord(word) == true;
}

// "WxH@Hz" or "WxH", nothing before or after; true with the numbers.
bool readMode(const std::string& text, plat::ScreenMode& mode)
{
    unsigned w = 0, h = 0, hz = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%ux%u@%u%n", &w, &h, &hz, &used) == 3 && size_t(used) == text.size()) {
        mode = {w, h, hz};
        return true;
    }
    used = 0;
    if (text.find('@') == std::string::npos && std::sscanf(text.c_str(), "%ux%u%n", &w, &h, &used) == 2 &&
        size_t(used) == text.size()) {
        mode = {w, h, 0};
        return true;
    }
    return false;
}

} // namespace

const char kDisplayCommandHelp[] = "[modes]  the display's mode under the window - set, wanted, put back - and "
                                   "`modes` what the monitor offers (app/display/display_mode)";

DisplaySettings readDisplaySettings(const GraphicsSettings& store)
{
    DisplaySettings s;
    s.fullscreen = store.getString(setting::displayFullscreen);
    s.output = store.getString(setting::displayOutput);
    s.width = store.getInt(setting::displayWidth);
    s.height = store.getInt(setting::displayHeight);
    const auto asked = store.values.find(setting::renderSize.name);
    if (asked != store.values.end())
        s.renderSize = asked->second;
    return s;
}

int32_t DisplayOutput::windowWidth() const
{
    if (commandWidth > 0)
        return commandWidth;
    if (settings.width > 0)
        return settings.width;
    return 320 * (scale + (scale & 1));
}

int32_t DisplayOutput::windowHeight() const
{
    if (commandHeight > 0)
        return commandHeight;
    if (settings.height > 0)
        return settings.height;
    return 240 * (scale + (scale & 1));
}

std::string DisplayOutput::fullscreenWord() const
{
    if (!fullscreenOverride.empty())
        return fullscreenOverride;
    if (commandWidth <= 0 || commandHeight <= 0)
        return settings.fullscreen;
    return "off";
}

void DisplayOutput::takeWindow(HostWindow& hostWindow)
{
    window = &hostWindow;
    if (hostWindow.window && !hostWindow.notificationsWatched)
        hostWindow.notificationsWatched = hostWindow.window->watchSessionAndPower();
    hostWindow.frontChanged = [this](bool inFront) {
        if (askVrrAgain)
            askVrrAgain();
        if (applyExclusiveMode(inFront))
            window->fitToMonitor();
    };
}

void DisplayOutput::applyDisplayOutput()
{
    if (!window || !window->window)
        return;
    plat::Window& platformWindow = *window->window;
    const std::string word = fullscreenWord();
    const bool fullscreen = isFullscreenWord(word);
    const std::string& output = settings.output;

    std::string reason;
    const bool exclusive = word == "exclusive" && output != "desktop" && output != "current" && output != "auto";
    bool wished = false;
    if (exclusive) {
        plat::ScreenMode wanted;
        if (!readMode(output, wanted) || wanted.width == 0 || wanted.height == 0)
            reason = "display.output '" + output + "' is not WxH or WxH@Hz";
        else
            wished = mode.want(platformWindow, wanted, reason);
    }
    if (!wished)
        mode.forget(platformWindow);

    if (reason != lastReason) {
        if (!reason.empty())
            logStatus("display", "%s; the desktop's own mode instead", reason.c_str());
        lastReason = reason;
    }

    if (fullscreen != window->coversMonitor) {
        if (fullscreen)
            enterFullscreen();
        else
            leaveFullscreen();
    }
    applyExclusiveMode(platformWindow.inFront());
    window->fitToMonitor();

    if (!window->coversMonitor && commandWidth <= 0) {
        int32_t width = 0, height = 0;
        platformWindow.clientSize(width, height);
        if (width != windowWidth() || height != windowHeight())
            window->setClientSize(windowWidth(), windowHeight());
    }
}

void DisplayOutput::enterFullscreen()
{
    plat::Rect monitor;
    if (!window->monitorRect(monitor))
        return;
    plat::Window& w = *window->window;
    window->savedStyle = w.style();
    window->savedRect = w.rect();
    w.setStyle(plat::WindowStyle::Borderless);
    w.setRect(monitor, true);
    w.show();
    window->coversMonitor = true;
}

void DisplayOutput::leaveFullscreen()
{
    plat::Window& w = *window->window;
    w.setStyle(window->savedStyle.value_or(plat::WindowStyle::Framed));
    w.setRect(window->savedRect, false);
    w.show();
    window->coversMonitor = false;
}

bool DisplayOutput::applyExclusiveMode(bool inFront)
{
    if (!window || !window->window)
        return false;
    std::string reason;
    const bool changed = mode.apply(*window->window, inFront, reason);
    if (!reason.empty())
        logStatus("display", "%s; the desktop's own mode instead", reason.c_str());
    return changed;
}

void DisplayOutput::toggleFullscreen()
{
    if (isFullscreenWord(fullscreenWord()))
        fullscreenOverride = "off";
    else
        fullscreenOverride = settings.fullscreen == "exclusive" ? "exclusive" : "borderless";
    applyDisplayOutput();
}

RenderSize DisplayOutput::renderSize() const
{
    int32_t clientW = 0, clientH = 0;
    if (window && window->window)
        window->window->clientSize(clientW, clientH);
    const bool full = isFullscreenWord(fullscreenWord());

    long long askedW = 0, askedH = 0;
    std::string source = setting::renderSize.name;
    unsigned w = 0, h = 0;
    if (settings.renderSize && std::sscanf(settings.renderSize->c_str(), "%ux%u", &w, &h) == 2) {
        askedW = w;
        askedH = h;
    }
    if (askedW == 0 || askedH == 0) {
        if (!full)
            return {0, 0, "the window's own size"};
        askedW = settings.width;
        askedH = settings.height;
        source = "display.width x height";
    }
    char text[256];
    if (askedW <= 0 || askedH <= 0 || clientW <= 0 || clientH <= 0 || (askedW == clientW && askedH == clientH))
        return {0, 0, "the screen's own resolution"};
    if (askedW > clientW || askedH > clientH) {
        std::snprintf(text, sizeof text, "the screen's own resolution: %s %lldx%lld is larger than the screen's %ux%u",
                      source.c_str(), askedW, askedH, unsigned(clientW), unsigned(clientH));
        return {0, 0, text};
    }
    const double p = double(clientH) * double(askedW);
    const double q = double(askedH) * double(clientW);
    if (std::abs(p - q) > 0.01 * std::max(p, q)) {
        std::snprintf(text, sizeof text, "the screen's own resolution: %s %lldx%lld is not the screen's shape (%ux%u)",
                      source.c_str(), askedW, askedH, unsigned(clientW), unsigned(clientH));
        return {0, 0, text};
    }
    std::snprintf(text, sizeof text, "%ux%u (%s), scaled to the screen's %ux%u", unsigned(askedW), unsigned(askedH),
                  source.c_str(), unsigned(clientW), unsigned(clientH));
    return {uint32_t(askedW), uint32_t(askedH), text};
}

bool DisplayOutput::displayCommand(const std::string& argument, std::string& reply)
{
    if (!window || !window->window) {
        reply = "no window";
        return false;
    }
    plat::Window& w = *window->window;
    if (argument == "modes") {
        const std::string name = monitorDeviceName(&w);
        const auto modes = listMonitorModes(w, name);
        char line[256];
        std::snprintf(line, sizeof line, "%zu modes at 32 bits per pixel on %s (what display.output may name):\n",
                      modes.size(), name.c_str());
        reply = line;
        for (const plat::ScreenMode& m : modes) {
            std::snprintf(line, sizeof line, "  %ux%u@%u\n", m.width, m.height, m.hz);
            reply += line;
        }
        return true;
    }
    if (!argument.empty()) {
        reply = "display [modes]";
        return false;
    }
    reply = "fullscreen " + fullscreenWord() + ", display.output " + settings.output +
            (w.inFront() ? ", window in front\n" : ", window not in front\n") + "scene drawn at " +
            renderSize().reason + "\n" + mode.report(w);
    return true;
}

void DisplayOutput::end()
{
    if (window && window->window)
        mode.forget(*window->window);
}

WorldWord readWorldWord(const std::string& text)
{
    const std::string lowered = toLower(text);
    return {lowered == "modern", lowered.empty() || lowered == "console" || lowered == "modern"};
}

} // namespace qv
