#pragma once
// The note both backends give for a model's picture the packages did not make ready.

#include <string>

namespace qv {

// The asset's name, the role ("the map", or a livery's sheet), the picture's name and that it
// is drawn without.
std::string textureNotReadyNote(const std::string& asset, const std::string& role, const std::string& picture);

} // namespace qv
