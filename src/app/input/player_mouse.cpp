#include "app/input/player_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/display/host_window.h"
#include "app/input/key_names.h"

namespace qv {

namespace {

// A notch of the wheel presses its key for 4 frames and releases it for 2.
constexpr int32_t pulseLength = 6;
constexpr int32_t pulsePressedFrom = 3;
constexpr int32_t wheelQueueCap = 10;
// A stick position this close to the centre is the centre.
constexpr float snapToCentre = 1.0f / 512.0f;

} // namespace

float mouseAxisStep(float position, int32_t counts, bool hold, float sensitivity)
{
    const float step = std::max(0.01f, sensitivity) * float(counts);
    float next = hold ? position + step / 400.0f : position + (step / 20.0f - position) * 0.35f;
    next = std::clamp(next, -1.0f, 1.0f);
    return std::fabs(next) < snapToCentre ? 0.0f : next;
}

bool PlayerInput::movementRead() const
{
    const size_t list = keyMap.listOfContext(context.inForce);
    bool bound = false;
    if (list < keyMap.lists.size())
        for (const KeyMap::Entry& entry : keyMap.lists[list])
            bound = bound || isMouseMoveKey(entry.code);
    if (!bound)
        return false;
    if (!controls.mouseAxesGiven)
        return true;
    if (context.inForce < 0)
        return false;
    for (const std::string& name : controls.mouseAxes)
        if (name == contextName(context.inForce))
            return true;
    return false;
}

void PlayerInput::readMouse(HostWindow& window, bool inFront)
{
    const bool wanted = keyMap.usesMouse();
    if (window.window && wanted != window.rawMouse) {
        if (window.window->watchRawMouse(wanted))
            window.rawMouse = wanted;
        window.mouseDx = window.mouseDy = window.wheel = 0;
    }
    int32_t dx = window.mouseDx, dy = window.mouseDy, wheel = window.wheel;
    window.mouseDx = window.mouseDy = window.wheel = 0;

    const bool moving = movementRead();
    window.captureMouse(moving && inFront);
    if (!inFront)
        dx = dy = wheel = 0;

    const bool byDebugger = mouse.debuggerFrames != 0;
    if (byDebugger) {
        dx += mouse.debuggerDx;
        dy += mouse.debuggerDy;
        if (mouse.debuggerFrames > 0)
            --mouse.debuggerFrames;
    }
    mouse.lastCounts[0] = dx;
    mouse.lastCounts[1] = dy;
    mouse.moving = moving;

    if (moving && (inFront || byDebugger)) {
        const float sensitivity = float(controlsFile.sensitivity) / 100.0f;
        mouse.stick[0] = mouseAxisStep(mouse.stick[0], dx, controlsFile.hold, sensitivity);
        mouse.stick[1] = mouseAxisStep(mouse.stick[1], dy, controlsFile.hold, sensitivity);
    } else {
        mouse.stick[0] = mouse.stick[1] = 0.0f;
    }
    const float x = mouse.stick[0], y = mouse.stick[1];
    keyMap.mouseHalf[0] = std::clamp(y < 0 ? -y : 0.0f, 0.0f, 1.0f);
    keyMap.mouseHalf[1] = std::clamp(y > 0 ? y : 0.0f, 0.0f, 1.0f);
    keyMap.mouseHalf[2] = std::clamp(x < 0 ? -x : 0.0f, 0.0f, 1.0f);
    keyMap.mouseHalf[3] = std::clamp(x > 0 ? x : 0.0f, 0.0f, 1.0f);
    stepWheel(wheel);
}

void PlayerInput::stepWheel(int32_t delta)
{
    if (delta > 0)
        mouse.wheelQueue[0] += (delta + 60) / 120;
    else if (delta < 0)
        mouse.wheelQueue[1] += (60 - delta) / 120;
    for (int32_t& queued : mouse.wheelQueue)
        queued = std::min(queued, wheelQueueCap);
    if (mouse.pulseFrames == 0 && (mouse.wheelQueue[0] > 0 || mouse.wheelQueue[1] > 0)) {
        mouse.pulseUp = mouse.wheelQueue[0] > 0;
        --mouse.wheelQueue[mouse.pulseUp ? 0 : 1];
        mouse.pulseFrames = pulseLength;
    }
    const bool pressed = mouse.pulseFrames >= pulsePressedFrom;
    keyMap.wheelNotch[0] = pressed && mouse.pulseUp;
    keyMap.wheelNotch[1] = pressed && !mouse.pulseUp;
    if (mouse.pulseFrames > 0)
        --mouse.pulseFrames;
}

std::string PlayerInput::describeMouse() const
{
    std::string text = "movement at " + std::to_string(controlsFile.sensitivity) + "%, " +
                       (controlsFile.hold ? "hold" : "recentre");
    if (!controls.mouseAxesGiven)
        return text + ", read everywhere";
    text += ", read in";
    if (controls.mouseAxes.empty())
        return text + " no part of the game (the profile names none it has)";
    for (const std::string& name : controls.mouseAxes)
        text += " " + name;
    return text;
}

std::string PlayerInput::describeMouseState() const
{
    if (!keyMap.usesMouse())
        return "mouse: its movement and wheel bound to nothing (" +
               (controlsFile.empty() ? std::string("no controls file") : controlsPath) + ")\n";
    const std::string read = mouse.moving ? std::string("its movement read in this part")
                                          : "its movement not read in " + contextName(context.inForce);
    const bool held = host.window && host.window->cursorHeld;
    char line[400];
    std::snprintf(line, sizeof line,
                  "\n       last frame %ld,%ld counts -> %+.3f,%+.3f; %s; pointer %s; wheel %d up %d down queued; "
                  "debugger %ld,%ld x %d\n",
                  long(mouse.lastCounts[0]), long(mouse.lastCounts[1]), double(mouse.stick[0]), double(mouse.stick[1]),
                  read.c_str(), held ? "held" : "free", mouse.wheelQueue[0], mouse.wheelQueue[1],
                  long(mouse.debuggerDx), long(mouse.debuggerDy), mouse.debuggerFrames);
    return "mouse: " + describeMouse() + line;
}

} // namespace qv
