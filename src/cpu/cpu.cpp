#include "cpu/cpu.h"

#include <cstdio>

#include "cpu/instruction_math.h"
#include "cpu/registers.h"

namespace qv {

namespace {

const char* exceptionName(uint32_t code)
{
    switch (code) {
    case CPU::loadAddressError: return "address error on load";
    case CPU::storeAddressError: return "address error on store";
    case 6: return "bus error on instruction fetch";
    case 7: return "bus error on data access";
    case CPU::reservedInstruction: return "reserved instruction";
    case CPU::coprocessorUnusable: return "coprocessor unusable";
    case CPU::arithmeticOverflow: return "arithmetic overflow";
    default: return "exception";
    }
}

} // namespace

CPU::CPU(Bus& bus) : bus(&bus)
{
    cop0[cop0::status] = statusAtReset;
    cop0[cop0::processorId] = processorRevision;
}

void CPU::raiseException(uint32_t code, bool delaySlot)
{
    exceptionTaken = true;
    uint32_t& sr = cop0[cop0::status];
    sr = exceptionEntryStatus(sr);
    uint32_t& c = cop0[cop0::cause];
    c = (c & ~causeCodeMask) | ((code & 31) << 2);
    if (delaySlot || inDelaySlot) {
        cop0[cop0::epc] = currentPc - 4;
        c |= causeBranchDelay;
    } else {
        cop0[cop0::epc] = currentPc;
        c &= ~causeBranchDelay;
    }
    branchTaken = false;
    const uint32_t vector = (sr & statusBootVectors) ? 0xBFC00180 : 0x80000080;
    const bool error = code != interrupt && code != syscallException && code != breakException;
    if (error && exceptionHookSwitch && exceptionHook && exceptionHook(*this))
        return;
    pc = vector;
    nextPc = vector + 4;
    if (error && !exceptionHookSwitch) {
        halted = true;
        char text[160];
        std::snprintf(text, sizeof text, "%s at pc 0x%08X (bad address 0x%08X)", exceptionName(code),
                      unsigned(cop0[cop0::epc]), unsigned(cop0[cop0::badVaddr]));
        errorText = text;
    }
}

void CPU::reset(uint32_t entry, uint32_t sp, uint32_t gp)
{
    for (uint32_t i = 0; i < 32; ++i) {
        regs[i] = 0;
        tags[i] = 0;
    }
    for (uint32_t& r : cop0)
        r = 0;
    gte.reset();
    pc = currentPc = entry;
    nextPc = entry + 4;
    hi = lo = 0;
    if (sp != 0)
        regs[reg::sp] = regs[reg::fp] = sp;
    if (gp != 0)
        regs[reg::gp] = gp;
    cop0[cop0::status] = statusAtReset;
    cop0[cop0::processorId] = processorRevision;
    pendingLoad = thisLoad = aluResult = {};
    branchTaken = inDelaySlot = false;
    instructionsRun = cyclesRun = 0;
    halted = false;
    errorText.clear();
}

} // namespace qv
