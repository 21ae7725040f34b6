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

// The dimension of what a resource binding takes, as the program declares it. Constant blocks
// and samplers have none. A typed buffer (Buffer<T>, RWBuffer<T>) is a texel buffer; a
// structured buffer (StructuredBuffer<T>, ByteAddressBuffer, their read-write forms) is a
// storage buffer of records of `stride` bytes, 4 for a byte-address buffer.
enum class ResourceDimension : uint8_t {
    None,
    TypedBuffer,
    StructuredBuffer,
    Texture1D,
    Texture1DArray,
    Texture2D,
    Texture2DArray,
    Texture2DMS,
    Texture2DMSArray,
    Texture3D,
    TextureCube,
    TextureCubeArray,
};

// One SPIR-V variable that stands for a binding: its id, the descriptor set and binding it
// is compiled with (the space, and the register's class base plus its slot, see
// glslang_reflection.h), and the word offsets, from the module's first word, of the literal
// operands of its DescriptorSet and Binding decorations. Writing other numbers at those
// words moves the variable to another set and binding without changing the module's size.
// The compiled numbers of two sites may collide (glslang gives a texture's comparison
// variable its register's bare number, and a counter the first free read-write binding),
// so a user that builds descriptor layouts writes its own numbers at every site.
//
// What each variable is in the SPIR-V (1.3, for Vulkan 1.1): a constant block is a
// Uniform-class Block (a uniform buffer); a structured buffer a Uniform-class BufferBlock
// (a storage buffer); a texture an image apart from its sampler (a sampled image, or a
// uniform texel buffer for a typed buffer); a read-write texture a storage image (a storage
// texel buffer for a typed buffer); a sampler a sampler. An array is `count` descriptors
// at its binding.
struct SpirvBindingSite {
    uint32_t variable = 0;
    uint32_t set = 0;
    uint32_t binding = 0;
    uint32_t setWord = 0;
    uint32_t bindingWord = 0;
    // The hidden counter of an append, consume or counted buffer: a storage buffer of one
    // 32-bit count beside the buffer's own variable.
    bool counter = false;
    bool operator==(const SpirvBindingSite&) const = default;
};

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
    ResourceDimension dimension = ResourceDimension::None;
    // Bytes of a structured buffer's record as the SPIR-V reads it; 0 for the other
    // dimensions. glslang lays records out by Vulkan's rules, so a record whose float3 does
    // not end 16 bytes is longer here than Direct3D's packed one ({float3, float, float3}:
    // 32, not 28), until the executors pack the module's records (spirv_packing.h).
    uint32_t stride = 0;
    // The format a typed read-write texture or buffer is declared with, as SPIR-V's Image
    // Format operand numbers it (spv::ImageFormat: 1 Rgba32f, 3 R32f, 33 R32ui, ...); 0
    // (Unknown) for everything else.
    uint32_t imageFormat = 0;
    // A SamplerComparisonState.
    bool comparison = false;
    // Every SPIR-V variable of the binding: one, or more where glslang splits a resource (a
    // texture that is also sampled with comparison has a second variable; a counted buffer
    // has its counter).
    std::vector<SpirvBindingSite> sites;
    bool operator==(const ShaderBinding&) const = default;
};

// The type of each component of a stage input or output.
enum class ComponentType : uint8_t { Float, SInt, UInt };

// One input or output of a stage that the stages pass by location (system values such as
// SV_Position, SV_VertexID or SV_Depth are SPIR-V built-ins and are not listed). The
// semantic is glslang's upper-case spelling without its index: "TEXCOORD" and 3 for
// "TexCoord3"; a pixel program's SV_Target3 is "SV_TARGET" 3 at location 3.
struct ShaderSignatureElement {
    std::string semantic;
    uint32_t index = 0;
    ComponentType type = ComponentType::Float;
    // Components of one location: 1 to 4. A matrix or an array starts at `location` and
    // takes one location a column or an element.
    uint32_t components = 4;
    uint32_t location = 0;
    // The word offset of the Location decoration's literal, so a user can move it.
    uint32_t locationWord = 0;
    bool operator==(const ShaderSignatureElement&) const = default;
};

// A compiled program: its SPIR-V words and the reflection summary the devices check
// bound state against.
struct ShaderProgram {
    ShaderStage stage = ShaderStage::Vertex;
    std::string entryPoint;
    std::vector<ShaderBinding> bindings;
    // The stage's inputs and outputs by location, in location order.
    std::vector<ShaderSignatureElement> inputs;
    std::vector<ShaderSignatureElement> outputs;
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
