#include "guest_runs.h"

#include <algorithm>
#include <chrono>

#include "console/cpu_context.h"
#include "console/guest_console.h"
#include "console/interrupt_delivery.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "console/lifted_session.h"
#include "console/system.h"
#include "cpu/instruction_math.h"

namespace qv::test {

namespace {

constexpr uint64_t sliceInstructions = 128;
// The interpreted runs stop here whatever happens, so that a fault cannot hang a test.
constexpr uint64_t instructionLimit = 4'000'000'000ull;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The guest console with what the lifted and interpreted runs add: interrupts offered
// as the lifted code's hooks take them, and the outcome kept.
class RunConsole : public GuestConsole {
public:
    // The interpreter's side of an interrupt the lifted run offered: the kernel's chains,
    // then the title's own handler, unless one is already running.
    bool offerInterrupt()
    {
        if (sys.bios.inException() || sys.bios.hookBuffer() == 0)
            return false;
        try {
            sys.bios.dispatchInterrupt(sys.cpu);
        } catch (const ReturnFromException&) {
        }
        return sys.bios.enterInterrupt(sys.cpu);
    }

    // A BIOS call that lets an interrupt through first: the lifted code's BIOS hook
    // delivers it at once and makes the same call again at no further cost, so the
    // interpreter does the same.
    void deliverLikeTheBiosHook()
    {
        auto trap = sys.cpu.biosTrap;
        sys.cpu.biosTrap = [this, trap](CPU& cpu, uint32_t vector, uint32_t function) {
            if (retrying) {
                retrying = false;
                cpu.instructionsRun -= 1;
                cpu.cyclesRun -= cpu.biosCallCost;
            }
            if (!trap(cpu, vector, function))
                return false;
            if (cpu.interruptRequested) {
                retrying = true;
                if (offerInterrupt()) {
                    cpu.interruptRequested = false;
                    cpu.jumpRequested = true;
                }
            }
            return true;
        };
    }

    // A console executable is loaded; a cue sheet's disc is put in and booted from.
    bool start(const std::string& path, const RunInputs& inputs, std::string& reason)
    {
        script = &inputs.pad;
        if (!inputs.memoryCard.empty() && !sys.setMemoryCard(inputs.memoryCard, reason))
            return false;
        if (path.ends_with(".cue"))
            return boot(path.c_str(), reason);
        return load(path, reason);
    }

    void keep(GuestOutcome& out) const
    {
        out.ram.resize(Bus::ramSize);
        out.scratchpad.resize(Bus::scratchpadSize);
        sys.bus.copyOut(0x80000000, out.ram.data(), out.ram.size());
        sys.bus.copyOut(Bus::scratchpadBase, out.scratchpad.data(), out.scratchpad.size());
        const uint16_t* pixels = sys.gpu.vram.data();
        out.vram.assign(pixels, pixels + 1024 * 512);
        out.frames = sys.frameCounter;
        out.tty = sys.bios.ttyCapture;
        out.soundSamples = sys.spu.stats.samples;
        out.soundPeaks[0] = sys.spu.stats.peakLeft;
        out.soundPeaks[1] = sys.spu.stats.peakRight;
        out.cdPairsIn = sys.spu.stats.cdPairsIn;
        out.dataSectors = sys.cdrom.counters().dataSectors;
        out.xaSectors = sys.cdrom.counters().xaSectors;
        out.cdAudioSectors = sys.cdrom.counters().cdAudioSectors;
        out.movieMacroblocks = sys.mdec.counts().macroblocks;
        if (sys.memoryCards[0].inserted())
            out.card.assign(sys.memoryCards[0].image().begin(), sys.memoryCards[0].image().end());
    }

    // The script's buttons for the frame the console is at.
    void follow()
    {
        for (const PadStep& step : *script)
            if (step.fromFrame <= sys.frameCounter)
                sys.pad.buttons = step.buttons;
    }

