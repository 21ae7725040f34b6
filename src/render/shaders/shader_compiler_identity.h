#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// "d3dcompiler_47" followed by the identity of the compiler that stands in for it here, so
// a different compiler build gives different cache keys.
std::string describeD3DCompiler();
// The same text, made on the first call.
const std::string& d3dCompilerVersion();

// Compiles one program; false with the compiler's message text.
bool compileShaderText(std::string_view source, const std::string& entry, const std::string& target, uint32_t flags,
                       std::vector<uint8_t>& code, std::string& error);

} // namespace qv
