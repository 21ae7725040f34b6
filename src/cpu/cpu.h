#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cpu/decoded_code.h"
#include "cpu/gte.h"
#include "cpu/registers.h"

namespace qv {

class Bus;
struct OperandTable;

// The console's CPU as the interpreter runs it, with the GTE inside.
class CPU {
public:
    // A register write staged by an instruction; register 0 means none.
    struct Staged {
        uint32_t reg = 0;
        uint32_t value = 0;
        uint32_t tag = 0;
    };
    // Exception codes as Cause holds them.
    enum Exception : uint32_t {
        interrupt = 0,
        loadAddressError = 4,
        storeAddressError = 5,
        syscallException = 8,
        breakException = 9,
        reservedInstruction = 10,
        coprocessorUnusable = 11,
        arithmeticOverflow = 12,
    };

    explicit CPU(Bus& bus);

    // Runs one whole instruction (or one BIOS call at a vector).
    void runInstruction();
    // Runs up to count instructions as runInstruction does, stopping early when the CPU
    // halts; returns how many ran. Capture tags are left out of the work while no
    // capture is attached and no register holds one, since none can then appear.
    uint32_t runInstructions(uint32_t count);
    // The same, stopping also before the instruction at stopPc.
    uint32_t runInstructionsUntil(uint32_t count, uint32_t stopPc);
    // The same step under the name the BIOS services use.
    void fetch() { runInstruction(); }
    // Executes one instruction word into the staged results.
    void execute(uint32_t word);
    // Adjusts the staged results by the operand sites bound at the current pc.
    void applyOperandSites(uint32_t word);
    void raiseException(uint32_t code, bool inDelaySlot);
    // Starts the CPU at an entry point; an sp or gp of 0 keeps the register 0.
    void reset(uint32_t pc, uint32_t sp, uint32_t gp);

    // While set, error exceptions are offered to the exception hook first and never halt.
    bool exceptionHookSwitch = false;
    std::function<bool(CPU&)> exceptionHook;
    uint32_t regs[32] = {};
    uint32_t pc = 0xBFC00000;
    uint32_t nextPc = 0xBFC00004;
    uint32_t currentPc = 0xBFC00000;
    uint32_t hi = 0;
    uint32_t lo = 0;
    // By the numbers of cop0:: (cpu/registers.h).
    uint32_t cop0[16] = {};
    Gte gte;
    uint32_t tags[32] = {};
    uint64_t instructionsRun = 0;
    uint64_t cyclesRun = 0;
    bool halted = false;
    std::string errorText;
    std::function<bool(CPU&, uint32_t vector, uint32_t function)> biosTrap;
    uint32_t biosCallCost = 29;
    // Set by a BIOS call that gave the CPU a new pc, or that must run again after an
    // interrupt is delivered.
    bool jumpRequested = false;
    bool interruptRequested = false;
    // Not owned; null while no operand sites are bound.
    OperandTable* operandTable = nullptr;
    std::function<void(CPU&, uint32_t word)> instructionHook;
    Bus* bus;
    Staged pendingLoad;
    Staged thisLoad;
    Staged aluResult;
    bool branchTaken = false;
    bool inDelaySlot = false;
    uint32_t instructionCost = 1;

private:
    // Where a short loop starts over, as it stood there: the registers and the counts.
    struct LoopStart {
        // 1 (no instruction's address) while none is kept.
        uint32_t pc = 1;
        uint32_t regs[32] = {};
        uint32_t hi = 0;
        uint32_t lo = 0;
        uint32_t pendingReg = 0;
        uint32_t pendingValue = 0;
        uint64_t instructions = 0;
        uint64_t cycles = 0;
        uint64_t markedReads = 0;
    };

    template <bool Tagged>
    void executeAs(uint32_t word, Mnemonic m);
    // Runs one instruction; true when it changed nothing but the registers.
    template <bool Tagged>
    bool step();
    template <bool Tagged, bool Stops>
    uint32_t runBlock(uint32_t count, uint32_t stopPc);
    // At a loop's start, reached again by a jump back with everything since the mark in the
    // registers: runs as many whole iterations of the loop as fit in budget without running
    // them when the last one changed nothing, else marks the start anew; returns the
    // instructions the iterations took.
    uint32_t repeatLoop(uint32_t budget);
    void markLoopStart();
    // No register, pending load or GTE register can hold a capture tag.
    bool tagsClear() const;

    DecodedCode decodedCode;
    LoopStart loopStart;
    // Set by every exception, which leaves the registers whatever its hook or vector does.
    bool exceptionTaken = false;
    // The BIOS trap at a call vector; true when the BIOS served the call.
    [[gnu::noinline]] bool serveBiosCall();
};

// The GTE data registers whose values carry capture tags: the screen and colour FIFOs.
constexpr bool isTaggedGteRegister(uint32_t n)
{
    return (n >= 12 && n <= 15) || (n >= 20 && n <= 22);
}

} // namespace qv
