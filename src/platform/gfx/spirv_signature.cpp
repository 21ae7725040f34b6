#include "platform/gfx/spirv_signature.h"

#include "platform/gfx/spirv_module.h"

#include <glslang/SPIRV/spirv.hpp>

#include <algorithm>

namespace qv::plat::gfx {

namespace {

// The component type and count of a scalar, vector or matrix type, through the per-vertex
// arrays of the geometry and tessellation stages and any array of the text's own.
bool componentsOf(const SpirvModule& module, uint32_t typeId, ShaderSignatureElement& element)
{
    for (int depth = 0; depth < 8; ++depth) {
        const auto found = module.types.find(typeId);
        if (found == module.types.end() || found->second.operands.empty())
            return false;
        const SpirvType& type = found->second;
        switch (type.opcode) {
        case spv::OpTypeArray:
        case spv::OpTypeMatrix: typeId = type.operands[0]; break;
        case spv::OpTypeVector:
            if (type.operands.size() < 2)
                return false;
            element.components = type.operands[1];
            typeId = type.operands[0];
            break;
        case spv::OpTypeFloat: element.type = ComponentType::Float; return true;
        case spv::OpTypeInt:
            if (type.operands.size() < 2)
                return false;
            element.type = type.operands[1] ? ComponentType::SInt : ComponentType::UInt;
            return true;
        default: return false;
        }
    }
    return false;
}

// "TEXCOORD3" is the semantic "TEXCOORD" with index 3.
void splitSemantic(const std::string& semantic, ShaderSignatureElement& element)
{
    std::size_t digits = semantic.size();
    while (digits > 0 && semantic[digits - 1] >= '0' && semantic[digits - 1] <= '9')
        --digits;
    element.semantic = semantic.substr(0, digits);
    element.index = digits < semantic.size() && semantic.size() - digits < 10 ? std::stoul(semantic.substr(digits)) : 0;
}

} // namespace

bool readShaderSignature(const SpirvModule& module, std::vector<ShaderSignatureElement>& inputs,
                         std::vector<ShaderSignatureElement>& outputs, std::string& reason)
{
    std::vector<ShaderSignatureElement> in, out;
    for (const SpirvVariable& variable : module.variables) {
        const bool input = variable.storageClass == spv::StorageClassInput;
        if (!input && variable.storageClass != spv::StorageClassOutput)
            continue;
        const SpirvLiteral* location = module.decoration(variable.id, spv::DecorationLocation);
        if (!location)
            continue;
        const auto named = module.names.find(variable.id);
        const std::string name = named != module.names.end() ? named->second : "%" + std::to_string(variable.id);
        const auto semantic = module.semantics.find(variable.id);
        ShaderSignatureElement element;
        element.components = 1;
        if (semantic == module.semantics.end() ||
            !componentsOf(module, module.pointee(variable.pointerType), element)) {
            reason = "The program's " + std::string(input ? "input" : "output") + " \"" + name +
                     "\" has no semantic or a type a stage cannot pass.";
            return false;
        }
        splitSemantic(semantic->second, element);
        element.location = location->value;
        element.locationWord = location->word;
        (input ? in : out).push_back(std::move(element));
    }
    for (std::vector<ShaderSignatureElement>* list : {&in, &out})
        std::sort(list->begin(), list->end(), [](const ShaderSignatureElement& a, const ShaderSignatureElement& b) {
            return a.location < b.location;
        });
    inputs = std::move(in);
    outputs = std::move(out);
    return true;
}

} // namespace qv::plat::gfx
