#pragma once
// The guest code the lifter reads: the executable's text and the overlays, each a run
// of instruction words at its load address, and the line files that name extra entry
// points and the cases of indirect jumps.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qv::gen {

// One run of guest code: the executable's loaded image or one overlay.
struct CodeSpace {
    std::string name;
    uint32_t base = 0;
    std::vector<uint32_t> words;

    uint32_t end() const { return base + uint32_t(words.size()) * 4; }
    bool contains(uint32_t address) const { return (address & 3) == 0 && address >= base && address < end(); }
    uint32_t word(uint32_t address) const { return words[(address - base) / 4]; }
};

// An extra entry point from a seeds or indirect-targets file; an empty overlay name
// means every space that holds the address.
struct SeedEntry {
    uint32_t address = 0;
    std::string name;
    std::string overlay;
    // When set, only a space whose instruction at the address is word takes the seed.
    bool matchWord = false;
    uint32_t word = 0;
};

struct LiftInput {
    CodeSpace main;
    uint32_t entry = 0;
    std::vector<CodeSpace> overlays;
    std::vector<SeedEntry> seeds;
    // The cases of indirect jumps named in an indirect-targets file: jump address to
    // its targets.
    std::map<uint32_t, std::vector<uint32_t>> jumpCases;
};

// Reads a "PS-X EXE" console executable: its text at the header's address and its
// entry point.
[[nodiscard]] bool readConsoleExecutable(const std::string& path, CodeSpace& space, uint32_t& entry,
                                         std::string& reason);
// Reads an overlay file: raw code loaded at base.
[[nodiscard]] bool readOverlay(const std::string& path, const std::string& name, uint32_t base, CodeSpace& space,
                               std::string& reason);
// Seeds file: "<hex address> [name] [@overlay]" a line; # starts a comment.
[[nodiscard]] bool readSeeds(const std::string& path, std::vector<SeedEntry>& seeds, std::string& reason);
// Indirect-targets file: a line "<hex target> [name] [@overlay]" names an entry point
// reached only through the dispatcher; "<hex jump address> -> <hex target>..." names
// the cases of one indirect jump. The debugger's exec targets lines are taken too:
// "<hex target> word=<hex word>" seeds the target into the spaces holding that word
// there, and with "jr=<hex site>" the target is instead a case of the jump at the site.
[[nodiscard]] bool readIndirectTargets(const std::string& path, std::vector<SeedEntry>& seeds,
                                       std::map<uint32_t, std::vector<uint32_t>>& jumpCases, std::string& reason);

// A symbol listing as nm prints it ("<hex address> <type> <name>"): every text symbol
// (type T or t) is an entry point. For programs built here, whose symbols are known.
[[nodiscard]] bool readSymbols(const std::string& path, std::vector<SeedEntry>& seeds, std::string& reason);

// Word-wise FNV-1a over count instruction words from address; 0 when they run past
// the space.
uint32_t hashWords(const CodeSpace& space, uint32_t address, uint32_t count);

} // namespace qv::gen
