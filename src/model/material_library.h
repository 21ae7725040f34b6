#pragma once

// The names of a stage's material library, in library order: what the structure model
// loader looks glTF materials up in. Index 0 stands in for the materials it lacks.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

struct MaterialLibrary {
    std::vector<std::string> names;

    // The first material of that exact name, or -1; a name whose last '.' is followed by
    // exactly three digits and nothing else loses that suffix first (wing.001 finds wing).
    int32_t find(const std::string& name) const;
};

} // namespace qv
