#pragma once
// A placed model's named parameters: its package's controls, each held between its lowest and
// highest value.

#include "model/aircraft_description.h"

#include <string_view>
#include <vector>

namespace qv {

// Stores x, clamped to the first control of that name, into the value at its position; a
// name the controls do not hold changes nothing.
inline void setModelParameter(const std::vector<AircraftDescription::Control>& controls, std::vector<float>& values,
                              std::string_view name, float x)
{
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].name != name)
            continue;
        const AircraftDescription::Control& c = controls[i];
        if (i < values.size())
            values[i] = x < c.lo ? c.lo : (x > c.hi ? c.hi : x);
        return;
    }
}

} // namespace qv
