// Shader program blobs, as the program cache holds them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/shader_program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::plat::gfx::ShaderProgram program;
    std::string reason;
    if (qv::plat::gfx::decodeShaderProgram(data, size, program, reason))
        (void)qv::plat::gfx::encodeShaderProgram(program);
    return 0;
}
