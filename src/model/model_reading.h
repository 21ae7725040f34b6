#pragma once

// Two small helpers the readers of model packages and of the model registry share.

#include "formats/json_value.h"

#include <string>
#include <vector>

namespace qv {

// x, y and z from an array of exactly three elements, each element's number narrowed to
// float (an element that is not a number gives the number its value keeps, 0).
bool readVec3(const json::Value* value, float& x, float& y, float& z);

// The notes of the model registry file being read, each against the line it came from.
struct ModelRegistry {
    // Appends "<file>:<line>: <text>".
    void lineNote(const std::string& text);

    std::string fileName;
    int line = 0;
    std::vector<std::string> notes;
};

} // namespace qv
