#pragma once
// What every lifted function does around its guest code: the stack watch and budget
// test at entry and at each loop's back edge, block costs, loads and stores through the
// bus, GTE commands and control writes, the BIOS call stubs and the critical-section
// calls done inline.

#include <cstdint>

#include "console/cpu_context.h"
#include "console/lifted_capture.h"
#include "console/lifted_runtime.h"
#include "cpu/bus.h"
#include "cpu/gte.h"
#include "cpu/instruction_math.h"
#include "cpu/registers.h"

namespace qv::rec {

// Records the first time sp leaves the watched range; pc is where the guest is.
inline void watchStack(CpuContext& ctx, uint32_t pc)
{
    if (ctx.stackWatchHigh == 0 || ctx.stackBreachPc != 0)
        return;
    const uint32_t sp = ctx.r[reg::sp];
    if ((sp & 0x1FFFFFFF) - Bus::scratchpadBase <= 0x3FF)
        return;
    const uint32_t offset = sp & 0x1FFFFF;
    if (offset != 0 && (offset < ctx.stackWatchLow || offset > ctx.stackWatchHigh)) {
        ctx.stackBreachPc = pc;
        ctx.stackBreachSp = sp;
    }
}

inline void testBudget(CpuContext& ctx)
{
    if (ctx.instructions - ctx.instructionsAtSlice >= sliceInstructions)
        sliceRoutine(ctx);
}

// At entry, before the override slot is consulted.
inline void enterLifted(CpuContext& ctx)
{
    watchStack(ctx, ctx.pc);
    testBudget(ctx);
}

// At a backward branch of a guest loop, before it jumps.
inline void loopBack(CpuContext& ctx, uint32_t loopPc)
{
    watchStack(ctx, loopPc);
    testBudget(ctx);
}

// At the back edge of a polling loop of one block, which runs that many instructions and
// cycles an iteration.
inline void pollBack(CpuContext& ctx, uint32_t loopPc, uint32_t instructions, uint32_t cycles)
{
    watchStack(ctx, loopPc);
    skipPolling(ctx, instructions, cycles);
}

// At the taken branch from the head of a counted polling loop into its count block, which
// counts counter down and goes back to the head while it is not zero.
inline void pollCount(CpuContext& ctx, uint32_t loopPc, uint32_t instructions, uint32_t cycles,
                      uint32_t countInstructions, uint32_t countCycles, uint32_t counter)
{
    watchStack(ctx, loopPc);
    skipCountedPolling(ctx, {instructions, cycles, countInstructions, countCycles}, ctx.r[counter]);
}

inline void runBlock(CpuContext& ctx, uint32_t pc, uint32_t instructions, uint32_t cycles)
{
    ctx.pc = pc;
    ctx.instructions += instructions;
    ctx.cycles += cycles;
}

inline uint32_t loadByte(CpuContext& ctx, uint32_t address)
{
    return ctx.bus->read8(address);
}
inline uint32_t loadByteSigned(CpuContext& ctx, uint32_t address)
{
    return uint32_t(int32_t(int8_t(ctx.bus->read8(address))));
}
inline uint32_t loadHalf(CpuContext& ctx, uint32_t address)
{
    return ctx.bus->read16(address);
}
inline uint32_t loadHalfSigned(CpuContext& ctx, uint32_t address)
{
    return uint32_t(int32_t(int16_t(ctx.bus->read16(address))));
}
inline uint32_t loadWord(CpuContext& ctx, uint32_t address)
{
    return ctx.bus->read32(address);
}

inline bool storesIsolated(const CpuContext& ctx)
{
    return qv::storesIsolated(ctx.cop0[cop0::status]);
}
inline void storeByte(CpuContext& ctx, uint32_t address, uint32_t value)
{
    if (!storesIsolated(ctx))
        ctx.bus->write8(address, value);
}
inline void storeHalf(CpuContext& ctx, uint32_t address, uint32_t value)
{
    if (!storesIsolated(ctx))
        ctx.bus->write16(address, value);
}
inline void storeWord(CpuContext& ctx, uint32_t address, uint32_t value)
{
    if (!storesIsolated(ctx))
        ctx.bus->write32(address, value);
}

inline bool captureAttached(const CpuContext& ctx)
{
    return ctx.bus->capture() != nullptr;
}

// The stores of generated code: nothing while the cache is isolated; otherwise the
// bus write, then, with a capture attached, the writer's pc (and a word store's tag).
inline void storeByteAt(CpuContext& ctx, uint32_t pc, uint32_t address, uint32_t value)
{
    if (storesIsolated(ctx))
        return;
    ctx.bus->write8(address, value);
    if (captureAttached(ctx))
        noteStoreWriter(ctx, pc, address);
}
// A byte store of a polling loop: one that changes something marks the iteration as not
// repeating itself.
inline void storeBytePolled(CpuContext& ctx, uint32_t pc, uint32_t address, uint32_t value)
{
    if (!ctx.bus->byteStoreChangesNothing(address, value & 0xFF))
        ++ctx.changingStores;
    storeByteAt(ctx, pc, address, value);
}
inline void storeHalfAt(CpuContext& ctx, uint32_t pc, uint32_t address, uint32_t value)
{
    if (storesIsolated(ctx))
        return;
    ctx.bus->write16(address, value);
    if (captureAttached(ctx))
        noteStoreWriter(ctx, pc, address);
}
inline void storeWordAt(CpuContext& ctx, uint32_t pc, uint32_t address, uint32_t reg)
{
    if (captureAttached(ctx))
        storeWordTagged(ctx, pc, address, reg);
    else if (!storesIsolated(ctx))
        ctx.bus->write32(address, ctx.r[reg]);
}
// SWL and SWR: the merged word, written after the isolation test.
inline void storeMergedWordAt(CpuContext& ctx, uint32_t pc, uint32_t address, uint32_t value)
{
    ctx.bus->write32(address, value);
    if (captureAttached(ctx))
        noteStoreWriter(ctx, pc, address);
}
// A word load of generated code: the register's load tag is the word's, or 0 without a
// capture.
inline uint32_t loadWordAt(CpuContext& ctx, uint32_t reg, uint32_t address)
{
    if (captureAttached(ctx))
        return loadWordTagged(ctx, reg, address);
    ctx.loadTags[reg] = 0;
    return ctx.bus->read32(address);
}

// The instructions whose effect takes more than an expression, on the context.
inline void setHiLo(CpuContext& ctx, HiLo result)
{
    ctx.hi = result.hi;
    ctx.lo = result.lo;
}
inline void multiply(CpuContext& ctx, uint32_t a, uint32_t b)
{
    setHiLo(ctx, multiplySigned(a, b));
}
inline void multiplyUnsigned(CpuContext& ctx, uint32_t a, uint32_t b)
{
    setHiLo(ctx, qv::multiplyUnsigned(a, b));
}
inline void divide(CpuContext& ctx, uint32_t n, uint32_t d)
{
    setHiLo(ctx, divideSigned(n, d));
}
inline void divideUnsigned(CpuContext& ctx, uint32_t n, uint32_t d)
{
    setHiLo(ctx, qv::divideUnsigned(n, d));
}
inline uint32_t loadLeft(CpuContext& ctx, uint32_t address, uint32_t old)
{
    return qv::loadLeft(ctx.bus->read32(address & ~3u), old, address & 3);
}
inline uint32_t loadRight(CpuContext& ctx, uint32_t address, uint32_t old)
{
    return qv::loadRight(ctx.bus->read32(address & ~3u), old, address & 3);
}
inline void storeLeft(CpuContext& ctx, uint32_t pc, uint32_t address, uint32_t value)
{
    if (storesIsolated(ctx))
        return;
    const uint32_t aligned = address & ~3u;
    storeMergedWordAt(ctx, pc, aligned, qv::storeLeft(value, ctx.bus->read32(aligned), address & 3));
}
inline void storeRight(CpuContext& ctx, uint32_t pc, uint32_t address, uint32_t value)
{
    if (storesIsolated(ctx))
        return;
    const uint32_t aligned = address & ~3u;
    storeMergedWordAt(ctx, pc, aligned, qv::storeRight(value, ctx.bus->read32(aligned), address & 3));
}
inline void returnFromExceptionMode(CpuContext& ctx)
{
    ctx.cop0[cop0::status] = returnFromExceptionStatus(ctx.cop0[cop0::status]);
}
inline void writeCause(CpuContext& ctx, uint32_t value)
{
    ctx.cop0[cop0::cause] = causeAfterWrite(ctx.cop0[cop0::cause], value);
}

// A GTE command and a control-register write first record where the guest was (the
// instruction's address and r31), as the interpreter does.
inline uint32_t gteCommand(CpuContext& ctx, uint32_t pc, uint32_t word)
{
    ctx.gte->commandSite = {pc, ctx.r[reg::ra]};
    return ctx.gte->execute(word);
}
inline void gteWriteControl(CpuContext& ctx, uint32_t pc, uint32_t n, uint32_t value)
{
    ctx.gte->controlWriteSite = {pc, ctx.r[reg::ra]};
    ctx.gte->writeControl(n, value);
}

// A call of a BIOS stub (t2 = vector, t1 = function, jump to the vector), done inline.
inline void callBiosStub(CpuContext& ctx, uint32_t stubAddress, uint32_t vector, uint32_t function)
{
    ctx.r[reg::t2] = vector;
    ctx.r[reg::t1] = function;
    ctx.cycles += 3;
    ctx.instructions += 3;
    ctx.pc = stubAddress;
    dispatchIndirect(ctx, vector, stubAddress);
}

// The title's critical-section SYSCALL stubs, done on the status copy without an
// exception; any other SYSCALL does nothing.
inline void criticalSection(CpuContext& ctx)
{
    const CriticalSectionCall call = criticalSectionCall(ctx.r[reg::a0], ctx.cop0[cop0::status]);
    if (call.setsV0)
        ctx.r[reg::v0] = call.v0;
}

} // namespace qv::rec
