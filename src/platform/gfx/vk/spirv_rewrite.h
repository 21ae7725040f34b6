#pragma once
// Where each register of a program lands in the executor's pipelines, and the program's
// SPIR-V rewritten to match: every stage has its own descriptor set (a Direct3D 11 stage
// has registers of its own), and in it each register class its own range of bindings; a
// typed read-write image is declared in the format of the view bound to it, as the device
// reads storage images only in a declared format.

#include "platform/gfx/shader_program.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qv::plat::gfx {

inline constexpr uint32_t kStageSets = 5;

// Vertex 0, pixel 1, geometry 2, hull 3, domain 4; compute 0.
uint32_t stageSet(ShaderStage stage);
// b0 is binding 0, t0 16, s0 144, u0 160; the counter of u0 is binding 168.
uint32_t registerBinding(BindingKind kind, uint32_t slot);
uint32_t counterBinding(uint32_t slot);

// The format each read-write slot's image is declared in, by u slot (SPIR-V's Image Format
// numbers; 0 leaves the program's own).
struct StorageFormats {
    uint32_t formats[8] = {};
    bool operator==(const StorageFormats&) const = default;
};

// The program's SPIR-V with its bindings moved, its storage images' formats set and its
// structured buffers' records packed as Direct3D packs them; false, with the reason, for a
// module whose words do not hold what its reflection says.
[[nodiscard]] bool rewriteProgram(const ShaderProgram& program, const StorageFormats& formats,
                                  std::vector<uint32_t>& out, std::string& reason);

// The format a read-write image of the binding is declared in when a view in `view` is
// bound to it: the view's, for a program that declares none of its own; else 0 (kept).
uint32_t storageFormat(const ShaderBinding& binding, VkFormat view);

// Declares the read-write images of the program's n-th binding in `formats[n]` (SPIR-V's
// Image Format numbers; 0 keeps the declared one) in its words, wherever its bindings were
// moved, with the capability those formats need. False, with the reason, for words that do
// not hold whole instructions.
[[nodiscard]] bool declareStorageFormats(std::vector<uint32_t>& words, const ShaderProgram& program,
                                         const std::vector<uint32_t>& formats, std::string& reason);

// The program's SPIR-V with every site of its n-th binding moved to set `set`, binding
// `bindings[n]`, but its counter's to `counters[n]` where that is given; false, with the
// reason, for decorations past the module's end.
[[nodiscard]] bool placeBindings(const ShaderProgram& program, uint32_t set, const std::vector<uint32_t>& bindings,
                                 std::vector<uint32_t>& out, std::string& reason,
                                 const std::vector<uint32_t>& counters = {});

// Makes the binding variable `variable`, an array of descriptors, one of `count`: glslang
// sizes an HLSL array without a bound by the indices the program names, which a table's
// further descriptors would not reach. False, with the reason, when the words hold no such
// variable.
[[nodiscard]] bool sizeDescriptorArray(std::vector<uint32_t>& words, uint32_t variable, uint32_t count,
                                       std::string& reason);

// Makes every read, write and atomic of the read-write volume `variable` reach the slice
// `first` slices past the one its coordinate names, as a view of a volume that starts past
// its first slice is read (a Vulkan view of a volume holds all of its slices). False, with
// the reason, when the words hold no such volume or a coordinate of a type not found.
[[nodiscard]] bool offsetVolumeSlices(std::vector<uint32_t>& words, uint32_t variable, uint32_t first,
                                      std::string& reason);

// Turns the constant block `variable` of the SPIR-V into the stage's push-constant block:
// the variable and every pointer into it move to the PushConstant storage class, and its
// set and binding go. False, with the reason, when the words hold no such block.
[[nodiscard]] bool makePushConstantBlock(std::vector<uint32_t>& words, uint32_t variable, std::string& reason);

// Declares the constant blocks of the SPIR-V (its Uniform blocks decorated Block) as storage
// buffers (BufferBlock), so that they are bound and read as storage buffers; the
// push-constant block stays. False, with the reason, for words that do not hold whole
// instructions.
[[nodiscard]] bool readConstantBlocksAsStorage(std::vector<uint32_t>& words, std::string& reason);

// Makes the pixel program's output at location 1 the second colour of location 0's blend
// (Location 0, Index 1), which is what Direct3D's dual-source blending reads SV_Target1 as:
// glslang compiles SV_Target1 to location 1 whatever index the source gives it. A program
// with no output at location 1 is left as it is. False, with the reason, for words that do
// not hold whole instructions.
[[nodiscard]] bool pairSecondColour(std::vector<uint32_t>& words, std::string& reason);

} // namespace qv::plat::gfx
