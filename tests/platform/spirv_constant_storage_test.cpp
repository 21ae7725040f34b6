// A program's constant blocks declared as storage buffers: the module stays valid for
// Vulkan, every block but the push-constant one is a storage buffer, and no uniform buffer
// is left.
#include "platform/gfx/glslang_compiler.h"
#include "platform/gfx/vk/spirv_rewrite.h"
#include "platform/spirv_problem.h"

#include <gtest/gtest.h>

#include <map>

namespace qv::plat::gfx {
namespace {

constexpr uint32_t kUniform = 2, kPushConstant = 9, kBlock = 2, kBufferBlock = 3;

struct Declared {
    uint32_t storage = 0;
    uint32_t decoration = 0; // of its block: Block or BufferBlock
};

// Each variable's storage class and the decoration of the block it holds.
std::map<uint32_t, Declared> variables(const std::vector<uint32_t>& words)
{
    constexpr uint32_t kOpTypePointer = 32, kOpVariable = 59, kOpDecorate = 71;
    std::map<uint32_t, uint32_t> pointees, decorations;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> declared; // variable → type, storage
    for (size_t at = 5; at < words.size() && words[at] >> 16; at += words[at] >> 16) {
        const uint32_t opcode = words[at] & 0xFFFF;
        if (opcode == kOpTypePointer)
            pointees[words[at + 1]] = words[at + 3];
        else if (opcode == kOpVariable)
            declared[words[at + 2]] = {words[at + 1], words[at + 3]};
        else if (opcode == kOpDecorate && (words[at + 2] == kBlock || words[at + 2] == kBufferBlock))
            decorations[words[at + 1]] = words[at + 2];
    }
    std::map<uint32_t, Declared> out;
    for (const auto& [variable, typed] : declared)
        out[variable] = {typed.second, decorations[pointees[typed.first]]};
    return out;
}

} // namespace

TEST(SpirvRewriteTest, ConstantBlocksBecomeValidStorageBuffersAndThePushedBlockStays)
{
    const char* source = "cbuffer Small : register(b0) { uint a; };\n"
                         "cbuffer Large : register(b1) { uint4 v[8]; float4x4 m; };\n"
                         "cbuffer Other : register(b2) { float4 w; };\n"
                         "RWByteAddressBuffer o : register(u0);\n"
                         "[numthreads(4, 1, 1)] void main(uint3 id : SV_DispatchThreadID)\n"
                         "{ if (w.x > 0.5) o.Store(id.x * 4, a + v[id.x][id.x % 4] +\n"
                         "      uint(mul(m, float4(1, 2, 3, 4)).x)); }\n";
    GlslangCompiler compiler;
    CompiledShader compiled;
    std::string reason;
    ASSERT_TRUE(compiler.compile({source, "main", "cs_5_0", {}, 0}, compiled, reason)) << reason;
    const ShaderProgram& program = compiled.program;
    std::vector<uint32_t> numbers(program.bindings.size());
    std::map<uint32_t, uint32_t> blocks; // register → variable
    for (uint32_t n = 0; n < numbers.size(); ++n) {
        numbers[n] = n;
        if (program.bindings[n].kind == BindingKind::ConstantBlock)
            blocks[program.bindings[n].slot] = program.bindings[n].sites.at(0).variable;
    }
    ASSERT_EQ(blocks.size(), 3u);
    std::vector<uint32_t> words;
    ASSERT_TRUE(placeBindings(program, 0, numbers, words, reason)) << reason;
    ASSERT_TRUE(makePushConstantBlock(words, blocks[0], reason)) << reason;
    ASSERT_TRUE(readConstantBlocksAsStorage(words, reason)) << reason;
    EXPECT_EQ(test::spirvProblem(words), "");
    std::map<uint32_t, Declared> held = variables(words);
    EXPECT_EQ(held[blocks[0]].storage, kPushConstant);
    EXPECT_EQ(held[blocks[0]].decoration, kBlock);
    for (const uint32_t n : {1u, 2u}) {
        EXPECT_EQ(held[blocks[n]].storage, kUniform) << n;
        EXPECT_EQ(held[blocks[n]].decoration, kBufferBlock) << n;
    }
    // The read-write buffer was a storage buffer already, and no uniform buffer is left.
    for (const auto& [variable, declared] : held)
        EXPECT_FALSE(declared.storage == kUniform && declared.decoration == kBlock) << variable;
    // Words cut short are refused, with the reason.
    words.resize(3);
    EXPECT_FALSE(readConstantBlocksAsStorage(words, reason));
    EXPECT_EQ(reason, "the SPIR-V is shorter than its header");
}

} // namespace qv::plat::gfx
