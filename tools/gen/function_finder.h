#pragma once
// Finds the guest functions of a lift: the entry point, every seed, every target of a
// direct call, and their code, with the blocks, the jump tables and the BIOS stubs.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "guest_image.h"

namespace qv::gen {

// The space of a function: the executable's text, or an overlay by index.
constexpr int mainSpace = -1;

struct GuestFunction {
    int space = mainSpace;
    uint32_t address = 0;
    std::string name;
    // Every instruction address the function runs, delay slots included.
    std::set<uint32_t> code;
    std::set<uint32_t> delaySlots;
    // Addresses where blocks must start: the entry, branch targets, return addresses.
    std::set<uint32_t> leaders;
    // Indirect jumps whose targets inside the function are known, with those targets.
    std::map<uint32_t, std::vector<uint32_t>> jumpCases;
    // A BIOS call stub: t2 = vector, jump to it, t1 = function in the delay slot.
    bool biosStub = false;
    uint32_t stubVector = 0;
    uint32_t stubFunction = 0;
    // The function's slot in the program's override hooks.
    uint32_t hookIndex = 0;
};

struct LiftPlan {
    // The main table's functions sorted by address, then each overlay's, sorted.
    std::vector<GuestFunction> functions;
    std::map<std::pair<int, uint32_t>, std::size_t> byAddress;
    std::vector<std::string> warnings;

    const GuestFunction* find(int space, uint32_t address) const;
};

LiftPlan findFunctions(const LiftInput& input);

// The space that holds the target of a call made from code in the given space: the
// same space first, then the executable's text; false when neither holds it.
bool calleeSpace(const LiftInput& input, int from, uint32_t target, int& space);
const CodeSpace& spaceOf(const LiftInput& input, int space);

// Control transfers, each followed by one delay slot.
enum class Transfer { None, Branch, BranchLink, Jump, JumpLink, JumpRegister, JumpLinkRegister };
Transfer transferOf(uint32_t word);
// A conditional branch whose condition always holds ("b", "beq $x, $x", "bgez $zero").
bool alwaysTaken(uint32_t word);
// The target of a branch or jump at pc.
uint32_t transferTarget(uint32_t pc, uint32_t word);

} // namespace qv::gen
