#pragma once

// A lamp a model package declares for its model: the node it sits on, its place and facing
// in the node's frame, the size of its face, its colour and reach, the measured table of its
// beam and the curve from one of the body's controls to its strength in candelas.

#include <array>
#include <string>
#include <vector>

namespace qv {

struct PackageLamp {
    std::string name;
    std::string node;
    std::string table;
    std::string control;
    std::array<float, 3> at = {};
    std::array<float, 3> axis = {0.0f, 0.0f, 1.0f};
    std::array<float, 3> up = {0.0f, 1.0f, 0.0f};
    float width = 0.0f;
    float height = 0.0f;
    std::array<float, 3> colour = {1.0f, 1.0f, 1.0f};
    float reach = 0.0f;
    // Control values, strictly rising, and the candelas at each.
    std::vector<float> values;
    std::vector<float> candelas;
};

// The candelas of the curve at a control value: the first point's below it, the last's above
// it, straight between two points; 0 for an empty curve.
float lampCandelas(const PackageLamp& lamp, float value);

} // namespace qv
