#pragma once

#include "platform/gfx/shader_program.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::plat::gfx {

// A macro the text is compiled with, as if "#define name value" stood before it.
struct ShaderDefine {
    std::string name;
    std::string value;
};

// The compile flag that asks for debug information, numbered as the Direct3D compiler
// numbers it. The callers' other flags (optimisation level, IEEE strictness) have no
// counterpart in SPIR-V and change nothing.
constexpr uint32_t compileDebugInfo = 0x1;

// One program to compile: HLSL text, its entry point, the profile that names stage and
// shader model ("vs_5_0", "ps_6_6", "cs_5_0"), macros and flags.
struct CompileRequest {
    std::string_view source;
    std::string entryPoint;
    std::string profile;
    std::vector<ShaderDefine> defines;
    uint32_t flags = 0;
};

// A compiled program: its summary and SPIR-V, the same as the blob's bytes, and the
// compiler's warnings (empty when it had none).
struct CompiledShader {
    ShaderProgram program;
    std::vector<uint8_t> blob;
    std::string warnings;
};

// Compiles HLSL programs into program blobs. Safe to call from several threads at once.
class ShaderCompiler {
public:
    virtual ~ShaderCompiler() = default;
    // Names the compiler and its version; a different compiler gives a different text, so
    // caches keyed by it never hand out another compiler's programs.
    virtual const std::string& identity() const = 0;
    // False, with the compiler's messages as the reason, for a text that does not compile.
    [[nodiscard]] virtual bool compile(const CompileRequest& request, CompiledShader& out,
                                       std::string& reason) const = 0;
};

} // namespace qv::plat::gfx
