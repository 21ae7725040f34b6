#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qv::plat::gfx {

// A literal operand of one instruction and the word it sits at, from the module's first word.
struct SpirvLiteral {
    uint32_t value = 0;
    uint32_t word = 0;
};

// A type declaration: its opcode and the operands after its result id.
struct SpirvType {
    uint32_t opcode = 0;
    std::vector<uint32_t> operands;
};

// A variable declared outside every function.
struct SpirvVariable {
    uint32_t id = 0;
    uint32_t pointerType = 0;
    uint32_t storageClass = 0;
};

// What the reflection reads of a SPIR-V module: its names, the first literal of each
// decoration of an id, the semantics HLSL gave the inputs and outputs,
// its types and its global variables.
struct SpirvModule {
    std::map<uint32_t, std::string> names;
    std::map<std::pair<uint32_t, uint32_t>, SpirvLiteral> decorations;
    std::map<uint32_t, std::string> semantics;
    std::map<uint32_t, SpirvType> types;
    std::vector<SpirvVariable> variables;
    // The ids the functions load from, index into, take the length or a texel of, store to
    // or pass to a call: the global variables among them are the ones the code uses.
    std::set<uint32_t> used;

    // The decoration's first literal on the id (1 for a decoration with none); null when the id
    // does not have it.
    const SpirvLiteral* decoration(uint32_t id, uint32_t decoration) const;
    // The type the pointer type points to; 0 for an id that is not a pointer type.
    uint32_t pointee(uint32_t pointerType) const;
};

// Reads the module's words; false, with the reason, for words that are not a whole module.
[[nodiscard]] bool readSpirvModule(const std::vector<uint32_t>& words, SpirvModule& module, std::string& reason);

} // namespace qv::plat::gfx
