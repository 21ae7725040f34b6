#include "platform/gfx/glslang_reflection.h"

#include "platform/gfx/spirv_module.h"

#include <glslang/Include/Types.h>
#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/SPIRV/spirv.hpp>

#include <algorithm>
#include <map>
#include <tuple>

namespace qv::plat::gfx {

namespace {

// Constant blocks are sized in whole 16-byte registers, as the Direct3D compiler reports them.
uint32_t constantBlockSize(int bytes)
{
    return (uint32_t(std::max(bytes, 0)) + 15u) & ~15u;
}

// The program's resources as the text declares them, by name. Reflection names one element
// of an array of arrays and sizes an unbounded array by the elements the code reaches; the
// declaration tells the registers the array really takes.
using DeclaredTypes = std::map<std::string, const glslang::TType*, std::less<>>;

DeclaredTypes declaredTypes(const glslang::TIntermediate& code)
{
    DeclaredTypes types;
    const glslang::TIntermAggregate* root = code.getTreeRoot() ? code.getTreeRoot()->getAsAggregate() : nullptr;
    for (const TIntermNode* node : root ? root->getSequence() : glslang::TIntermSequence()) {
        const glslang::TIntermAggregate* objects = node->getAsAggregate();
        if (!objects || objects->getOp() != glslang::EOpLinkerObjects)
            continue;
        for (const TIntermNode* object : objects->getSequence()) {
            if (const glslang::TIntermSymbol* symbol = object->getAsSymbolNode())
                types.emplace(symbol->getName().c_str(), &symbol->getType());
        }
    }
    return types;
}

uint32_t registerCount(const glslang::TType& type)
{
    if (!type.isArray())
        return 1;
    if (type.isUnsizedArray() || type.isImplicitlySizedArray())
        return 0;
    return uint32_t(type.getCumulativeArraySize());
}

BindingKind opaqueKind(const glslang::TSampler& sampler)
{
    if (sampler.isPureSampler())
        return BindingKind::Sampler;
    return sampler.isImage() ? BindingKind::ReadWrite : BindingKind::Resource;
}

BindingKind blockKind(const glslang::TType& type)
{
    if (type.getQualifier().storage == glslang::EvqUniform)
        return BindingKind::ConstantBlock;
    return type.getQualifier().isReadOnly() ? BindingKind::Resource : BindingKind::ReadWrite;
}

// The id of the type a variable holds, through any arrays of it: one step a dimension,
// bounded so that an array type naming itself cannot hold the walk.
uint32_t elementTypeId(const SpirvModule& module, const SpirvVariable& variable)
{
    constexpr int mostDimensions = 32;
    uint32_t id = module.pointee(variable.pointerType);
    for (int depth = 0; depth < mostDimensions; ++depth) {
        const auto found = module.types.find(id);
        if (found == module.types.end())
            break;
        const SpirvType& type = found->second;
        if ((type.opcode != spv::OpTypeArray && type.opcode != spv::OpTypeRuntimeArray) || type.operands.empty())
            break;
        id = type.operands[0];
    }
    return id;
}

// Whether a variable of this type can stand for a register of this kind: a block for a
// constant block, a sampler for a sampler, an image or a buffer block for the others.
bool holdsKind(const SpirvModule& module, const SpirvVariable& variable, uint32_t typeId, const SpirvType& type,
               BindingKind kind)
{
    switch (type.opcode) {
    case spv::OpTypeSampler: return kind == BindingKind::Sampler;
    case spv::OpTypeImage:
        return type.operands.size() >= 6 &&
               kind == (type.operands[5] == 2 ? BindingKind::ReadWrite : BindingKind::Resource);
    case spv::OpTypeStruct:
        if (variable.storageClass == spv::StorageClassUniform && !module.decoration(typeId, spv::DecorationBufferBlock))
            return kind == BindingKind::ConstantBlock;
        return kind == BindingKind::Resource || kind == BindingKind::ReadWrite;
    default: return false;
    }
}

ResourceDimension imageDimension(const SpirvType& image)
{
    const uint32_t dim = image.operands[1];
    const bool arrayed = image.operands[3] != 0;
    const bool multisampled = image.operands[4] != 0;
    switch (dim) {
    case spv::Dim1D: return arrayed ? ResourceDimension::Texture1DArray : ResourceDimension::Texture1D;
    case spv::Dim2D:
        if (multisampled)
            return arrayed ? ResourceDimension::Texture2DMSArray : ResourceDimension::Texture2DMS;
        return arrayed ? ResourceDimension::Texture2DArray : ResourceDimension::Texture2D;
    case spv::Dim3D: return ResourceDimension::Texture3D;
    case spv::DimCube: return arrayed ? ResourceDimension::TextureCubeArray : ResourceDimension::TextureCube;
    case spv::DimBuffer: return ResourceDimension::TypedBuffer;
    default: return ResourceDimension::None;
    }
}

// The record size of a buffer block: the stride of its array member.
uint32_t recordStride(const SpirvModule& module, const SpirvType& block)
{
    if (block.operands.empty())
        return 0;
    const SpirvLiteral* stride = module.decoration(block.operands[0], spv::DecorationArrayStride);
    return stride ? stride->value : 0;
}

// The binding's dimension, stride and format from the type of its first variable.
void describeResource(const SpirvModule& module, const SpirvType& type, ShaderBinding& binding)
{
    if (binding.kind == BindingKind::ConstantBlock || binding.kind == BindingKind::Sampler)
        return;
    if (type.opcode == spv::OpTypeImage && type.operands.size() >= 7) {
        binding.dimension = imageDimension(type);
        binding.imageFormat = binding.kind == BindingKind::ReadWrite ? type.operands[6] : 0;
    } else if (type.opcode == spv::OpTypeStruct) {
        binding.dimension = ResourceDimension::StructuredBuffer;
        binding.stride = recordStride(module, type);
    }
}

// The name the text gave a variable: its own, or for a constant block, its block's.
std::string_view variableName(const SpirvModule& module, const SpirvVariable& variable)
{
    const auto own = module.names.find(variable.id);
    if (own != module.names.end() && !own->second.empty())
        return own->second;
    const auto block = module.names.find(module.pointee(variable.pointerType));
    return block != module.names.end() ? std::string_view(block->second) : std::string_view();
}

// The variables of the module with the resource's name that carry a descriptor set and a
// binding and can stand for the kind. The reflection's binding numbers are not the
// module's for every variable (an element of an array of arrays, a texture sampled with
// comparison), so the module's own decorations are read. The reflection is made before
// the optimiser runs: a resource it lists may have no variable left.
void findSites(const SpirvModule& module, const std::string& name, BindingKind kind, bool counter,
               ShaderBinding& binding)
{
    for (const SpirvVariable& variable : module.variables) {
        const SpirvLiteral* setAt = module.decoration(variable.id, spv::DecorationDescriptorSet);
        const SpirvLiteral* bindingAt = module.decoration(variable.id, spv::DecorationBinding);
        const uint32_t typeId = elementTypeId(module, variable);
        const auto type = module.types.find(typeId);
        if (!setAt || !bindingAt || variableName(module, variable) != name || type == module.types.end() ||
            !holdsKind(module, variable, typeId, type->second, kind))
            continue;
        if (binding.sites.empty() && !counter)
            describeResource(module, type->second, binding);
        const SpirvBindingSite site{variable.id, setAt->value, bindingAt->value, setAt->word, bindingAt->word, counter};
        if (std::find(binding.sites.begin(), binding.sites.end(), site) == binding.sites.end())
            binding.sites.push_back(site);
    }
}

uint32_t declaredSpace(const glslang::TType& type)
{
    return type.getQualifier().hasSet() ? type.getQualifier().layoutSet : 0;
}

bool addBinding(const glslang::TObjectReflection& object, const DeclaredTypes& declared, const SpirvModule& module,
                BindingKind kind, uint32_t size, std::vector<ShaderBinding>& bindings, std::string& reason)
{
    const std::string name = object.name.substr(0, object.name.find('['));
    const auto found = declared.find(name);
    const glslang::TType& type = found != declared.end() ? *found->second : *object.getType();
    const int binding = object.getBinding();
    const unsigned base = registerClassBase(kind);
    // glslang leaves a texture that is also sampled with comparison at its own register
    // number, without its class's shift.
    const unsigned slot = unsigned(binding) >= base ? unsigned(binding) - base : unsigned(binding);
    if (binding < 0 || slot >= registerClassRange) {
        reason = "The program's resource \"" + name + "\" has no register this compiler can map.";
        return false;
    }
    ShaderBinding read;
    read.kind = kind;
    read.slot = slot;
    read.space = declaredSpace(type);
    read.count = registerCount(type);
    read.size = size;
    read.name = name;
    const glslang::TType& reflected = *object.getType();
    read.comparison = reflected.getBasicType() == glslang::EbtSampler && reflected.getSampler().isPureSampler() &&
                      reflected.getSampler().isShadow();
    // Each element of an array of arrays that the code reaches is reflected on its own, and a
    // texture sampled with comparison twice: their variables join the binding's.
    auto same = std::find_if(bindings.begin(), bindings.end(), [&](const ShaderBinding& b) {
        return b.kind == read.kind && b.slot == read.slot && b.space == read.space && b.name == read.name;
    });
    if (same == bindings.end())
        same = bindings.insert(bindings.end(), std::move(read));
    findSites(module, name, kind, false, *same);
    return true;
}

// A counter glslang adds beside an append, consume or counted buffer is part of that
// buffer's register: its variable joins the buffer's.
bool addCounter(const glslang::TObjectReflection& block, const SpirvModule& module,
                std::vector<ShaderBinding>& bindings, std::string& reason)
{
    const std::string name = block.name.substr(0, block.name.size() - std::string_view("@count").size());
    const auto owner = std::find_if(bindings.begin(), bindings.end(), [&](const ShaderBinding& b) {
        return b.name == name && b.kind != BindingKind::ConstantBlock;
    });
    if (owner == bindings.end()) {
        reason = "The program's counter \"" + block.name + "\" belongs to no buffer it binds.";
        return false;
    }
    findSites(module, block.name, owner->kind, true, *owner);
    return true;
}

bool claimed(const std::vector<ShaderBinding>& bindings, uint32_t variable)
{
    for (const ShaderBinding& binding : bindings) {
        for (const SpirvBindingSite& site : binding.sites) {
            if (site.variable == variable)
                return true;
        }
    }
    return false;
}

// Buffers that reach their use through a function's parameter share one nameless block,
// which the reflection lists once without a name: each of their variables that the code
// uses is a binding of its own, read from the module, its register told back by its
// binding's class range.
void addUnreflected(const SpirvModule& module, const DeclaredTypes& declared, std::vector<ShaderBinding>& bindings)
{
    for (const SpirvVariable& variable : module.variables) {
        const SpirvLiteral* setAt = module.decoration(variable.id, spv::DecorationDescriptorSet);
        const SpirvLiteral* bindingAt = module.decoration(variable.id, spv::DecorationBinding);
        const uint32_t typeId = elementTypeId(module, variable);
        const auto type = module.types.find(typeId);
        if (!setAt || !bindingAt || type == module.types.end() || !module.used.contains(variable.id) ||
            claimed(bindings, variable.id))
            continue;
        const uint32_t kindCode = bindingAt->value / registerClassRange;
        const std::string name(variableName(module, variable));
        if (kindCode > uint32_t(BindingKind::ReadWrite) || kindCode == uint32_t(BindingKind::ConstantBlock) ||
            name.empty() || !holdsKind(module, variable, typeId, type->second, BindingKind(kindCode)))
            continue;
        ShaderBinding read;
        read.kind = BindingKind(kindCode);
        read.slot = bindingAt->value % registerClassRange;
        read.space = setAt->value;
        const auto found = declared.find(name);
        read.count = found != declared.end() ? registerCount(*found->second) : 1;
        read.name = name;
        findSites(module, name, read.kind, false, bindings.emplace_back(std::move(read)));
    }
}

} // namespace

unsigned registerClassBase(BindingKind kind)
{
    return unsigned(kind) * registerClassRange;
}

bool readShaderBindings(const glslang::TProgram& program, const glslang::TIntermediate& code, const SpirvModule& module,
                        std::vector<ShaderBinding>& bindings, std::string& reason)
{
    const DeclaredTypes declared = declaredTypes(code);
    std::vector<ShaderBinding> read;
    std::vector<const glslang::TObjectReflection*> counters;
    for (int i = 0; i < program.getNumUniformBlocks(); ++i) {
        const glslang::TObjectReflection& block = program.getUniformBlock(i);
        const BindingKind kind = blockKind(*block.getType());
        if (block.name.ends_with("@count")) {
            counters.push_back(&block);
            continue;
        }
        if (block.name.empty() && kind != BindingKind::ConstantBlock)
            continue;
        const uint32_t size = kind == BindingKind::ConstantBlock ? constantBlockSize(block.size) : 0;
        if (!addBinding(block, declared, module, kind, size, read, reason))
            return false;
    }
    for (int i = 0; i < program.getNumUniformVariables(); ++i) {
        const glslang::TObjectReflection& uniform = program.getUniform(i);
        if (uniform.getType()->getBasicType() != glslang::EbtSampler)
            continue;
        if (!addBinding(uniform, declared, module, opaqueKind(uniform.getType()->getSampler()), 0, read, reason))
            return false;
    }
    for (const glslang::TObjectReflection* counter : counters) {
        if (!addCounter(*counter, module, read, reason))
            return false;
    }
    addUnreflected(module, declared, read);
    // What the optimiser took out, the program does not use.
    std::erase_if(read, [](const ShaderBinding& b) { return b.sites.empty(); });
    std::sort(read.begin(), read.end(), [](const ShaderBinding& a, const ShaderBinding& b) {
        return std::tie(a.kind, a.space, a.slot, a.name) < std::tie(b.kind, b.space, b.slot, b.name);
    });
    bindings = std::move(read);
    return true;
}

} // namespace qv::plat::gfx
