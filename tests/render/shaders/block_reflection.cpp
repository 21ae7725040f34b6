#include "render/shaders/block_reflection.h"

#include "render/shaders/shader_compiler_identity.h"
#include "render/shaders/shader_sources.h"

#include "platform/gfx/shader_program.h"

#include <regex>
#include <vector>

namespace qv::test {
namespace {

constexpr uint32_t kOpName = 5;
constexpr uint32_t kOpMemberName = 6;
constexpr uint32_t kOpMemberDecorate = 72;
constexpr uint32_t kDecorationOffset = 35;
constexpr size_t kHeaderWords = 5;

std::string literalString(const std::vector<uint32_t>& words, size_t at, size_t end)
{
    std::string text;
    for (size_t i = at; i < end; ++i)
        for (int b = 0; b < 4; ++b) {
            const char c = char(words[i] >> (8 * b) & 0xff);
            if (c == 0)
                return text;
            text += c;
        }
    return text;
}

} // namespace

bool reflectConstantBlock(uint8_t group, const std::string& block, ReflectedBlock& out, std::string& reason)
{
    const std::string& source = buildShaderSources(group);
    const std::regex declaration("cbuffer " + block + R"( : register\(b\d+\) \{[^}]*\};)");
    std::smatch found;
    if (!std::regex_search(source, found, declaration)) {
        reason = "the group does not declare " + block;
        return false;
    }
    const std::string text = found[0];
    std::smatch first;
    if (!std::regex_search(text, first, std::regex(R"(float4\s+(\w+)(\[)?)"))) {
        reason = block + " has no float4 member";
        return false;
    }
    const std::string read = first[1].str() + (first[2].matched ? "[0]" : "");
    // The group's number defines come first: a block may size its arrays by them.
    std::string probe;
    const std::regex define(R"(#define \w+ \d+\n)");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), define); it != std::sregex_iterator(); ++it)
        probe += it->str();
    probe += text + "\nfloat4 probe() : SV_Target { return " + read + "; }\n";

    std::vector<uint8_t> code;
    if (!compileShaderText(probe, "probe", "ps_5_0", 0, code, reason))
        return false;
    plat::gfx::ShaderProgram program;
    if (!plat::gfx::decodeShaderProgram(code.data(), code.size(), program, reason))
        return false;
    for (const plat::gfx::ShaderBinding& binding : program.bindings)
        if (binding.name == block)
            out.size = binding.size;

    const std::vector<uint32_t>& words = program.spirv;
    std::map<uint32_t, std::string> names;
    std::map<uint32_t, std::map<uint32_t, std::string>> memberNames;
    std::map<uint32_t, std::map<uint32_t, uint32_t>> memberOffsets;
    for (size_t at = kHeaderWords; at < words.size();) {
        const uint32_t count = words[at] >> 16;
        const uint32_t op = words[at] & 0xffff;
        if (count == 0 || at + count > words.size()) {
            reason = "the program's code is cut short";
            return false;
        }
        if (op == kOpName && count >= 3)
            names[words[at + 1]] = literalString(words, at + 2, at + count);
        else if (op == kOpMemberName && count >= 4)
            memberNames[words[at + 1]][words[at + 2]] = literalString(words, at + 3, at + count);
        else if (op == kOpMemberDecorate && count >= 5 && words[at + 3] == kDecorationOffset)
            memberOffsets[words[at + 1]][words[at + 2]] = words[at + 4];
        at += count;
    }
    for (const auto& [id, name] : names) {
        if (name != block || !memberNames.contains(id))
            continue;
        for (const auto& [member, memberName] : memberNames[id])
            out.offsets[memberName] = memberOffsets[id][member];
        return true;
    }
    reason = "the program's code has no type " + block;
    return false;
}

} // namespace qv::test
