#pragma once
// The demo title's disc booted on a console that the interpreter runs, with a vertical
// blank every frame's cycles.

#include <cstdint>
#include <string>

#include "console/system.h"

namespace qv::test {

class DemoConsole {
public:
    static constexpr uint32_t frameCycles = 564480;

    DemoConsole()
    {
        sys.bios.ttyEcho = false;
        sys.bios.advance = [this](uint32_t cycles, bool withSound) { pass(cycles, withSound); };
    }

    bool boot(std::string& reason) { return sys.loadDisc(QV_DEMO_DISC, reason) && sys.bootDisc(reason); }

    // Runs until that many more vertical blanks have passed; false when the CPU halts.
    bool runFrames(uint64_t frames)
    {
        const uint64_t end = sys.frameCounter + frames;
        while (sys.frameCounter < end) {
            if (sys.cpu.halted)
                return false;
            const uint64_t before = sys.cpu.cyclesRun;
            sys.cpu.runInstruction();
            pass(uint32_t(sys.cpu.cyclesRun - before), true);
        }
        return !sys.cpu.halted;
    }

    // A word of the demo's state record (tests/guest/demo/demo.h).
    uint32_t state(uint32_t index) { return sys.bus.read32(0x80100000 + 4 * index); }

    System sys;

private:
    void pass(uint32_t cycles, bool withSound)
    {
        sys.tick(cycles, withSound);
        frameClock += cycles;
        while (frameClock >= frameCycles) {
            frameClock -= frameCycles;
            sys.vblank();
        }
    }

    uint64_t frameClock = 0;
};

} // namespace qv::test
