#pragma once
#include <string>

namespace qv {

// True for a name ending in ".gltf" or ".glb", in any case; only the end is looked at.
bool isGltfFileName(const std::string& name);

} // namespace qv
