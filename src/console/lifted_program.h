#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv::rec {

struct CpuContext;

// A lifted function: one guest function as host code. It keeps the guest's whole state
// in the context; it returns nothing.
using LiftedFunction = void (*)(CpuContext& ctx);

struct LiftedEntry {
    uint32_t address;
    LiftedFunction function;
    // The guest's instruction word at the address when the lift was made.
    uint32_t firstWord;
    // The function's slot in the program's override hooks.
    uint32_t hookIndex;
    // Word-wise FNV-1a of the first hashWords instruction words (overlay entries only).
    uint32_t hash;
    uint32_t hashWords;
};

struct LiftedOverlay {
    const LiftedEntry* entries;
    std::size_t entryCount;
    uint32_t markerValue;
    uint32_t hasMarker;
    const char* name;
};

// An executable of the disc the lift was made from. A non-zero size means the whole
// file is compared by size and hash; zero means it is compared function by function.
struct LiftedExecutable {
    const char* fileName;
    uint32_t loadAddress;
    uint32_t endAddress;
    uint32_t size;
    uint32_t hash;
    // The disc boots this file: the disc's boot path names it.
    uint8_t boot;
};

// The tables the translation step generated for one title; a field an initialiser
// leaves out is empty.
struct LiftedProgram {
    const char* name = nullptr;
    const char* const* serials = nullptr;
    std::size_t serialCount = 0;
    // Sorted by guest address, ascending.
    const LiftedEntry* entries = nullptr;
    std::size_t entryCount = 0;
    const LiftedOverlay* overlays = nullptr;
    std::size_t overlayCount = 0;
    uint32_t overlayMarkerAddress = 0;
    uint32_t overlayRegionStart = 0;
    uint32_t overlayRegionEnd = 0;
    // One writable slot per lifted function; a non-null slot replaces the body.
    LiftedFunction* overrideHooks = nullptr;
    std::size_t overrideHookCount = 0;
    // Handed whole to the title profile's binder, which owns their layout.
    const void* operandSites[5] = {};
    const char* const* seedFiles = nullptr;
    std::size_t seedFileCount = 0;
    const LiftedExecutable* executables = nullptr;
    std::size_t executableCount = 0;
    // The game's release the lift was made from, or null.
    const char* release = nullptr;
};

// Reads a file of the disc into bytes; false when it cannot.
using DiscFileReader = std::function<bool(const std::string& path, std::vector<uint8_t>& bytes)>;

const LiftedEntry* searchLiftedTable(const LiftedEntry* entries, std::size_t count, uint32_t target);

// Compares the lift's executables with the disc's files: an empty report means the disc
// holds the code the lift was made from. compared and hashed, when given, receive the
// functions compared and the files hashed.
std::string verifyLiftAgainstDisc(const LiftedProgram& program, const std::string& bootPath,
                                  const DiscFileReader& readFile, uint32_t* compared, uint32_t* hashed);

} // namespace qv::rec
