#include "cpu/cpu.h"

namespace qv {

namespace {

constexpr uint32_t statusRegister = 12;
constexpr uint32_t processorId = 15;
constexpr uint32_t resetStatus = 0x10900000;

} // namespace

CPU::CPU(Bus& bus) : bus(&bus)
{
    cop0[statusRegister] = resetStatus;
    cop0[processorId] = 2;
}

// The interpreter arrives with the CPU's own work; until then an instruction does nothing.
void CPU::fetch() {}

void CPU::execute(uint32_t) {}

void CPU::raiseException(uint32_t, bool) {}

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
        regs[29] = regs[30] = sp;
    if (gp != 0)
        regs[28] = gp;
    cop0[statusRegister] = resetStatus;
    cop0[processorId] = 2;
    pendingLoad = thisLoad = aluResult = {};
    branchTaken = inDelaySlot = false;
    instructionsRun = cyclesRun = 0;
    halted = false;
    errorText.clear();
}

} // namespace qv
