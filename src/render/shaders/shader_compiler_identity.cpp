#include "render/shaders/shader_compiler_identity.h"

#include "platform/gfx/glslang_compiler.h"

#include <cstdio>

namespace qv {

namespace {

const plat::gfx::GlslangCompiler& compiler()
{
    static const plat::gfx::GlslangCompiler instance;
    return instance;
}

} // namespace

std::string describeD3DCompiler()
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "d3dcompiler_%d", 47);
    return std::string(buffer) + " " + compiler().identity();
}

const std::string& d3dCompilerVersion()
{
    static const std::string text = describeD3DCompiler();
    return text;
}

bool compileShaderText(std::string_view source, const std::string& entry, const std::string& target, uint32_t flags,
                       std::vector<uint8_t>& code, std::string& error)
{
    plat::gfx::CompileRequest request;
    request.source = source;
    request.entryPoint = entry;
    request.profile = target;
    request.flags = flags;
    plat::gfx::CompiledShader compiled;
    if (!compiler().compile(request, compiled, error))
        return false;
    code = std::move(compiled.blob);
    return true;
}

} // namespace qv
