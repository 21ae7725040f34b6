#pragma once
// A guest program run on the interpreter, loaded from its executable or booted from its
// disc, with a vertical blank every frame's cycles and a pending interrupt taken into the
// title's hook between instructions, as the console does. The devices are passed each
// instruction's cycles, and are settled whenever a run returns.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/system.h"
#include "cpu/instruction_math.h"

namespace qv::test {

class GuestConsole {
public:
    static constexpr uint32_t frameCycles = 564480;

    GuestConsole()
    {
        sys.bios.ttyEcho = false;
        sys.bios.advance = [this](uint32_t cycles, bool withSound) { pass(cycles, withSound); };
    }

    // Loads a console executable as the console does: text into RAM, kernel tables, CPU
    // at the entry.
    bool load(const std::string& path, std::string& reason)
    {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> exe{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return sys.loadExe(exe, reason);
    }
    bool load(const std::string& path)
    {
        std::string reason;
        return load(path, reason);
    }

    bool boot(const char* cueSheet, std::string& reason)
    {
        return sys.loadDisc(cueSheet, reason) && sys.bootDisc(reason);
    }

    // Runs until the word at done holds 0xD0E; false when the limit or a halt comes first.
    bool runUntilDone(uint32_t done, uint64_t limit)
    {
        for (uint64_t n = 0; n < limit && !sys.cpu.halted; ++n) {
            step();
            if (sys.bus.read32(done) == 0xD0E) {
                sys.settle();
                return true;
            }
        }
        sys.settle();
        return false;
    }

    // Runs until that many more vertical blanks have passed; false when the CPU halts.
    bool runFrames(uint64_t frames)
    {
        const uint64_t end = sys.frameCounter + frames;
        while (sys.frameCounter < end && !sys.cpu.halted)
            step();
        sys.settle();
        return !sys.cpu.halted;
    }

    uint32_t word(uint32_t address) { return sys.bus.read32(address); }

    void pass(uint32_t cycles, bool withSound)
    {
        sys.tick(cycles, withSound);
        frameClock += cycles;
        while (frameClock >= frameCycles) {
            frameClock -= frameCycles;
            sys.vblank();
        }
    }

    // Cycles the devices can be passed before the next vertical blank comes.
    uint64_t cyclesToVblank() const { return frameCycles - frameClock; }

    System sys;

private:
    void step()
    {
        CPU& cpu = sys.cpu;
        const uint64_t before = cpu.cyclesRun;
        cpu.runInstruction();
        const uint32_t cycles = uint32_t(cpu.cyclesRun - before);
        if (frameClock + cycles < frameCycles) {
            frameClock += cycles;
            sys.pass(cycles);
        } else {
            pass(cycles, true);
        }
        if (sys.interruptPending() && interruptsEnabled(cpu.cop0[cop0::status]) && !sys.bios.inException()) {
            sys.settle();
            sys.bios.dispatchInterrupt(cpu);
            sys.bios.enterInterrupt(cpu);
        }
    }

    uint64_t frameClock = 0;
};

} // namespace qv::test
