#include "platform/gfx/glslang_reflection.h"

#include <glslang/Include/Types.h>
#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>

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

bool addBinding(const glslang::TObjectReflection& object, const DeclaredTypes& declared, BindingKind kind,
                uint32_t size, std::vector<ShaderBinding>& bindings, std::string& reason)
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
    read.space = type.getQualifier().hasSet() ? type.getQualifier().layoutSet : 0;
    read.count = registerCount(type);
    read.size = size;
    read.name = name;
    // Each element of an array of arrays that the code reaches is reflected on its own.
    if (std::find(bindings.begin(), bindings.end(), read) == bindings.end())
        bindings.push_back(std::move(read));
    return true;
}

} // namespace

unsigned registerClassBase(BindingKind kind)
{
    return unsigned(kind) * registerClassRange;
}

bool readShaderBindings(const glslang::TProgram& program, const glslang::TIntermediate& code,
                        std::vector<ShaderBinding>& bindings, std::string& reason)
{
    const DeclaredTypes declared = declaredTypes(code);
    std::vector<ShaderBinding> read;
    for (int i = 0; i < program.getNumUniformBlocks(); ++i) {
        const glslang::TObjectReflection& block = program.getUniformBlock(i);
        const BindingKind kind = blockKind(*block.getType());
        // A counter glslang adds beside an append, consume or counted buffer is part of that
        // buffer's register.
        if (block.name.ends_with("@count"))
            continue;
        const uint32_t size = kind == BindingKind::ConstantBlock ? constantBlockSize(block.size) : 0;
        if (!addBinding(block, declared, kind, size, read, reason))
            return false;
    }
    for (int i = 0; i < program.getNumUniformVariables(); ++i) {
        const glslang::TObjectReflection& uniform = program.getUniform(i);
        if (uniform.getType()->getBasicType() != glslang::EbtSampler)
            continue;
        if (!addBinding(uniform, declared, opaqueKind(uniform.getType()->getSampler()), 0, read, reason))
            return false;
    }
    std::sort(read.begin(), read.end(), [](const ShaderBinding& a, const ShaderBinding& b) {
        return std::tie(a.kind, a.space, a.slot, a.name) < std::tie(b.kind, b.space, b.slot, b.name);
    });
    bindings = std::move(read);
    return true;
}

} // namespace qv::plat::gfx
