#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::plat::gfx {

// The stage a program was compiled for.
enum class ShaderStage : uint8_t { Vertex, Pixel, Geometry, Hull, Domain, Compute, Library };

// What kind of register a program reads or writes: b (constant block), t (read-only
// resource), s (sampler) or u (read-write resource).
enum class BindingKind : uint8_t { ConstantBlock, Resource, Sampler, ReadWrite };

// One resource the program binds, by register and space as the HLSL text names them.
struct ShaderBinding {
    BindingKind kind = BindingKind::ConstantBlock;
    uint32_t slot = 0;
    uint32_t space = 0;
    // Registers taken from slot on (arrays); 0 for an unbounded array.
    uint32_t count = 1;
    // Bytes of a constant block; 0 for the other kinds.
    uint32_t size = 0;
    std::string name;
    bool operator==(const ShaderBinding&) const = default;
};

// A compiled program: its SPIR-V words and the reflection summary the devices check
// bound state against.
struct ShaderProgram {
    ShaderStage stage = ShaderStage::Vertex;
    std::string entryPoint;
    std::vector<ShaderBinding> bindings;
    // Threads of a group, for compute programs; zeros otherwise.
    uint32_t threadGroup[3] = {};
    std::vector<uint32_t> spirv;
};

// The bytes a program blob holds: a fixed header, the summary, then the SPIR-V. The same
// program always gives the same bytes.
std::vector<uint8_t> encodeShaderProgram(const ShaderProgram& program);
// Reads a program blob back; false, with the reason, for bytes that are not one.
[[nodiscard]] bool decodeShaderProgram(const void* bytes, std::size_t size, ShaderProgram& program,
                                       std::string& reason);

} // namespace qv::plat::gfx
