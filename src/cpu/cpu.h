#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "console/gte.h"

namespace qv {

class Bus;

// The console's CPU as the interpreter runs it, with the GTE inside.
class CPU {
public:
    // A register write staged by an instruction; register 0 means none.
    struct Staged {
        uint8_t reg = 0;
        uint32_t value = 0;
        uint32_t tag = 0;
    };

    explicit CPU(Bus& bus);

    // Runs one whole instruction (or one BIOS call at a vector).
    void fetch();
    void execute(uint32_t word);
    void raiseException(uint32_t code, bool inDelaySlot);
    // Starts the CPU at an entry point; an sp or gp of 0 keeps the register 0.
    void reset(uint32_t pc, uint32_t sp, uint32_t gp);

    bool exceptionHookSwitch = false;
    std::function<bool(CPU&)> exceptionHook;
    uint32_t regs[32] = {};
    uint32_t pc = 0xBFC00000;
    uint32_t nextPc = 0xBFC00004;
    uint32_t currentPc = 0xBFC00000;
    uint32_t hi = 0;
    uint32_t lo = 0;
    uint32_t cop0[16] = {};
    Gte gte;
    uint32_t tags[32] = {};
    uint64_t instructionsRun = 0;
    uint64_t cyclesRun = 0;
    bool halted = false;
    std::string errorText;
    std::function<bool(CPU&, uint32_t vector, uint32_t function)> biosTrap;
    uint32_t biosCallCost = 29;
    bool jumpRequested = false;
    bool interruptRequested = false;
    std::function<void(CPU&, uint32_t word)> instructionHook;
    Bus* bus;
    Staged pendingLoad;
    Staged thisLoad;
    Staged aluResult;
    bool branchTaken = false;
    bool inDelaySlot = false;
    uint32_t instructionCost = 1;
};

} // namespace qv
