#include <algorithm>

#include "console/bios.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/instruction_math.h"
#include "cpu/registers.h"

namespace qv {

using namespace reg;

namespace {

constexpr uint32_t chainLimit = 64;
constexpr uint32_t interruptStatusAddress = 0x1F801070;
// The return address a guest call is given: reaching it ends the call.
constexpr uint32_t guestReturn = 0xD0;
constexpr int64_t guestCallBudget = 400000;
constexpr int guestStepGroup = 64;

void finishPendingLoad(CPU& cpu)
{
    if (cpu.pendingLoad.reg) {
        cpu.regs[cpu.pendingLoad.reg] = cpu.pendingLoad.value;
        cpu.tags[cpu.pendingLoad.reg] = cpu.pendingLoad.tag;
    }
    cpu.pendingLoad = {};
    cpu.regs[0] = cpu.tags[0] = 0;
}

} // namespace

bool Bios::serveInterrupts(CPU& cpu, uint32_t key)
{
    uint32_t* r = cpu.regs;
    switch (key) {
    case 0xB017: returnFromException(cpu); return true;
    case 0xB019:
        hookEntryBuffer = r[a0];
        r[v0] = 0;
        return true;
    case 0xC002:
        if (r[a0] < 4 && r[a1] != 0) {
            bus->write32(r[a1], chainHeads[r[a0]]);
            chainHeads[r[a0]] = r[a1];
        }
        r[v0] = 0;
        return true;
    case 0xC003:
        if (r[a0] < 4 && r[a1] != 0) {
            const uint32_t entry = r[a1];
            uint32_t& head = chainHeads[r[a0]];
            if (head == entry) {
                head = bus->read32(entry);
            } else {
                uint32_t link = head;
                for (uint32_t n = 0; n < chainLimit && link != 0; ++n) {
                    const uint32_t next = bus->read32(link);
                    if (next == entry) {
                        bus->write32(link, bus->read32(entry));
                        break;
                    }
                    link = next;
                }
            }
        }
        r[v0] = 0;
        return true;
    default: return false;
    }
}

void Bios::returnFromException(CPU& cpu)
{
    if (!exceptionActive) {
        cpu.regs[v0] = 0;
        return;
    }
    std::copy(std::begin(saved.regs), std::end(saved.regs), cpu.regs);
    cpu.hi = saved.hi;
    cpu.lo = saved.lo;
    cpu.cop0[cop0::status] = saved.sr;
    cpu.cop0[cop0::cause] = saved.cause;
    cpu.pc = saved.at.pc;
    cpu.nextPc = saved.at.nextPc;
    cpu.inDelaySlot = saved.at.inDelaySlot;
    cpu.branchTaken = saved.at.branchTaken;
    lastReturn = saved.at;
    exceptionActive = false;
    ++counts.exceptionReturns;
    cpu.jumpRequested = true;
}

void Bios::dispatchInterrupt(CPU& cpu)
{
    if (inGuestCall)
        return;
    ++interruptPatterns[bus->read32(interruptStatusAddress) & 0xFFFF];
    for (uint32_t head : chainHeads) {
        uint32_t entry = head;
        for (uint32_t n = 0; n < chainLimit && entry != 0; ++n) {
            const uint32_t next = bus->read32(entry);
            const uint32_t handler = bus->read32(entry + 4);
            const uint32_t verifier = bus->read32(entry + 8);
            ++counts.chainEntriesWalked;
            entry = next;
            if (verifier != 0) {
                ++guestCalls[verifier];
                if (callGuest(cpu, verifier, 0, 0) == 0) {
                    ++counts.verifierDeclines;
                    continue;
                }
                ++counts.verifierClaims;
            }
            if (handler != 0) {
                ++counts.chainHandlersRun;
                ++guestCalls[handler];
                callGuest(cpu, handler, 0, 0);
            }
        }
    }
}

bool Bios::enterInterrupt(CPU& cpu)
{
    const uint32_t pc = cpu.pc;
    if (!takeInterrupt(cpu, {pc, cpu.nextPc, cpu.inDelaySlot, cpu.branchTaken}))
        return false;
    cpu.cop0[cop0::status] = exceptionEntryStatus(cpu.cop0[cop0::status]);
    cpu.cop0[cop0::epc] = pc;
    return true;
}

bool Bios::enterInterruptAtEpc(CPU& cpu)
{
    const uint32_t epc = cpu.cop0[cop0::epc];
    return takeInterrupt(cpu, {epc, epc + 4, false, false});
}

bool Bios::takeInterrupt(CPU& cpu, const ResumePoint& at)
{
    if (hookEntryBuffer == 0)
        return false;
    if (exceptionActive) {
        ++counts.interruptsBlocked;
        return false;
    }
    ++counts.interruptsEntered;
    finishPendingLoad(cpu);
    std::copy(std::begin(cpu.regs), std::end(cpu.regs), saved.regs);
    saved.hi = cpu.hi;
    saved.lo = cpu.lo;
    saved.sr = cpu.cop0[cop0::status];
    saved.cause = cpu.cop0[cop0::cause];
    saved.at = at;
    lastEntry = at;
    exceptionActive = true;
    uint32_t* r = cpu.regs;
    r[v0] = 1;
    // The title goes on as if its setjmp at the hook buffer had returned 1.
    const uint32_t resume = bus->read32(hookEntryBuffer);
    if (onTransfer)
        onTransfer(resume);
    r[sp] = bus->read32(hookEntryBuffer + 4);
    r[fp] = bus->read32(hookEntryBuffer + 8);
    for (uint32_t i = 0; i < 8; ++i)
        r[s0 + i] = bus->read32(hookEntryBuffer + 12 + 4 * i);
    r[gp] = bus->read32(hookEntryBuffer + 44);
    ++interruptEntries[resume];
    r[ra] = resume;
    cpu.pc = resume;
    cpu.nextPc = resume + 4;
    return true;
}

uint32_t Bios::callGuest(CPU& cpu, uint32_t address, uint32_t a0Value, uint32_t a1Value)
{
    if (address == 0 || inGuestCall || cpu.halted)
        return 0;
    if (onTransfer)
        onTransfer(address);
    inGuestCall = true;
    const uint32_t result = runGuest ? runGuest(address, a0Value, a1Value)
                                     : interpretGuest(cpu, address, a0Value, a1Value);
    inGuestCall = false;
    return result;
}

uint32_t Bios::interpretGuest(CPU& cpu, uint32_t address, uint32_t a0Value, uint32_t a1Value)
{
    finishPendingLoad(cpu);
    uint32_t keptRegs[32];
    std::copy(std::begin(cpu.regs), std::end(cpu.regs), keptRegs);
    const uint32_t keptPc = cpu.pc, keptNextPc = cpu.nextPc, keptHi = cpu.hi, keptLo = cpu.lo;
    const bool keptDelaySlot = cpu.inDelaySlot, keptBranch = cpu.branchTaken;

    cpu.regs[a0] = a0Value;
    cpu.regs[a1] = a1Value;
    cpu.regs[ra] = guestReturn;
    cpu.pc = address;
    cpu.nextPc = address + 4;
    cpu.inDelaySlot = cpu.branchTaken = false;
    int64_t budget = guestCallBudget;
    if (address != guestReturn) {
        while (budget > 0 && !cpu.halted) {
            const uint64_t before = cpu.cyclesRun;
            budget -= cpu.runInstructionsUntil(guestStepGroup, guestReturn);
            if (advance)
                advance(uint32_t(cpu.cyclesRun - before), true);
            if (cpu.pc == guestReturn)
                break;
        }
    }
    const uint32_t result = cpu.regs[v0];
    if (budget <= 0)
        ++counts.guestCallsOutOfBudget;

    cpu.pendingLoad = {};
    std::copy(std::begin(keptRegs), std::end(keptRegs), cpu.regs);
    cpu.pc = keptPc;
    cpu.nextPc = keptNextPc;
    cpu.hi = keptHi;
    cpu.lo = keptLo;
    cpu.inDelaySlot = keptDelaySlot;
    cpu.branchTaken = keptBranch;
    return result;
}

} // namespace qv
