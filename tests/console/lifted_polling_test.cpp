#include <gtest/gtest.h>

#include <cstdint>

#include "console/cpu_context.h"
#include "console/lifted_ops.h"
#include "console/lifted_runtime.h"
#include "console/lifted_session.h"
#include "console/system.h"

namespace {

using namespace qv::rec;

constexpr uint32_t loopAddress = 0x80010040;
constexpr uint64_t pollFrameCycles = 564480;

// A console run by lifted code with a frame clock in its slice hook, as the program runs.
struct PollingConsole {
    PollingConsole()
    {
        runtime.sliceHook = [this](CpuContext& c) {
            const uint64_t cycles = c.cycles - c.cyclesAtSlice;
            sys.tick(uint32_t(cycles), true);
            clock += cycles;
            while (clock >= pollFrameCycles) {
                clock -= pollFrameCycles;
                sys.vblank();
            }
            ++slices;
        };
        runtime.quietHook = [this](CpuContext&) { return pollFrameCycles - clock; };
    }

    qv::System sys;
    Runtime runtime;
    LiftedSession session{runtime, sys};
    uint64_t clock = 0;
    uint64_t slices = 0;
};

struct Poll {
    uint32_t address;
    bool (*done)(uint32_t value);
};

// A loop of one block (a load, a nop, a test, the branch and its slot) reading one word
// until done, with the polling back edge or the plain one.
void pollLoop(CpuContext& ctx, const Poll& poll, bool polling)
{
    for (;;) {
        runBlock(ctx, loopAddress, 5, 6);
        if (poll.done(loadWord(ctx, poll.address)))
            return;
        if (polling)
            pollBack(ctx, loopAddress, 5, 6);
        else
            loopBack(ctx, loopAddress);
    }
}

struct Outcome {
    uint64_t instructions;
    uint64_t cycles;
    uint64_t frames;
    uint16_t interruptStatus;
    uint16_t counts[3];
    uint8_t cdFlags;
};

Outcome run(void (*setup)(qv::System&), uint64_t instructionsBefore, const Poll& poll, bool polling, uint64_t& slices)
{
    PollingConsole console;
    setup(console.sys);
    CpuContext& ctx = console.session.ctx;
    ctx.instructions = instructionsBefore;
    ctx.cycles = instructionsBefore;
    pollLoop(ctx, poll, polling);
    slices = console.slices;
    qv::System& sys = console.sys;
    sys.cdrom.writeRegister(0, 1);
    return {ctx.instructions,
            ctx.cycles,
            sys.frameCounter,
            sys.interruptStatus,
            {sys.timers.counters[0].count, sys.timers.counters[1].count, sys.timers.counters[2].count},
            sys.cdrom.readRegister(3)};
}

bool vblankSeen(uint32_t value)
{
    return value & 1;
}
bool cdromSeen(uint32_t value)
{
    return value & 4;
}
bool counterPast(uint32_t value)
{
    return value >= 40000;
}

void nothing(qv::System&) {}
void timerAtTarget(qv::System& sys)
{
    // Counter 2 on the system clock, back to 0 at 5,000 and interrupting each time.
    sys.timers.writeRegister(0x28, 5000);
    sys.timers.writeRegister(0x24, 0x58);
}
void getStat(qv::System& sys)
{
    sys.interruptStatus = 0;
    sys.cdrom.writeRegister(0, 0);
    sys.cdrom.writeRegister(1, 0x01);
}

// Skipped iterations end the loop at the instruction and cycle the loop ends at when run
// iteration by iteration, with the devices as they would be; a loop whose read follows a
// running clock is not skipped over.
TEST(LiftedPollingTest, APollingLoopEndsWhereRunningItEnds)
{
    struct Case {
        const char* name;
        void (*setup)(qv::System&);
        uint64_t instructionsBefore;
        Poll poll;
        bool skipsSlices;
    };
    const Case cases[] = {
        {"vertical blank", nothing, 0, {0x1F801070, vblankSeen}, true},
        {"vertical blank, started mid-slice", nothing, 77, {0x1F801070, vblankSeen}, true},
        {"vertical blank, a timer's target on the way", timerAtTarget, 3, {0x1F801070, vblankSeen}, true},
        {"the CD-ROM's answer", getStat, 0, {0x1F801070, cdromSeen}, true},
        {"a counter read", nothing, 0, {0x1F801120, counterPast}, false},
    };
    for (const Case& c : cases) {
        uint64_t plainSlices = 0, polledSlices = 0;
        const Outcome want = run(c.setup, c.instructionsBefore, c.poll, false, plainSlices);
        const Outcome got = run(c.setup, c.instructionsBefore, c.poll, true, polledSlices);
        EXPECT_EQ(got.instructions, want.instructions) << c.name;
        EXPECT_EQ(got.cycles, want.cycles) << c.name;
        EXPECT_EQ(got.frames, want.frames) << c.name;
        EXPECT_EQ(got.interruptStatus, want.interruptStatus) << c.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(got.counts[i], want.counts[i]) << c.name << " counter " << i;
        EXPECT_EQ(got.cdFlags, want.cdFlags) << c.name;
        if (c.skipsSlices)
            EXPECT_LT(polledSlices * 10, plainSlices) << c.name;
        else
            EXPECT_EQ(polledSlices, plainSlices) << c.name;
    }
}

} // namespace
