#pragma once
// Runs a guest program from its executable's start as its lift and on the interpreter.
// The lifted run reaches the host only at its slices, so it records each one (the
// instruction count, the cycles the devices ran, whether an interrupt was offered);
// the interpreted run repeats those slices at the same instruction counts, so that the
// two runs see the same devices and can be compared word for word.

#include <cstdint>
#include <string>
#include <vector>

#include "console/lifted_runtime.h"

namespace qv::test {

// What a run leaves behind.
struct GuestOutcome {
    std::vector<uint8_t> ram;
    std::vector<uint8_t> scratchpad;
    std::vector<uint16_t> vram;
    uint32_t regs[32] = {};
    uint32_t hi = 0;
    uint32_t lo = 0;
    uint32_t status = 0;
    uint64_t instructions = 0;
    uint64_t cycles = 0;
    uint64_t frames = 0;
    std::string tty;
    // What the sound unit made and what reached it from the disc and the picture decoder.
    uint64_t soundSamples = 0;
    uint32_t soundPeaks[2] = {};
    uint64_t cdPairsIn = 0;
    uint64_t dataSectors = 0;
    uint64_t xaSectors = 0;
    uint64_t cdAudioSectors = 0;
    uint64_t movieMacroblocks = 0;
    // The memory card's image at the end, when one was in.
    std::vector<uint8_t> card;
    // The lifted run's overlay at the end (-1 for none) and the times the code found in the
    // overlay region chose another.
    int overlay = -1;
    uint64_t overlaySwitches = 0;
    // The targets the lifted run dispatched without a lifted function.
    std::vector<rec::UnresolvedTarget> unresolved;
    // Host seconds the guest ran, without making and loading the console.
    double seconds = 0;
};

// Buttons the pad holds from a frame on, until the next step's frame; the runs below apply
// them at their slices, so the lifted and the interpreted run see them at the same
// instruction.
struct PadStep {
    uint64_t fromFrame;
    uint16_t buttons;
};
using PadScript = std::vector<PadStep>;

// What the runs below put in the console's ports: the pad's script, and a memory card file
// in port 1 when named (made blank when missing).
struct RunInputs {
    PadScript pad;
    std::string memoryCard;
};

struct SliceMark {
    uint64_t instructions;
    uint32_t cycles;
    bool deliver;
};

// The program's path in the runs below is its executable, or a disc's cue sheet to boot it
// from.

// Runs the program's lift, registered in a runtime of the run's own, until frames
// vertical blanks have passed. marks, when given, receive the run's slices; a target
// without a lifted function is reported through reportUnresolvedDispatch when report is set.
bool runLiftedGuest(const qv::rec::LiftedProgram& program, const std::string& exePath, uint64_t frames,
                    GuestOutcome& out, std::vector<SliceMark>* marks, bool report, std::string& reason,
                    const RunInputs& inputs = {});

// Runs the executable on the interpreter up to the instruction count, with the devices
// run and interrupts offered at the marks.
bool runInterpretedGuest(const std::string& exePath, const std::vector<SliceMark>& marks, uint64_t instructions,
                         GuestOutcome& out, std::string& reason, const RunInputs& inputs = {});

// Runs the executable on the interpreter for frames vertical blanks, the devices run and
// interrupts offered every 128 instructions.
bool runInterpretedFrames(const std::string& exePath, uint64_t frames, GuestOutcome& out, std::string& reason,
                          const RunInputs& inputs = {});

} // namespace qv::test
