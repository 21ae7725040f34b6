#pragma once

// The compiler's own layout of a constant block as a program group declares it, for tests
// that hold the host's records against the shaders.

#include <cstdint>
#include <map>
#include <string>

namespace qv::test {

struct ReflectedBlock {
    // Each member's byte offset, by name.
    std::map<std::string, uint32_t> offsets;
    // The block's size in bytes as the program's reflection gives it.
    uint32_t size = 0;
};

// Compiles the group's declaration of the block with a pixel program that reads it and
// reads the layout back from the program: sizes from its reflection, offsets from the
// SPIR-V's member decorations.
[[nodiscard]] bool reflectConstantBlock(uint8_t group, const std::string& block, ReflectedBlock& out,
                                        std::string& reason);

} // namespace qv::test
