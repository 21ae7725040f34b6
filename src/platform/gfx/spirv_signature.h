#pragma once

#include "platform/gfx/shader_program.h"

#include <string>
#include <vector>

namespace qv::plat::gfx {

struct SpirvModule;

// The inputs and outputs of a module's stage that have locations, each in location order,
// with the semantic HLSL gave it; false, with the reason, for one without a semantic or of
// a type a stage cannot pass.
[[nodiscard]] bool readShaderSignature(const SpirvModule& module, std::vector<ShaderSignatureElement>& inputs,
                                       std::vector<ShaderSignatureElement>& outputs, std::string& reason);

} // namespace qv::plat::gfx
