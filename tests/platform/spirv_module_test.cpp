#include "platform/gfx/spirv_module.h"

#include <glslang/SPIRV/spirv.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace qv::plat::gfx {
namespace {

constexpr uint32_t instruction(uint32_t words, spv::Op opcode)
{
    return words << 16 | uint32_t(opcode);
}

// A module of a sampler variable named "smp" at set 2, binding 8193, and a function that
// loads it: the header, then one instruction a row.
std::vector<uint32_t> samplerModule()
{
    const std::vector<std::vector<uint32_t>> rows = {
        {spv::MagicNumber, 0x00010300, 0, 20, 0},
        {instruction(4, spv::OpName), 5, 0x00706d73, 0}, // %5 "smp"
        {instruction(4, spv::OpDecorate), 5, spv::DecorationDescriptorSet, 2},
        {instruction(4, spv::OpDecorate), 5, spv::DecorationBinding, 8193},
        {instruction(2, spv::OpTypeSampler), 3},
        {instruction(4, spv::OpTypePointer), 4, spv::StorageClassUniformConstant, 3},
        {instruction(4, spv::OpVariable), 4, 5, spv::StorageClassUniformConstant},
        {instruction(5, spv::OpFunction), 1, 6, 0, 7},
        {instruction(4, spv::OpVariable), 9, 10, spv::StorageClassFunction},
        {instruction(4, spv::OpLoad), 3, 8, 5},
        {instruction(1, spv::OpFunctionEnd)},
    };
    std::vector<uint32_t> words;
    for (const std::vector<uint32_t>& row : rows)
        words.insert(words.end(), row.begin(), row.end());
    return words;
}

TEST(SpirvModuleTest, NamesDecorationsWithTheirWordsTypesAndGlobalVariablesAreRead)
{
    SpirvModule module;
    std::string reason;
    ASSERT_TRUE(readSpirvModule(samplerModule(), module, reason)) << reason;
    EXPECT_EQ(module.names.at(5), "smp");
    const SpirvLiteral* set = module.decoration(5, spv::DecorationDescriptorSet);
    const SpirvLiteral* binding = module.decoration(5, spv::DecorationBinding);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(set->value, 2u);
    EXPECT_EQ(set->word, 12u);
    EXPECT_EQ(binding->value, 8193u);
    EXPECT_EQ(binding->word, 16u);
    EXPECT_EQ(module.decoration(5, spv::DecorationLocation), nullptr);
    // The variable inside the function is not a global one.
    ASSERT_EQ(module.variables.size(), 1u);
    EXPECT_EQ(module.variables[0].id, 5u);
    EXPECT_EQ(module.variables[0].storageClass, uint32_t(spv::StorageClassUniformConstant));
    EXPECT_EQ(module.pointee(module.variables[0].pointerType), 3u);
    EXPECT_EQ(module.types.at(3).opcode, uint32_t(spv::OpTypeSampler));
    EXPECT_EQ(module.pointee(3), 0u);
    EXPECT_TRUE(module.used.contains(5));
}

TEST(SpirvModuleTest, WordsThatAreNotAWholeModuleAreRefused)
{
    const std::vector<uint32_t> whole = samplerModule();
    const struct {
        const char* name;
        std::size_t cut; // words kept
        std::size_t at;  // a word changed, or 0
        uint32_t value;
        const char* reason;
    } cases[] = {
        {"no header", 4, 0, 0, "The program's code is not a SPIR-V module."},
        {"another magic", whole.size(), 0, 0x03022307, "The program's code is not a SPIR-V module."},
        {"an instruction of no words", whole.size(), 9, 0, "The program's SPIR-V is cut short at word 9."},
        {"an instruction past the end", 12, 0, 0, "The program's SPIR-V is cut short at word 9."},
        {"a count past the end", whole.size(), 5, instruction(60000, spv::OpName),
         "The program's SPIR-V is cut short at word 5."},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> words(whole.begin(), whole.begin() + std::ptrdiff_t(c.cut));
        if (c.at || c.value)
            words[c.at] = c.value;
        SpirvModule module;
        module.names[1] = "untouched";
        std::string reason;
        EXPECT_FALSE(readSpirvModule(words, module, reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
        EXPECT_EQ(module.names.at(1), "untouched") << c.name;
    }
}

} // namespace
} // namespace qv::plat::gfx
