#pragma once
// A program registered with the backend: its bytecode, the digest of it, its name, and
// what it binds, read from the program's own reflection summary. Every program binds
// through one root signature whose slots are fixed (b0-b10, t0-t127, u0-u3, s0-s15, all
// in register space 0), so a program that binds anything outside them is refused.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The program kinds, numbered as Direct3D's shader version numbers them.
enum class ProgramKind : uint32_t { Pixel = 0, Vertex = 1, Geometry = 2, Hull = 3, Domain = 4, Compute = 5 };

// The 128-bit digest of a program's bytecode.
struct ProgramDigest {
    uint64_t lanes[2] = {};
    bool operator==(const ProgramDigest&) const = default;
};
ProgramDigest programDigest(const std::vector<uint8_t>& bytecode);

struct D3D12Program {
    static constexpr uint32_t constantSlots = 11;
    static constexpr uint32_t textureSlots = 128;
    static constexpr uint32_t samplerSlots = 16;
    static constexpr uint32_t unorderedSlots = 4;
    // The texture dimension of an acceleration structure.
    static constexpr uint8_t accelerationStructure = 128;

    uint32_t id = 0;
    std::vector<uint8_t> bytecode;
    ProgramDigest hash;
    std::string name; // empty when the program log does not know it
    ProgramKind kind = ProgramKind::Pixel;
    uint32_t constantSizes[constantSlots] = {}; // 0: not read, else at least 16
    // Per t slot: 0 not bound, 1 a buffer, 2-10 the texture dimension as shader views
    // number it, 128 an acceleration structure.
    uint8_t textureDims[textureSlots] = {};
    bool textureInteger[textureSlots] = {};
    uint16_t textureStrides[textureSlots] = {};
    bool textureRaw[textureSlots] = {};
    uint32_t textureCount = 0; // highest bound t slot + 1
    bool samplerUsed[samplerSlots] = {};
    uint32_t samplerCount = 0;
    uint8_t unorderedDims[unorderedSlots] = {};
    uint8_t unorderedKinds[unorderedSlots] = {}; // 1 typed, 2 structured, 3 byte-address
    uint16_t unorderedStrides[unorderedSlots] = {};
    bool unorderedInteger[unorderedSlots] = {};
    uint32_t unorderedCount = 0;
    uint32_t targetOutputs = 0; // a pixel program's highest SV_Target + 1

    // Reads the bindings from the bytecode's reflection summary. False, with "a constant
    // buffer above b10", "an SRV above t127", "a sampler above s15", "a UAV above u3", a
    // binding outside register space 0, or bytes that are no program; the fields are
    // then left partly filled and the program is not to be used.
    [[nodiscard]] bool reflect(std::string* error);
};

// "none" for no program, its name when it has one, else "#" and its id.
std::string programLabel(const D3D12Program* program);

} // namespace qv
