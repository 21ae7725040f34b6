#pragma once
// What a key drives on the console pad: one of its 16 buttons or one direction of one of
// its two sticks, named as the controls name them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qv {

struct PadTarget {
    uint16_t buttons = 0; // the button's bit; 0 for a stick direction
    int8_t axis = -1;     // the stick axis, 0..3 as the pad's axis bytes; -1 for a button
    int8_t direction = 0; // -1 up or left, +1 down or right; 0 for a button

    bool operator==(const PadTarget&) const = default;
};

struct NamedPadTarget {
    const char* name;
    PadTarget target;
};

// The 16 buttons, then the 8 stick directions, in the order every report lists them.
std::span<const NamedPadTarget> padTargets();
// Exact, case-sensitive lookup; none for any other word.
std::optional<PadTarget> padTargetOfName(const std::string& name);
// The target's name, or null for one that is none of the 24.
const char* padTargetName(const PadTarget& target);

} // namespace qv
