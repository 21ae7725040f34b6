#pragma once

// The point tables of aircraft.txt and the model registry (binds, schedules, drives, nozzle
// exits): piecewise linear over rising inputs, held to the first and last outputs.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

// The table's value at x; an empty table gives 0.
inline float tableValue(const std::vector<float>& inputs, const std::vector<float>& outputs, float x)
{
    const size_t count = inputs.size() < outputs.size() ? inputs.size() : outputs.size();
    if (count == 0)
        return 0.0f;
    if (x <= inputs[0])
        return outputs[0];
    for (size_t j = 1; j < count; ++j) {
        if (x <= inputs[j]) {
            const float span = inputs[j] - inputs[j - 1];
            const float t = span > 0.0f ? (x - inputs[j - 1]) / span : 1.0f;
            return outputs[j - 1] + (outputs[j] - outputs[j - 1]) * t;
        }
    }
    return outputs[count - 1];
}

// One channel of a bind joined to what the channels before it gave: 0 takes its own value,
// 1 multiplies, 2 the larger, 3 the smaller; any other leaves the value.
inline float combineChannel(uint8_t combine, float sofar, float value)
{
    switch (combine) {
    case 0: return value;
    case 1: return sofar * value;
    case 2: return sofar > value ? sofar : value;
    case 3: return sofar < value ? sofar : value;
    default: return sofar;
    }
}

} // namespace qv
