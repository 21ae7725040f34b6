#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qv {

// One operand site of the title profile: an instruction whose immediate or loaded value
// the host replaces with a setting (offset + scale × the parameter's current value).
struct OperandSite {
    enum Kind : uint8_t { imm = 0, load = 1, scale = 2, orBits = 3 };

    uint32_t pc = 0;
    uint32_t word = 0;
    uint8_t kind = imm;
    uint32_t parameter = 0;
    int32_t scaleBy = 0;
    int32_t offset = 0;
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t mismatches = 0;
};

// A setting as the sites see it: the value the console's code was written for and the
// value the host wants now.
struct OperandParameter {
    int32_t consoleValue = 0;
    int32_t currentValue = 0;
};

// The operand sites as the interpreter reads them: the sites, their parameters, the
// sites at each RAM offset and a bitmap of one bit per RAM word marking those pcs.
struct OperandTable {
    struct OffsetHash {
        size_t operator()(uint32_t offset) const;
    };

    // Appends a site and indexes it by its pc; its parameter must already exist.
    void addSite(const OperandSite& site);
    bool marks(uint32_t pc) const { return (bitmap[(pc >> 7) & 0x3FFF] >> ((pc >> 2) & 31)) & 1; }
    // The indices of the sites at the pc's RAM offset, in the order they were added.
    const std::vector<uint32_t>* sitesAt(uint32_t pc) const;

    std::vector<OperandSite> sites;
    std::vector<OperandParameter> parameters;
    std::unordered_map<uint32_t, std::vector<uint32_t>, OffsetHash> byOffset;
    std::vector<uint32_t> bitmap = std::vector<uint32_t>(0x4000);
};

} // namespace qv
