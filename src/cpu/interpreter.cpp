#include <algorithm>
#include <iterator>

#include "cpu/bus.h"
#include "cpu/cost.h"
#include "cpu/cpu.h"
#include "cpu/gte_capture_hooks.h"
#include "cpu/instruction_math.h"
#include "cpu/operand_sites.h"
#include "cpu/registers.h"
#include "cpu/store_capture_hooks.h"

namespace qv {

namespace {

// Without tagging the tag expression is never used, and inlined away with its loads.
template <bool Tagged>
void write(CPU& cpu, uint32_t reg, uint32_t value, uint32_t tag = 0)
{
    if constexpr (Tagged) {
        cpu.aluResult = {reg, value, tag};
    } else {
        cpu.aluResult.reg = reg;
        cpu.aluResult.value = value;
    }
}

void load(CPU& cpu, uint32_t reg, uint32_t value)
{
    cpu.thisLoad = {reg, value, 0};
}

void branch(CPU& cpu, uint32_t target)
{
    cpu.nextPc = target;
    cpu.branchTaken = true;
}

bool addOverflows(uint32_t a, uint32_t b, uint32_t sum)
{
    return (~(a ^ b) & (a ^ sum)) >> 31;
}

bool subOverflows(uint32_t a, uint32_t b, uint32_t difference)
{
    return ((a ^ b) & (a ^ difference)) >> 31;
}

// An address error: BadVaddr names the address, then the exception is taken.
void addressError(CPU& cpu, uint32_t address, uint32_t code)
{
    cpu.cop0[cop0::badVaddr] = address;
    cpu.raiseException(code, false);
}

bool storesIsolated(const CPU& cpu)
{
    return qv::storesIsolated(cpu.cop0[cop0::status]);
}

// A capture is attached to the bus and the GTE together (System::attachCapture); the
// GTE's pointer, inside the CPU, is the cheaper test on the hot paths.
bool captureAttached(const CPU& cpu)
{
    return cpu.gte.capture != nullptr;
}

// After a store that reached the bus: the word's tag (a word store's register tag, 0
// for narrower stores, which the bus already cleared) and its writer.
template <bool Tagged>
void noteStore(const CPU& cpu, uint32_t address, uint32_t tag)
{
    if (!Tagged || !captureAttached(cpu))
        return;
    if (StoreCaptureHooks* capture = cpu.bus->capture()) {
        if (tag)
            capture->setWordTag(address, tag);
        capture->recordStorePc(address, cpu.currentPc);
    }
}

template <bool Tagged>
uint32_t gteTagOf(const CPU& cpu, uint32_t n)
{
    return Tagged && cpu.gte.capture && isTaggedGteRegister(n) ? cpu.gte.capture->gteTag(n) : 0;
}

// The register's value as a load would see it: a pending load of the same register
// is already visible to LWL and LWR.
uint32_t mergeBase(const CPU& cpu, uint32_t reg)
{
    return cpu.pendingLoad.reg == reg ? cpu.pendingLoad.value : cpu.regs[reg];
}

// ADDU and OR pass a capture tag through when one operand is r0 (a move).
uint32_t moveTag(const CPU& cpu, const InstructionFields& f)
{
    if (f.rt() == 0)
        return cpu.tags[f.rs()];
    if (f.rs() == 0)
        return cpu.tags[f.rt()];
    return 0;
}

// OR of two real operands keeps the tag of a negative operand whose partner only adds
// high bits: how the title ORs a flag into a tagged pointer.
uint32_t orTag(const CPU& cpu, const InstructionFields& f)
{
    if (f.rs() == 0 || f.rt() == 0)
        return moveTag(cpu, f);
    const uint32_t s = cpu.regs[f.rs()];
    const uint32_t t = cpu.regs[f.rt()];
    if ((s >> 31) && (t & 0xFFFFFF) == 0)
        return cpu.tags[f.rs()];
    if ((t >> 31) && (s & 0xFFFFFF) == 0)
        return cpu.tags[f.rt()];
    return 0;
}

void setHiLo(CPU& cpu, HiLo result)
{
    cpu.hi = result.hi;
    cpu.lo = result.lo;
}

// SYSCALL: the kernel's critical-section pair is done in the CPU; anything else is an
// exception.
template <bool Tagged>
void systemCall(CPU& cpu)
{
    const CriticalSectionCall call = criticalSectionCall(cpu.regs[reg::a0], cpu.cop0[cop0::status]);
    if (!call.served)
        cpu.raiseException(CPU::syscallException, false);
    else if (call.setsV0)
        write<Tagged>(cpu, reg::v0, call.v0);
}

// 0xA0, 0xB0 or 0xC0 in any segment; the first test throws out nearly every pc cheaply.
bool isBiosVector(uint32_t pc)
{
    if ((pc & 0x1FFFFFFF) - 0xA0 > 0x20)
        return false;
    const uint32_t masked = Bus::maskAddress(pc);
    return masked == 0xA0 || masked == 0xB0 || masked == 0xC0;
}

} // namespace

void CPU::execute(uint32_t word)
{
    const Mnemonic m = decode(word);
    instructionCost = cycleCost(m);
    executeAs<true>(word, m);
}

template <bool Tagged>
void CPU::executeAs(uint32_t word, Mnemonic m)
{
    const InstructionFields f(word);
    const uint32_t s = regs[f.rs()];
    const uint32_t t = regs[f.rt()];
    // The loads' and stores' address; one switch covers every instruction.
    const uint32_t address = s + f.simm();
    switch (m) {
    case Mnemonic::Sll: write<Tagged>(*this, f.rd(), t << f.shamt(), f.shamt() == 0 ? tags[f.rt()] : 0); return;
    case Mnemonic::Srl: write<Tagged>(*this, f.rd(), t >> f.shamt()); return;
    case Mnemonic::Sra: write<Tagged>(*this, f.rd(), uint32_t(int32_t(t) >> f.shamt())); return;
    case Mnemonic::Sllv: write<Tagged>(*this, f.rd(), t << (s & 31)); return;
    case Mnemonic::Srlv: write<Tagged>(*this, f.rd(), t >> (s & 31)); return;
    case Mnemonic::Srav: write<Tagged>(*this, f.rd(), uint32_t(int32_t(t) >> (s & 31))); return;
    case Mnemonic::Jr: branch(*this, s); return;
    case Mnemonic::Jalr:
        write<Tagged>(*this, f.rd(), nextPc);
        branch(*this, s);
        return;
    case Mnemonic::Syscall: systemCall<Tagged>(*this); return;
    case Mnemonic::Break: raiseException(breakException, false); return;
    case Mnemonic::Mfhi: write<Tagged>(*this, f.rd(), hi); return;
    case Mnemonic::Mthi: hi = s; return;
    case Mnemonic::Mflo: write<Tagged>(*this, f.rd(), lo); return;
    case Mnemonic::Mtlo: lo = s; return;
    case Mnemonic::Mult: setHiLo(*this, multiplySigned(s, t)); return;
    case Mnemonic::Multu: setHiLo(*this, multiplyUnsigned(s, t)); return;
    case Mnemonic::Div: setHiLo(*this, divideSigned(s, t)); return;
    case Mnemonic::Divu: setHiLo(*this, divideUnsigned(s, t)); return;
    case Mnemonic::Add:
        if (addOverflows(s, t, s + t))
            raiseException(arithmeticOverflow, false);
        else
            write<Tagged>(*this, f.rd(), s + t);
        return;
    case Mnemonic::Addu: write<Tagged>(*this, f.rd(), s + t, moveTag(*this, f)); return;
    case Mnemonic::Sub:
        if (subOverflows(s, t, s - t))
            raiseException(arithmeticOverflow, false);
        else
            write<Tagged>(*this, f.rd(), s - t);
        return;
    case Mnemonic::Subu: write<Tagged>(*this, f.rd(), s - t); return;
    case Mnemonic::And: write<Tagged>(*this, f.rd(), s & t); return;
    case Mnemonic::Or: write<Tagged>(*this, f.rd(), s | t, orTag(*this, f)); return;
    case Mnemonic::Xor: write<Tagged>(*this, f.rd(), s ^ t); return;
    case Mnemonic::Nor: write<Tagged>(*this, f.rd(), ~(s | t)); return;
    case Mnemonic::Slt: write<Tagged>(*this, f.rd(), int32_t(s) < int32_t(t)); return;
    case Mnemonic::Sltu: write<Tagged>(*this, f.rd(), s < t); return;
    case Mnemonic::Bltz:
    case Mnemonic::Bgez:
    case Mnemonic::Bltzal:
    case Mnemonic::Bgezal:
        if (m == Mnemonic::Bltzal || m == Mnemonic::Bgezal)
            write<Tagged>(*this, reg::ra, nextPc);
        if ((int32_t(s) < 0) != bool(f.rt() & 1))
            branch(*this, pc + (f.simm() << 2));
        return;
    case Mnemonic::J: branch(*this, ((word << 2) & 0x0FFFFFFF) | (pc & 0xF0000000)); return;
    case Mnemonic::Jal:
        write<Tagged>(*this, reg::ra, nextPc);
        branch(*this, ((word << 2) & 0x0FFFFFFF) | (pc & 0xF0000000));
        return;
    case Mnemonic::Beq:
        if (s == t)
            branch(*this, pc + (f.simm() << 2));
        return;
    case Mnemonic::Bne:
        if (s != t)
            branch(*this, pc + (f.simm() << 2));
        return;
    case Mnemonic::Blez:
        if (int32_t(s) <= 0)
            branch(*this, pc + (f.simm() << 2));
        return;
    case Mnemonic::Bgtz:
        if (int32_t(s) > 0)
            branch(*this, pc + (f.simm() << 2));
        return;
    case Mnemonic::Addi:
        if (addOverflows(s, f.simm(), s + f.simm()))
            raiseException(arithmeticOverflow, false);
        else
            write<Tagged>(*this, f.rt(), s + f.simm());
        return;
    case Mnemonic::Addiu: write<Tagged>(*this, f.rt(), s + f.simm(), f.imm() == 0 ? tags[f.rs()] : 0); return;
    case Mnemonic::Slti: write<Tagged>(*this, f.rt(), int32_t(s) < int32_t(f.simm())); return;
    case Mnemonic::Sltiu: write<Tagged>(*this, f.rt(), s < f.simm()); return;
    case Mnemonic::Andi: write<Tagged>(*this, f.rt(), s & f.imm()); return;
    case Mnemonic::Ori: write<Tagged>(*this, f.rt(), s | f.imm(), f.imm() == 0 ? tags[f.rs()] : 0); return;
    case Mnemonic::Xori: write<Tagged>(*this, f.rt(), s ^ f.imm()); return;
    case Mnemonic::Lui: write<Tagged>(*this, f.rt(), f.imm() << 16); return;
    case Mnemonic::Mfc0: load(*this, f.rt(), cop0[f.rd() & 15]); return;
    case Mnemonic::Mtc0:
        if ((f.rd() & 15) == cop0::cause)
            cop0[cop0::cause] = causeAfterWrite(cop0[cop0::cause], t);
        else
            cop0[f.rd() & 15] = t;
        return;
    case Mnemonic::Rfe: cop0[cop0::status] = returnFromExceptionStatus(cop0[cop0::status]); return;
    case Mnemonic::Cop1:
    case Mnemonic::Cop3: raiseException(coprocessorUnusable, false); return;
    case Mnemonic::Mfc2:
        load(*this, f.rt(), gte.readData(f.rd()));
        thisLoad.tag = gteTagOf<Tagged>(*this, f.rd());
        return;
    case Mnemonic::Cfc2: load(*this, f.rt(), gte.readControl(f.rd())); return;
    case Mnemonic::Mtc2:
        gte.writeData(f.rd(), t);
        if (Tagged && gte.capture && isTaggedGteRegister(f.rd()))
            gte.capture->setGteTag(f.rd(), tags[f.rt()]);
        return;
    case Mnemonic::Ctc2:
        gte.controlWriteSite = {currentPc, regs[reg::ra]};
        gte.writeControl(f.rd(), t);
        return;
    case Mnemonic::Gte:
        gte.commandSite = {currentPc, regs[reg::ra]};
        gte.execute(word);
        return;
    case Mnemonic::Lb: load(*this, f.rt(), uint32_t(int32_t(int8_t(bus->read8(address))))); return;
    case Mnemonic::Lbu: load(*this, f.rt(), bus->read8(address) & 0xFF); return;
    case Mnemonic::Lh:
    case Mnemonic::Lhu: {
        if (address & 1) {
            addressError(*this, address, loadAddressError);
            return;
        }
        const uint32_t half = bus->read16(address) & 0xFFFF;
        load(*this, f.rt(), m == Mnemonic::Lh ? uint32_t(int32_t(int16_t(half))) : half);
        return;
    }
    case Mnemonic::Lw:
        if (address & 3)
            addressError(*this, address, loadAddressError);
        else {
            load(*this, f.rt(), bus->read32(address));
            if (Tagged && captureAttached(*this))
                thisLoad.tag = capturedWordTag(bus->capture(), address);
        }
        return;
    case Mnemonic::Lwl:
        load(*this, f.rt(), loadLeft(bus->read32(address & ~3u), mergeBase(*this, f.rt()), address & 3));
        return;
    case Mnemonic::Lwr:
        load(*this, f.rt(), loadRight(bus->read32(address & ~3u), mergeBase(*this, f.rt()), address & 3));
        return;
    case Mnemonic::Sb:
        if (!storesIsolated(*this)) {
            bus->write8(address, t);
            noteStore<Tagged>(*this, address, 0);
        }
        return;
    case Mnemonic::Sh:
        if (address & 1)
            addressError(*this, address, storeAddressError);
        else if (!storesIsolated(*this)) {
            bus->write16(address, t);
            noteStore<Tagged>(*this, address, 0);
        }
        return;
    case Mnemonic::Sw:
        if (address & 3)
            addressError(*this, address, storeAddressError);
        else if (!storesIsolated(*this)) {
            bus->write32(address, t);
            noteStore<Tagged>(*this, address, tags[f.rt()]);
        }
        return;
    case Mnemonic::Swl:
        if (!storesIsolated(*this)) {
            bus->write32(address & ~3u, storeLeft(t, bus->read32(address & ~3u), address & 3));
            noteStore<Tagged>(*this, address, 0);
        }
        return;
    case Mnemonic::Swr:
        if (!storesIsolated(*this)) {
            bus->write32(address & ~3u, storeRight(t, bus->read32(address & ~3u), address & 3));
            noteStore<Tagged>(*this, address, 0);
        }
        return;
    case Mnemonic::Lwc2:
        if (address & 3)
            addressError(*this, address, loadAddressError);
        else {
            gte.writeData(f.rt(), bus->read32(address));
            if (Tagged && gte.capture && isTaggedGteRegister(f.rt()))
                gte.capture->setGteTag(f.rt(), capturedWordTag(bus->capture(), address));
        }
        return;
    case Mnemonic::Swc2:
        if (address & 3)
            addressError(*this, address, storeAddressError);
        else if (!storesIsolated(*this)) {
            bus->write32(address, gte.readData(f.rt()));
            noteStore<Tagged>(*this, address, gteTagOf<Tagged>(*this, f.rt()));
        }
        return;
    default: raiseException(reservedInstruction, false); return;
    }
}

bool CPU::serveBiosCall()
{
    jumpRequested = interruptRequested = false;
    if (!biosTrap(*this, Bus::maskAddress(pc), regs[reg::t1]))
        return false;
    if (pendingLoad.reg) {
        regs[pendingLoad.reg] = pendingLoad.value;
        tags[pendingLoad.reg] = pendingLoad.tag;
    }
    pendingLoad = {};
    regs[0] = tags[0] = 0;
    if (interruptRequested)
        pc = currentPc;
    else if (!jumpRequested)
        pc = regs[reg::ra];
    if (interruptRequested || !jumpRequested)
        nextPc = pc + 4;
    ++instructionsRun;
    cyclesRun += biosCallCost;
    jumpRequested = interruptRequested = false;
    branchTaken = inDelaySlot = false;
    return true;
}

bool CPU::tagsClear() const
{
    uint32_t any = pendingLoad.tag;
    for (uint32_t tag : tags)
        any |= tag;
    return any == 0 && gte.capture == nullptr;
}

template <bool Tagged>
[[gnu::always_inline]] inline bool CPU::step()
{
    currentPc = pc;
    if (pc & 3) {
        cop0[cop0::badVaddr] = pc;
        raiseException(loadAddressError, false);
        return false;
    }
    if (isBiosVector(pc) && biosTrap && serveBiosCall()) [[unlikely]]
        return false;
    const uint32_t word = bus->read32(currentPc);
    if (instructionHook) [[unlikely]]
        instructionHook(*this, word);
    const uint32_t masked = Bus::maskAddress(currentPc);
    const bool inRam = masked < 0x800000;
    const DecodedInstruction decoded = inRam ? decodedCode.at(masked & 0x1FFFFF, word) : decodeInstruction(word);
    pc = nextPc;
    nextPc += 4;
    // Every staged write sets value and tag too, so clearing the register is enough.
    aluResult.reg = 0;
    thisLoad.reg = 0;
    inDelaySlot = branchTaken;
    branchTaken = false;
    instructionCost = decoded.cost;
    executeAs<Tagged>(word, decoded.mnemonic);
    bool inRegisters = decoded.inRegisters && inRam && !instructionHook;
    if (operandTable && operandTable->marks(currentPc)) [[unlikely]] {
        applyOperandSites(word);
        inRegisters = false;
    }
    cyclesRun += instructionCost;
    if (pendingLoad.reg != thisLoad.reg) {
        regs[pendingLoad.reg] = pendingLoad.value;
        if constexpr (Tagged)
            tags[pendingLoad.reg] = pendingLoad.tag;
    }
    regs[aluResult.reg] = aluResult.value;
    if constexpr (Tagged)
        tags[aluResult.reg] = aluResult.tag;
    ++instructionsRun;
    // Field by field: the fields were stored one by one, and a wide copy would have to
    // wait for them to reach memory.
    pendingLoad.reg = thisLoad.reg;
    pendingLoad.value = thisLoad.value;
    if constexpr (Tagged)
        pendingLoad.tag = thisLoad.tag;
    regs[0] = 0;
    if constexpr (Tagged)
        tags[0] = 0;
    return inRegisters;
}

// Flattened so that decoding and executing the word inline into the fetch loop.
[[gnu::flatten]] void CPU::runInstruction()
{
    step<true>();
}

void CPU::markLoopStart()
{
    loopStart.pc = pc;
    std::copy(std::begin(regs), std::end(regs), loopStart.regs);
    loopStart.hi = hi;
    loopStart.lo = lo;
    loopStart.pendingReg = pendingLoad.reg;
    loopStart.pendingValue = pendingLoad.value;
    loopStart.instructions = instructionsRun;
    loopStart.cycles = cyclesRun;
    loopStart.markedReads = bus->markedReads();
    exceptionTaken = false;
}

// Between blocks nothing but the CPU moves: no device ticks and no DMA runs. So an
// iteration that stayed in the registers, made no read that left a mark and ends with the
// registers it began with reads the same values again and takes the same branches every
// time, as a guest polling a status register or a flag does. The iterations skipped are
// the ones the block would run, with their instructions and cycles counted.
uint32_t CPU::repeatLoop(uint32_t budget)
{
    const bool repeats = !exceptionTaken && pc == loopStart.pc && hi == loopStart.hi && lo == loopStart.lo &&
                         pendingLoad.reg == loopStart.pendingReg && pendingLoad.value == loopStart.pendingValue &&
                         std::equal(std::begin(regs), std::end(regs), loopStart.regs) &&
                         bus->markedReads() == loopStart.markedReads;
    if (!repeats) {
        markLoopStart();
        return 0;
    }
    const uint64_t length = instructionsRun - loopStart.instructions;
    const uint64_t iterations = length ? budget / length : 0;
    instructionsRun += iterations * length;
    cyclesRun += iterations * (cyclesRun - loopStart.cycles);
    loopStart.instructions = instructionsRun;
    loopStart.cycles = cyclesRun;
    return uint32_t(iterations * length);
}

// Between instructions the block's loop checks only its stopping conditions, and at the
// start of a short loop whether the loop can be repeated without running it.
template <bool Tagged, bool Stops>
[[gnu::always_inline]] inline uint32_t CPU::runBlock(uint32_t count, uint32_t stopPc)
{
    // The longest loop, in bytes, looked at: polling loops are a few instructions.
    constexpr uint32_t shortLoop = 64;
    uint32_t n = 0;
    // Whether everything run since the loop's start was marked stayed in the registers. The
    // devices moved since any mark of an earlier block.
    bool stayedInRegisters = false;
    loopStart.pc = 1;
    while (n < count && !halted && !(Stops && pc == stopPc)) {
        stayedInRegisters &= step<Tagged>();
        ++n;
        // A jump back taken, its delay slot run and no branch in that slot. A stop inside
        // the loop would have been met on the iteration run.
        if (!Tagged && inDelaySlot && !branchTaken && currentPc - pc < shortLoop) [[unlikely]] {
            if (stayedInRegisters) {
                n += repeatLoop(count - n);
            } else if (pc != loopStart.pc) {
                markLoopStart();
                stayedInRegisters = true;
            }
            // A loop that stores is not marked again at each of its starts: it is not
            // repeated, and marking would only slow it.
        }
    }
    return n;
}

// Flattened like runInstruction.
[[gnu::flatten]] uint32_t CPU::runInstructions(uint32_t count)
{
    return tagsClear() ? runBlock<false, false>(count, 0) : runBlock<true, false>(count, 0);
}

[[gnu::flatten]] uint32_t CPU::runInstructionsUntil(uint32_t count, uint32_t stopPc)
{
    return tagsClear() ? runBlock<false, true>(count, stopPc) : runBlock<true, true>(count, stopPc);
}

} // namespace qv
