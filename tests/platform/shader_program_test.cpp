#include "platform/gfx/shader_program.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using qv::plat::gfx::BindingKind;
using qv::plat::gfx::ShaderBinding;
using qv::plat::gfx::ShaderProgram;

ShaderProgram sample()
{
    ShaderProgram program;
    program.stage = qv::plat::gfx::ShaderStage::Compute;
    program.entryPoint = "csWaveRow";
    program.bindings.resize(3);
    ShaderBinding& wave = program.bindings[0];
    wave.kind = BindingKind::ConstantBlock;
    wave.size = 48;
    wave.name = "Wave";
    wave.sites = {{7, 0, 0, 2, 3, false}};
    ShaderBinding& h0 = program.bindings[1];
    h0.kind = BindingKind::Resource;
    h0.name = "wfH0";
    h0.dimension = qv::plat::gfx::ResourceDimension::StructuredBuffer;
    h0.stride = 16;
    ShaderBinding& out = program.bindings[2];
    out.kind = BindingKind::ReadWrite;
    out.slot = 3;
    out.space = 1;
    out.count = 0;
    out.name = "wfOutB";
    out.dimension = qv::plat::gfx::ResourceDimension::Texture2DArray;
    out.imageFormat = 1;
    out.sites = {{9, 1, 12291, 1, 4, false}, {10, 1, 12288, 2, 3, true}};
    program.inputs = {{"TEXCOORD", 3, qv::plat::gfx::ComponentType::UInt, 2, 1, 4}};
    program.outputs = {{"SV_TARGET", 1, qv::plat::gfx::ComponentType::Float, 4, 1, 2}};
    program.threadGroup[0] = 64;
    program.threadGroup[1] = 1;
    program.threadGroup[2] = 1;
    program.spirv = {0x07230203u, 0x00010500u, 7, 42, 0};
    return program;
}

bool decodes(const std::vector<uint8_t>& bytes, ShaderProgram& program, std::string& reason)
{
    return qv::plat::gfx::decodeShaderProgram(bytes.data(), bytes.size(), program, reason);
}

TEST(ShaderProgramTest, ABlobReadsBackAsTheProgramItWasMadeFrom)
{
    const ShaderProgram program = sample();
    ShaderProgram read;
    std::string reason;
    ASSERT_TRUE(decodes(qv::plat::gfx::encodeShaderProgram(program), read, reason)) << reason;
    EXPECT_EQ(read.stage, program.stage);
    EXPECT_EQ(read.entryPoint, program.entryPoint);
    EXPECT_EQ(read.bindings, program.bindings);
    EXPECT_EQ(read.inputs, program.inputs);
    EXPECT_EQ(read.outputs, program.outputs);
    EXPECT_EQ(read.threadGroup[0], 64u);
    EXPECT_EQ(read.spirv, program.spirv);
}

TEST(ShaderProgramTest, CutBytesAreRefusedAndLeaveTheProgramAsItWas)
{
    const std::vector<uint8_t> whole = qv::plat::gfx::encodeShaderProgram(sample());
    for (std::size_t size = 0; size < whole.size(); ++size) {
        ShaderProgram read;
        read.entryPoint = "untouched";
        std::string reason;
        EXPECT_FALSE(decodes(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(size)), read, reason))
            << size;
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(read.entryPoint, "untouched");
    }
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    ShaderProgram read;
    std::string reason;
    EXPECT_FALSE(decodes(longer, read, reason));
    EXPECT_EQ(reason, "The shader blob is cut short or damaged.");
    EXPECT_FALSE(qv::plat::gfx::decodeShaderProgram(nullptr, whole.size(), read, reason));
    EXPECT_EQ(reason, "The shader blob is not a compiled program of ours.");
}

TEST(ShaderProgramTest, DamagedCountsAndKindsAreRefusedBeforeTheySizeAnything)
{
    const std::vector<uint8_t> whole = qv::plat::gfx::encodeShaderProgram(sample());
    // Offsets in the sample's blob: stage at 8, the entry name's length at 12, the binding
    // count at 37, the first binding's kind at 41, the first name's length at 61.
    const struct {
        std::size_t at;
        uint32_t value;
    } cases[] = {
        {0, 0x58},
        {8, 7},
        {12, 0xFFFFFFFFu},
        {12, 1025},
        {37, 0xFFFFFFFFu},
        {37, 4097},
        {41, 4},
        {61, 0x7FFFFFFFu},
        {37, 2},
        {whole.size() - 24, 0xFFFFFFFFu},
        {whole.size() - 24, 0x40000000u},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = whole;
        for (int i = 0; i < 4; ++i)
            bytes[c.at + std::size_t(i)] = uint8_t(c.value >> (8 * i));
        ShaderProgram read;
        std::string reason;
        EXPECT_FALSE(decodes(bytes, read, reason)) << c.at << " " << c.value;
    }
    // Words of the summary that point past the SPIR-V, and counts past the limits.
    const std::function<void(ShaderProgram&)> damages[] = {
        [](ShaderProgram& p) { p.bindings[0].sites[0].setWord = 5; },
        [](ShaderProgram& p) { p.bindings[2].sites[1].bindingWord = 0xFFFFFFFFu; },
        [](ShaderProgram& p) { p.inputs[0].locationWord = 5; },
        [](ShaderProgram& p) { p.bindings[1].sites.resize(17); },
        [](ShaderProgram& p) { p.outputs.resize(257); },
        [](ShaderProgram& p) { p.outputs[0].type = qv::plat::gfx::ComponentType(3); },
        [](ShaderProgram& p) { p.bindings[1].dimension = qv::plat::gfx::ResourceDimension(12); },
    };
    for (const auto& damage : damages) {
        ShaderProgram program = sample();
        damage(program);
        ShaderProgram read;
        std::string reason;
        EXPECT_FALSE(decodes(qv::plat::gfx::encodeShaderProgram(program), read, reason)) << &damage - damages;
    }
    // Any single damaged byte is either refused or read as some program: never read past the end.
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::vector<uint8_t> bytes = whole;
        bytes[at] ^= 0xFF;
        ShaderProgram read;
        std::string reason;
        if (decodes(bytes, read, reason)) {
            EXPECT_EQ(read.spirv.size(), sample().spirv.size()) << at;
        }
    }
}

} // namespace
