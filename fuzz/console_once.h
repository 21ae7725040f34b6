#pragma once

// One console for the whole fuzzing process. Making a console costs far more than any of
// these harnesses' work on an input (its memories are allocated and cleared, and under the
// sanitizer every block is fresh memory), so a harness takes the process's console, put
// back before each input into the state it was made in as far as an input can reach:
// the memories, the processor, the BIOS's own state, the memory cards and the boot names.

#include <algorithm>

#include "console/system.h"

namespace qv::fuzz {

inline System& freshConsole()
{
    static System sys;
    sys.bios.ttyEcho = false;
    std::fill(sys.bus.ram.begin(), sys.bus.ram.end(), uint8_t(0));
    std::fill(sys.bus.scratchpad.begin(), sys.bus.scratchpad.end(), uint8_t(0));
    sys.cpu.reset(0, 0, 0);
    sys.bios.reset();
    sys.mdec.reset();
    for (MemoryCard& card : sys.memoryCards)
        card.eject();
    sys.exe = {};
    sys.bootPath = "PSX.EXE";
    sys.disc.close();
    sys.discImagePath.clear();
    return sys;
}

} // namespace qv::fuzz
