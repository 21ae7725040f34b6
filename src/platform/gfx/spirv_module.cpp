#include "platform/gfx/spirv_module.h"

#include <glslang/SPIRV/spirv.hpp>

namespace qv::plat::gfx {

namespace {

constexpr uint32_t headerWords = 5;

// A literal string of the instruction's words from `from` on: bytes up to the first zero.
std::string literalString(const std::vector<uint32_t>& words, std::size_t from, std::size_t end)
{
    std::string text;
    for (std::size_t at = from; at < end; ++at) {
        for (int byte = 0; byte < 4; ++byte) {
            const char c = char(words[at] >> (8 * byte));
            if (c == 0)
                return text;
            text += c;
        }
    }
    return text;
}

bool typeDeclaration(uint32_t opcode)
{
    switch (opcode) {
    case spv::OpTypeVoid:
    case spv::OpTypeBool:
    case spv::OpTypeInt:
    case spv::OpTypeFloat:
    case spv::OpTypeVector:
    case spv::OpTypeMatrix:
    case spv::OpTypeImage:
    case spv::OpTypeSampler:
    case spv::OpTypeSampledImage:
    case spv::OpTypeArray:
    case spv::OpTypeRuntimeArray:
    case spv::OpTypeStruct:
    case spv::OpTypePointer:
    case spv::OpTypeAccelerationStructureKHR: return true;
    default: return false;
    }
}

// Marks the pointers an instruction in a function uses.
void markUsed(uint32_t opcode, const std::vector<uint32_t>& words, std::size_t at, std::size_t end,
              std::set<uint32_t>& used)
{
    switch (opcode) {
    case spv::OpStore: used.insert(words[at + 1]); break;
    case spv::OpLoad:
    case spv::OpAccessChain:
    case spv::OpInBoundsAccessChain:
    case spv::OpPtrAccessChain:
    case spv::OpArrayLength:
    case spv::OpImageTexelPointer:
    case spv::OpCopyObject:
        if (end - at > 3)
            used.insert(words[at + 3]);
        break;
    case spv::OpFunctionCall:
        for (std::size_t word = at + 4; word < end; ++word)
            used.insert(words[word]);
        break;
    default: break;
    }
}

} // namespace

const SpirvLiteral* SpirvModule::decoration(uint32_t id, uint32_t decoration) const
{
    const auto found = decorations.find({id, decoration});
    return found == decorations.end() ? nullptr : &found->second;
}

uint32_t SpirvModule::pointee(uint32_t pointerType) const
{
    const auto found = types.find(pointerType);
    if (found == types.end() || found->second.opcode != spv::OpTypePointer || found->second.operands.size() < 2)
        return 0;
    return found->second.operands[1];
}

bool readSpirvModule(const std::vector<uint32_t>& words, SpirvModule& module, std::string& reason)
{
    if (words.size() < headerWords || words[0] != spv::MagicNumber) {
        reason = "The program's code is not a SPIR-V module.";
        return false;
    }
    SpirvModule read;
    bool inFunction = false;
    for (std::size_t at = headerWords; at < words.size();) {
        const uint32_t count = words[at] >> 16;
        const uint32_t opcode = words[at] & 0xffff;
        if (count == 0 || count > words.size() - at) {
            reason = "The program's SPIR-V is cut short at word " + std::to_string(at) + ".";
            return false;
        }
        const std::size_t end = at + count;
        if (inFunction && count >= 2)
            markUsed(opcode, words, at, end, read.used);
        if (opcode == spv::OpFunction)
            inFunction = true;
        else if (opcode == spv::OpFunctionEnd)
            inFunction = false;
        else if (opcode == spv::OpName && count >= 3)
            read.names[words[at + 1]] = literalString(words, at + 2, end);
        else if (opcode == spv::OpDecorate && count >= 3)
            read.decorations[{words[at + 1], words[at + 2]}] = count >= 4
                                                                   ? SpirvLiteral{words[at + 3], uint32_t(at + 3)}
                                                                   : SpirvLiteral{1, 0};
        else if (opcode == spv::OpDecorateString && count >= 4 && words[at + 2] == spv::DecorationUserSemantic)
            read.semantics[words[at + 1]] = literalString(words, at + 3, end);
        else if (typeDeclaration(opcode) && count >= 2)
            read.types[words[at + 1]] = SpirvType{opcode,
                                                  std::vector<uint32_t>(words.begin() + at + 2, words.begin() + end)};
        else if (opcode == spv::OpVariable && !inFunction && count >= 4)
            read.variables.push_back(SpirvVariable{words[at + 2], words[at + 1], words[at + 3]});
        at = end;
    }
    module = std::move(read);
    return true;
}

} // namespace qv::plat::gfx
