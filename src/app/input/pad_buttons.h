#pragma once

// The pad's button names, as the debug server's pad commands and the command line's
// scripted presses take them, a stick position as the pad's byte, and the scripted presses
// of "--press" and "--hold".

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Reads a comma-separated list of button names ("start,cross") into a mask of the pad's
// button bits, starting from 0; empty names are skipped. False at the first name that is
// no button, with that name in badName. Case matters.
[[nodiscard]] bool parsePadButtons(const std::string& text, uint16_t* mask, std::string* badName);
// The names of the set bits in the table's order (select, start, up, ..., square, l3, r3)
// joined by commas; "none" for none.
std::string padButtonNames(uint16_t mask);
// A stick position, held to -1.0 .. 1.0, as the pad's byte: 0 at -1.0, 128 at the centre,
// 255 at 1.0.
uint8_t stickByte(double position);

// Buttons the command line holds from a first frame up to, not including, an end frame.
struct ScriptedPress {
    static constexpr uint64_t never = ~uint64_t(0);
    uint16_t buttons = 0;
    uint64_t firstFrame = 0;
    uint64_t lastFrame = never;
};

// "BUTTON[@FRAME]": a press lasts 12 frames, a hold never ends. An unknown button adds
// nothing and is refused: "unknown button '...'".
[[nodiscard]] bool addScriptedPress(const std::string& value, bool hold, std::vector<ScriptedPress>& presses,
                                    std::string& reason);

} // namespace qv
