#pragma once

#include <cstdint>
#include <string>

#include "cpu/bus.h"
#include "cpu/cpu.h"

// The CPU on its bus without the console's devices: the CPU's guest programs use none.
struct BareCpu {
    qv::Bus bus;
    qv::CPU cpu{bus};
};

// Loads a console executable's text into RAM and starts the CPU at its entry with its
// stack and global pointer; false with a reason when the file is missing or malformed.
bool loadGuestExe(BareCpu& system, const std::string& path, std::string& reason);

// Runs the interpreter until the word at doneAddress holds doneValue, the CPU halts, or
// the instruction limit is reached; true when the guest finished.
bool runGuestUntil(BareCpu& system, uint32_t doneAddress, uint32_t doneValue, uint64_t limit);
