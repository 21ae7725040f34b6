#pragma once

// The pad's button names, as the debug server's pad commands and the command line's
// scripted presses take them, and the scripted presses of "--press" and "--hold".

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Reads a comma-separated list of button names ("start,cross") into a mask of the pad's
// button bits; empty names are skipped. False for the first name that is no button, with
// a reason that names it.
[[nodiscard]] bool parseButtonNames(const std::string& text, uint16_t& mask, std::string& reason);

// Buttons the command line holds from a first frame up to, not including, an end frame.
struct ScriptedPress {
    static constexpr uint64_t never = ~uint64_t(0);
    uint16_t buttons = 0;
    uint64_t firstFrame = 0;
    uint64_t lastFrame = never;
};

// "BUTTON[@FRAME]": a press lasts 12 frames, a hold never ends. An unknown button prints
// "unknown button '...'" and adds nothing.
void addScriptedPress(const std::string& value, bool hold, std::vector<ScriptedPress>& presses);

} // namespace qv
