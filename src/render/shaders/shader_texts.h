#pragma once

#include <string_view>

namespace qv {

// The HLSL text built from shaders/<name>.hlsl; empty for a name with no text.
std::string_view shaderText(std::string_view name);

} // namespace qv
