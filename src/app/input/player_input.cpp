#include "app/input/player_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/display/host_window.h"
#include "app/settings/graphics_settings.h"
#include "console/system.h"
#include "core/title_profile.h"
#include "platform/log.h"

namespace qv {

namespace {

// The large motor's byte to a strength: the console pad's own curve, 1.0 at 255.
float largeMotorStrength(uint8_t level)
{
    const double g = level;
    const double r = (0.006474549734772402 * g * g * g - 1.258165252213538 * g * g + 156.82454281087692 * g) / 65535.0;
    return float(std::clamp(r, 0.0, 1.0));
}

} // namespace

PlayerInput::PlayerInput(InputHost inputHost) : host(std::move(inputHost)) {}

void PlayerInput::takePads(std::unique_ptr<HostPads> hostPads)
{
    pads = std::move(hostPads);
    host.applySettings = [this] { pads->applySettings(host.settings); };
}

void PlayerInput::takeProfileLines(TitleProfile& profile)
{
    profile.readControlsLine = [this](const std::vector<std::string>& words, bool& isControls, std::string& reason) {
        return controls.readLine(words, isControls, reason);
    };
    profile.checkControls = [this](std::string& reason) { return controls.checkContexts(reason); };
}

void PlayerInput::setupControls(const TitleProfile& profile, bool read)
{
    profilePath = read ? profile.path : std::string();
    controls.analogOn = profile.analogOn;
    controls.analogAsked = profile.analogAsked;
    setupTitleControls(read);
}

bool PlayerInput::loadControls(ControlsFile& file, std::string* reason)
{
    controlsPath = controlsFilePath(host.settingsPath);
    std::string why;
    if (file.load(controlsPath, why))
        return true;
    file.clear();
    if (reason)
        *reason = why;
    else
        logStatus("controls", "%s; the title's controls are used", why.c_str());
    return false;
}

void PlayerInput::setupTitleControls(bool read)
{
    profileRead = read;
    (void)loadControls(controlsFile, nullptr);
    keyMap.build(controls, unbound, &controlsFile);
    std::printf("pad keys (%s): %s\n", controlsSource().c_str(), keyMap.describe(0).c_str());
    for (size_t c = 0; c < controls.contextNames.size(); ++c) {
        const std::string text = keyMap.describeContext(int32_t(c));
        std::printf("pad keys in %s: %s\n", controls.contextNames[c].c_str(),
                    text.empty() ? "as the base" : text.c_str());
    }
    if (!unbound.empty())
        logStatus("pad keys not bound", "%s", unbound.c_str());
    for (const std::string& problem : controlsFile.problems)
        logStatus("controls", "%s %s", controlsPath.c_str(), problem.c_str());
    if (controlsFile.problemsLeftOut > 0)
        logStatus("controls", "%s and %u more problems, not listed", controlsPath.c_str(),
                  unsigned(controlsFile.problemsLeftOut));
    if (keyMap.usesMouse())
        logStatus("mouse", "%s", describeMouse().c_str());
    if (profileRead && controls.analogAsked)
        logStatus("pad", "this title asks for %s mode", controls.analogOn ? "analog" : "digital");
}

std::string PlayerInput::controlsSource() const
{
    std::string text = controls.baseReplaced ? "title" : "engine default";
    if (!controlsFile.bindings.empty())
        text += " + " + std::to_string(controlsFile.bindings.size()) + " of yours from " + controlsPath;
    return text;
}

std::string PlayerInput::rereadKeys()
{
    ControlsFile fresh;
    std::string reason;
    const TitleControls before = controls;
    bool refused = !loadControls(fresh, &reason);
    if (!refused && profileRead)
        refused = !rereadControls(profilePath, controls, KeyMap::tryLine, reason);
    if (!refused) {
        if (!fresh.problems.empty()) {
            reason = controlsPath + " " + fresh.problems.front();
            refused = true;
        } else if (std::string problems; !KeyMap::tryBuild(controls, &fresh, problems)) {
            reason = controlsPath + ": " + problems;
            refused = true;
        }
    }
    if (refused) {
        controls = before;
        return "keys: " + reason + " - the keys in force are unchanged";
    }
    if (!profileRead && fresh.empty() && controlsFile.empty())
        return {};
    controlsFile = std::move(fresh);
    keyMap.build(controls, unbound, &controlsFile);
    resetContexts();
    mouse.stick[0] = mouse.stick[1] = 0.0f;
    std::string message = "keys re-read from " + (profileRead ? profilePath : std::string("the engine's map"));
    if (!controlsFile.empty())
        message += " and " + controlsPath;
    message += ": " + keyMap.describe(0);
    if (keyMap.usesMouse())
        message += "\n  mouse: " + describeMouse();
    for (size_t c = 0; c < controls.contextNames.size(); ++c) {
        const std::string text = keyMap.describeContext(int32_t(c));
        message += "\n  in " + controls.contextNames[c] + ": " + (text.empty() ? "as the base" : text);
    }
    if (!unbound.empty())
        message += "\n  not bound: " + unbound;
    return message;
}

void PlayerInput::resetContexts()
{
    context = ContextState{};
}

std::string PlayerInput::contextName(int32_t index) const
{
    if (index < 0 || size_t(index) >= controls.contextNames.size())
        return "none";
    return controls.contextNames[size_t(index)];
}

void PlayerInput::updateContext(uint64_t frame)
{
    if (controls.rules.empty())
        return;
    int32_t next = -1;
    int32_t rule = -1;
    if (context.held) {
        next = context.heldContext;
    } else if (host.machine && !host.machine->bus.ram.empty()) {
        next = controls.matchContext(host.machine->bus.ram.data(), rule);
    }
    if (context.framesIn.size() != controls.contextNames.size() + 1)
        context.framesIn.assign(controls.contextNames.size() + 1, 0);
    if (next != context.inForce) {
        if (context.changes.size() >= ContextState::keptChanges)
            context.changes.erase(context.changes.begin());
        context.changes.push_back({frame, context.inForce, next});
        context.lastChange = frame;
    }
    context.inForce = next;
    context.rule = rule;
    const size_t entry = next >= 0 && size_t(next) < controls.contextNames.size() ? size_t(next) + 1 : 0;
    ++context.framesIn[entry];
}

void PlayerInput::readInput(System& machine, HostWindow& window, uint64_t frame, const PadState& debugger)
{
    const uint64_t fingerprint = host.recorder.wanted() ? machineFingerprint(&machine) : 0;
    readPad(machine.pad, &window, debugger, frame, fingerprint);
}

void PlayerInput::readPad(PadPort& port, HostWindow* window, const PadState& debugger, uint64_t frame,
                          uint64_t fingerprint)
{
    plat::Window* platform = window ? window->window : nullptr;
    const bool inFront = platform && platform->inFront();
    if (platform)
        keyMap.keyState = [platform](int32_t code) { return platform->keyDown(code); };
    updateContext(frame);
    if (window)
        readMouse(*window, inFront);
    const bool pointerInside = platform && (window->cursorHeld || platform->pointerInside());

    PadState keys;
    keyMap.readPad(keys, inFront, context.inForce, pointerInside);
    PadState xinput = pads->readXInput(inFront);
    xinput.merge(pads->readPlayStation(inFront));
    keys.merge(xinput);
    keys.merge(debugger);
    for (const ScriptedPress& press : host.scriptedPresses)
        if (frame >= press.firstFrame && frame < press.lastFrame)
            keys.buttons |= press.buttons;
    if (host.recorder.wanted())
        host.recorder.recordFrame(frame, keys, fingerprint);

    port.buttons = keys.buttons;
    for (int i = 0; i < 4; ++i)
        port.sticks[i] = keys.axes[i];
    float large = 0.0f, small = 0.0f;
    if (inFront) {
        small = (port.motors[0] & 1) ? 1.0f : 0.0f;
        large = port.motors[1] ? largeMotorStrength(port.motors[1]) : 0.0f;
    }
    pads->setMotors(large, small);
}

} // namespace qv
