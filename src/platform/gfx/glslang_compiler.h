#pragma once

#include "platform/gfx/shader_compiler.h"

namespace qv::plat::gfx {

// The HLSL compiler over glslang's HLSL front end: SPIR-V for Vulkan 1.1 (SPIR-V 1.3), with
// the program's registers read back from glslang's reflection.
class GlslangCompiler final : public ShaderCompiler {
public:
    GlslangCompiler();
    const std::string& identity() const override;
    [[nodiscard]] bool compile(const CompileRequest& request, CompiledShader& out, std::string& reason) const override;

private:
    std::string name;
};

} // namespace qv::plat::gfx
