// A program's constant block moved into push constants: the module stays valid for
// Vulkan, whatever the program reaches into the block with.
#include "platform/gfx/glslang_compiler.h"
#include "platform/gfx/vk/spirv_rewrite.h"
#include "platform/spirv_problem.h"

#include <gtest/gtest.h>

namespace qv::plat::gfx {

TEST(SpirvRewriteTest, AConstantBlockBecomesAValidPushConstantBlock)
{
    struct Case {
        const char* what;
        const char* source;
    };
    const Case cases[] = {
        {"whole words", "cbuffer Small : register(b1) { uint a; uint b; };\n"
                        "RWByteAddressBuffer o : register(u0);\n"
                        "[numthreads(1, 1, 1)] void main() { o.Store(0, a + b); }\n"},
        {"vectors indexed at run time",
         "cbuffer Small : register(b1) { uint4 v[2]; float4x4 m; };\n"
         "RWByteAddressBuffer o : register(u0);\n"
         "[numthreads(4, 1, 1)] void main(uint3 id : SV_DispatchThreadID)\n"
         "{ o.Store(id.x * 4, v[id.x / 4][id.x % 4] + uint(mul(m, float4(1, 2, 3, 4)).x)); }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlslangCompiler compiler;
        CompiledShader compiled;
        std::string reason;
        ASSERT_TRUE(compiler.compile({c.source, "main", "cs_5_0", {}, 0}, compiled, reason)) << reason;
        const ShaderProgram& program = compiled.program;
        std::vector<uint32_t> numbers(program.bindings.size());
        uint32_t block = 0;
        for (uint32_t n = 0; n < numbers.size(); ++n) {
            numbers[n] = n;
            if (program.bindings[n].kind == BindingKind::ConstantBlock)
                block = program.bindings[n].sites.at(0).variable;
        }
        std::vector<uint32_t> words;
        ASSERT_TRUE(placeBindings(program, 0, numbers, words, reason)) << reason;
        ASSERT_TRUE(makePushConstantBlock(words, block, reason)) << reason;
        EXPECT_EQ(test::spirvProblem(words), "");
        // The block is no longer in a descriptor set.
        std::vector<uint32_t> again = words;
        EXPECT_FALSE(makePushConstantBlock(again, block, reason));
        EXPECT_EQ(reason, "the SPIR-V has no constant block " + std::to_string(block));
    }
}

} // namespace qv::plat::gfx