    bool retrying = false;
    const PadScript* script = nullptr;
};

// Thrown by the slice hook to end a lifted run.
struct StopRun {};

} // namespace

bool runLiftedGuest(const rec::LiftedProgram& program, const std::string& exePath, uint64_t frames, GuestOutcome& out,
                    std::vector<SliceMark>* marks, bool report, std::string& reason, const RunInputs& inputs)
{
    RunConsole console;
    if (!console.start(exePath, inputs, reason))
        return false;
    rec::Runtime runtime;
    runtime.registerProgram(&program);
    if (program.serialCount == 0 || !runtime.selectProgram(program.serials[0])) {
        reason = "the lifted program can't be selected";
        return false;
    }
    rec::LiftedSession session(runtime, console.sys);
    rec::CpuContext& ctx = session.ctx;
    runtime.sliceHook = [&console, &runtime, marks, frames](rec::CpuContext& ctx) {
        if (console.sys.frameCounter >= frames && !runtime.interruptDelivering)
            throw StopRun{};
        const uint32_t cycles = uint32_t(ctx.cycles - ctx.cyclesAtSlice);
        console.follow();
        console.pass(cycles, true);
        const bool deliver = console.sys.interruptPending() && interruptsEnabled(ctx.cop0[cop0::status]);
        if (marks)
            marks->push_back({ctx.instructions, cycles, deliver});
        if (deliver)
            deliverInterrupt(ctx);
    };
    runtime.quietHook = [&console](rec::CpuContext&) { return console.cyclesToVblank(); };
    if (report)
        runtime.unresolvedHook = rec::reportUnresolvedDispatch;
    const auto start = std::chrono::steady_clock::now();
    try {
        rec::dispatchIndirect(ctx, console.sys.cpu.pc, 0);
    } catch (const StopRun&) {
    }
    out.seconds = secondsSince(start);
    console.keep(out);
    std::copy(std::begin(ctx.r), std::end(ctx.r), out.regs);
    out.hi = ctx.hi;
    out.lo = ctx.lo;
    out.status = ctx.cop0[cop0::status];
    out.instructions = ctx.instructions;
    out.cycles = ctx.cycles;
    out.overlay = runtime.currentOverlay();
    out.overlaySwitches = runtime.overlaySwitchCount();
    uint32_t count = 0;
    const rec::UnresolvedTarget* targets = runtime.unresolvedTargets(count);
    out.unresolved.assign(targets, targets + count);
    return true;
}

namespace {

// The interpreted run's outcome; false when the interpreter halted on the way.
bool keepCpu(RunConsole& console, GuestOutcome& out, std::string& reason)
{
    CPU& cpu = console.sys.cpu;
    if (cpu.halted) {
        reason = "the interpreter halted: " + cpu.errorText;
        return false;
    }
    // A load still in flight lands before the registers are compared.
    if (cpu.pendingLoad.reg)
        cpu.regs[cpu.pendingLoad.reg] = cpu.pendingLoad.value;
    cpu.pendingLoad = {};
    console.keep(out);
    std::copy(std::begin(cpu.regs), std::end(cpu.regs), out.regs);
    out.hi = cpu.hi;
    out.lo = cpu.lo;
    out.status = cpu.cop0[cop0::status];
    out.instructions = cpu.instructionsRun;
    out.cycles = cpu.cyclesRun;
    return true;
}

} // namespace

bool runInterpretedGuest(const std::string& exePath, const std::vector<SliceMark>& marks, uint64_t instructions,
                         GuestOutcome& out, std::string& reason, const RunInputs& inputs)
{
    RunConsole console;
    if (!console.start(exePath, inputs, reason))
        return false;
    CPU& cpu = console.sys.cpu;
    console.deliverLikeTheBiosHook();
    std::size_t next = 0;
    for (;;) {
        while (next < marks.size() && marks[next].instructions == cpu.instructionsRun) {
            console.follow();
            console.pass(marks[next].cycles, true);
            if (marks[next].deliver)
                console.offerInterrupt();
            ++next;
        }
        if (cpu.instructionsRun >= instructions || cpu.halted)
            break;
        const uint64_t until = next < marks.size() ? std::min(marks[next].instructions, instructions) : instructions;
        cpu.runInstructions(uint32_t(std::min<uint64_t>(until - cpu.instructionsRun, sliceInstructions)));
    }
    return keepCpu(console, out, reason);
}

bool runInterpretedFrames(const std::string& exePath, uint64_t frames, GuestOutcome& out, std::string& reason,
                          const RunInputs& inputs)
{
    RunConsole console;
    if (!console.start(exePath, inputs, reason))
        return false;
    CPU& cpu = console.sys.cpu;
    uint64_t cyclesAtSlice = 0;
    const auto start = std::chrono::steady_clock::now();
    while (console.sys.frameCounter < frames && !cpu.halted && cpu.instructionsRun < instructionLimit) {
        cpu.runInstructions(sliceInstructions);
        console.follow();
        console.pass(uint32_t(cpu.cyclesRun - cyclesAtSlice), true);
        cyclesAtSlice = cpu.cyclesRun;
        if (console.sys.interruptPending() && interruptsEnabled(cpu.cop0[cop0::status]))
            console.offerInterrupt();
    }
    out.seconds = secondsSince(start);
    return keepCpu(console, out, reason);
}

} // namespace qv::test
