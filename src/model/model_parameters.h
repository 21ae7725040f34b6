#pragma once
// A placed model's named parameters: each held between its lowest and highest value.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ModelParameter {
    std::string name;
    float lowest = 0;
    float highest = 0;
};

// Stores x, clamped to the first parameter of that name, into the value at its position; a
// name the list does not hold changes nothing.
inline void setModelParameter(const std::vector<ModelParameter>& parameters, std::vector<float>& values,
                              std::string_view name, float x)
{
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name != name)
            continue;
        const ModelParameter& p = parameters[i];
        if (i < values.size())
            values[i] = x < p.lowest ? p.lowest : (x > p.highest ? p.highest : x);
        return;
    }
}

} // namespace qv
