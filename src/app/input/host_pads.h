#pragma once
// The host's game pads as the frame's input reads them: an XInput-style pad and a
// PlayStation pad, merged with the keyboard; their motors; their report. This one has no
// pads behind it: every pad it hands over is neutral and its report says they are not read.

#include <cstdint>
#include <string>

#include "app/input/pad_state.h"

namespace qv {

class GraphicsSettings;

class HostPads {
public:
    virtual ~HostPads() = default;
    // The gamepad settings read, and the pads started or stopped as they say.
    virtual void applySettings(const GraphicsSettings&) {}
    virtual PadState readXInput(bool /*inFront*/) { return {}; }
    virtual PadState readPlayStation(bool /*inFront*/) { return {}; }
    // Strengths from 0 to 1, before the rumble setting.
    virtual void setMotors(float /*large*/, float /*small*/) {}
    // The buttons held on the pads, for the screens shown before the game runs.
    virtual uint32_t buttons() { return 0; }
    // The gamepad report, with the text of the "input.gamepad" setting.
    virtual std::string describe(const std::string& gamepadSetting)
    {
        return "gamepad: not read (input.gamepad = " + gamepadSetting + ")\n";
    }
    virtual void stop() {}
};

} // namespace qv
