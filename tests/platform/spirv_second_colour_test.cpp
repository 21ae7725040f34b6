// A pixel program's SV_Target1 made the second colour of its first target's blend: the
// module stays valid, and only that output moves.
#include "platform/gfx/glslang_compiler.h"
#include "platform/gfx/spirv_module.h"
#include "platform/gfx/vk/spirv_rewrite.h"
#include "platform/spirv_problem.h"

#include <gtest/gtest.h>

namespace qv::plat::gfx {
namespace {

constexpr uint32_t kLocation = 30;
constexpr uint32_t kIndex = 32;

// Location and Index of each output of the program (by its signature's order) in the words;
// an output with no Index is given -1.
std::vector<std::pair<int, int>> placesOf(const ShaderProgram& program, const std::vector<uint32_t>& words)
{
    SpirvModule module;
    std::string reason;
    EXPECT_TRUE(readSpirvModule(words, module, reason)) << reason;
    std::vector<std::pair<int, int>> places;
    for (const ShaderSignatureElement& output : program.outputs) {
        const uint32_t id = program.spirv.at(output.locationWord - 2);
        const SpirvLiteral* location = module.decoration(id, kLocation);
        const SpirvLiteral* index = module.decoration(id, kIndex);
        places.emplace_back(location ? int(location->value) : -1, index ? int(index->value) : -1);
    }
    return places;
}

} // namespace

TEST(SpirvSecondColourTest, OnlyTheSecondTargetsOutputBecomesTheSecondColour)
{
    struct Case {
        const char* what;
        const char* source;
        std::vector<std::pair<int, int>> places; // Location and Index of each output after
    };
    const Case cases[] = {
        {"two colours",
         "struct O { float4 a : SV_Target0; float4 b : SV_Target1; };\n"
         "O main(float4 p : SV_Position) { O o; o.a = p; o.b = p.yxwz; return o; }\n",
         {{0, -1}, {0, 1}}},
        {"the second colour declared first",
         "struct O { float4 b : SV_Target1; float4 a : SV_Target0; };\n"
         "O main(float4 p : SV_Position) { O o; o.a = p; o.b = p.yxwz; return o; }\n",
         {{0, -1}, {0, 1}}},
        {"one colour", "float4 main(float4 p : SV_Position) : SV_Target { return p; }\n", {{0, -1}}},
        {"no second target",
         "struct O { float4 a : SV_Target0; float4 c : SV_Target2; };\n"
         "O main(float4 p : SV_Position) { O o; o.a = p; o.c = p.yxwz; return o; }\n",
         {{0, -1}, {2, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlslangCompiler compiler;
        CompiledShader compiled;
        std::string reason;
        ASSERT_TRUE(compiler.compile({c.source, "main", "ps_5_0", {}, 0}, compiled, reason)) << reason;
        std::vector<uint32_t> words = compiled.program.spirv;
        ASSERT_TRUE(pairSecondColour(words, reason)) << reason;
        EXPECT_EQ(test::spirvProblem(words), "");
        EXPECT_EQ(placesOf(compiled.program, words), c.places);
        // Made again, the words stay as they are.
        std::vector<uint32_t> again = words;
        ASSERT_TRUE(pairSecondColour(again, reason)) << reason;
        EXPECT_EQ(again, words);
    }
}

TEST(SpirvSecondColourTest, WordsThatAreNotWholeInstructionsAreRefused)
{
    std::vector<uint32_t> words = {0x07230203, 0x00010300, 0, 8, 0, (4u << 16) | 71, 1, 30};
    std::string reason;
    EXPECT_FALSE(pairSecondColour(words, reason));
    EXPECT_EQ(reason, "the SPIR-V has an instruction past its end at word 5");
}

} // namespace qv::plat::gfx
