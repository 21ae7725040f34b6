// Shader program blobs, as the program cache holds them, and the rewrites the executors make
// of a decoded program's SPIR-V.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/shader_program.h"
#include "platform/gfx/vk/spirv_packing.h"
#include "platform/gfx/vk/spirv_rewrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    qv::plat::gfx::ShaderProgram program;
    std::string reason;
    if (!qv::plat::gfx::decodeShaderProgram(data, size, program, reason))
        return 0;
    (void)qv::plat::gfx::encodeShaderProgram(program);
    std::vector<uint32_t> words;
    if (!qv::plat::gfx::rewriteProgram(program, {}, words, reason))
        return 0;
    (void)qv::plat::gfx::packStructuredRecords(words, reason);
    for (const qv::plat::gfx::ShaderBinding& b : program.bindings)
        for (const qv::plat::gfx::SpirvBindingSite& site : b.sites)
            if (b.count == 0 && !site.counter)
                (void)qv::plat::gfx::sizeDescriptorArray(words, site.variable, 4, reason);
    (void)qv::plat::gfx::readConstantBlocksAsStorage(words, reason);
    return 0;
}
