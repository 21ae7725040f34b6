#pragma once

#include "platform/gfx/shader_program.h"

#include <glslang/Public/ShaderLang.h>

#include <string>
#include <vector>

namespace qv::plat::gfx {

// Each register class is mapped into its own range of SPIR-V bindings, so a binding tells
// its register back: b0 is binding 0, t0 binding 4096, s0 8192, u0 12288.
constexpr unsigned registerClassRange = 4096;
unsigned registerClassBase(BindingKind kind);

struct SpirvModule;

// The registers a linked program reads or writes, from its reflection (built with the shifts
// above) and its code's declarations, each with its dimension and the variables of its
// final SPIR-V that carry it; a resource the optimiser took out of the SPIR-V is left out.
// False, with the reason, for a binding outside every register class.
[[nodiscard]] bool readShaderBindings(const glslang::TProgram& program, const glslang::TIntermediate& code,
                                      const SpirvModule& module, std::vector<ShaderBinding>& bindings,
                                      std::string& reason);

} // namespace qv::plat::gfx
