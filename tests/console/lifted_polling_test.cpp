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

// A loop of two blocks as the lift writes a bounded poll: the head stores a byte, reads
// the drive's flags and goes on while none is set; the count block counts r7 down and goes
// back to the head while it is not zero.
struct CountedPoll {
    uint32_t storeAddress;
    uint32_t storeValue;
    uint32_t count;
};

void countedLoop(CpuContext& ctx, const CountedPoll& poll, bool polling)
{
    ctx.r[7] = poll.count;
    for (;;) {
        runBlock(ctx, loopAddress, 6, 8);
        storeBytePolled(ctx, loopAddress, poll.storeAddress, poll.storeValue);
        if (loadByte(ctx, 0x1F801803) & 7)
            return;
        if (polling)
            pollCount(ctx, loopAddress, 9, 11, 3, 3, 7);
        runBlock(ctx, loopAddress + 0x40, 3, 3);
        ctx.r[7] -= 1;
        if (ctx.r[7] == 0)
            return;
        loopBack(ctx, loopAddress);
    }
}

struct Outcome {
    uint64_t instructions;
    uint64_t cycles;
    uint64_t frames;
    uint32_t counter;
    uint16_t interruptStatus;
    uint16_t counts[3];
    uint8_t cdFlags;
};

template <typename Loop>
Outcome run(void (*setup)(qv::System&), uint64_t instructionsBefore, Loop loop, uint64_t& slices)
{
    PollingConsole console;
    setup(console.sys);
    CpuContext& ctx = console.session.ctx;
    ctx.instructions = instructionsBefore;
    ctx.cycles = instructionsBefore;
    loop(ctx);
    slices = console.slices;
    qv::System& sys = console.sys;
    sys.cdrom.writeRegister(0, 1);
    return {ctx.instructions,
            ctx.cycles,
            sys.frameCounter,
            ctx.r[7],
            sys.interruptStatus,
            {sys.timers.counters[0].count, sys.timers.counters[1].count, sys.timers.counters[2].count},
            sys.cdrom.readRegister(3)};
}

void expectSame(const Outcome& got, const Outcome& want, const char* name)
{
    EXPECT_EQ(got.instructions, want.instructions) << name;
    EXPECT_EQ(got.cycles, want.cycles) << name;
    EXPECT_EQ(got.frames, want.frames) << name;
    EXPECT_EQ(got.counter, want.counter) << name;
    EXPECT_EQ(got.interruptStatus, want.interruptStatus) << name;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(got.counts[i], want.counts[i]) << name << " counter " << i;
    EXPECT_EQ(got.cdFlags, want.cdFlags) << name;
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
void getStatFlagsBank(qv::System& sys)
{
    getStat(sys);
    sys.cdrom.writeRegister(0, 1);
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
        const Outcome want = run(
            c.setup, c.instructionsBefore, [&](CpuContext& ctx) { pollLoop(ctx, c.poll, false); }, plainSlices);
        const Outcome got = run(
            c.setup, c.instructionsBefore, [&](CpuContext& ctx) { pollLoop(ctx, c.poll, true); }, polledSlices);
        expectSame(got, want, c.name);
        if (c.skipsSlices)
            EXPECT_LT(polledSlices * 10, plainSlices) << c.name;
        else
            EXPECT_EQ(polledSlices, plainSlices) << c.name;
    }
}

// A bounded poll of the drive's flags that selects their bank each time skips its
// iterations while the bank written is the one the drive already has, and ends where
// running every iteration ends: at the drive's answer, or when its count runs out, however
// many frames on. A store that changes something, or one to another port, is run every
// iteration.
TEST(LiftedPollingTest, ABoundedPollRewritingTheDrivesIndexEndsWhereRunningItEnds)
{
    struct Case {
        const char* name;
        void (*setup)(qv::System&);
        uint64_t instructionsBefore;
        CountedPoll poll;
        bool skipsSlices;
    };
    const Case cases[] = {
        {"the drive's answer, its flags' bank selected each time", getStat, 0, {0x1F801800, 1, 3000000}, true},
        {"the drive's answer, started mid-slice", getStat, 110, {0x1F801800, 1, 3000000}, true},
        {"the drive's answer, a timer's target on the way",
         [](qv::System& sys) {
             timerAtTarget(sys);
             getStat(sys);
         },
         5,
         {0x1F801800, 1, 3000000},
         true},
        {"the count runs out two frames on", nothing, 0, {0x1F801800, 1, 100000}, true},
        {"the count runs out within a slice", nothing, 0, {0x1F801800, 1, 10}, false},
        {"a bank chosen once, then the same", nothing, 0, {0x1F801800, 0x21, 100000}, true},
        {"the interrupt enable written each time", getStatFlagsBank, 0, {0x1F801802, 0x1F, 3000000}, false},
        {"a byte of RAM written each time", nothing, 0, {0x80001000, 1, 100000}, false},
    };
    for (const Case& c : cases) {
        uint64_t plainSlices = 0, polledSlices = 0;
        const Outcome want = run(
            c.setup, 0, [&](CpuContext& ctx) { countedLoop(ctx, c.poll, false); }, plainSlices);
        const Outcome got = run(
            c.setup, 0, [&](CpuContext& ctx) { countedLoop(ctx, c.poll, true); }, polledSlices);
        expectSame(got, want, c.name);
        if (c.skipsSlices)
            EXPECT_LT(polledSlices * 10, plainSlices) << c.name;
        else
            EXPECT_EQ(polledSlices, plainSlices) << c.name;
    }
}

// Whether a byte store marks a polling loop's iteration as changing something: only the
// drive's index written with the bank it holds changes nothing.
TEST(LiftedPollingTest, OnlyTheDrivesIndexRewrittenAsItIsChangesNothing)
{
    struct Case {
        const char* name;
        uint32_t address;
        uint32_t value;
        bool changes;
    };
    const Case cases[] = {
        {"the index as it is", 0x1F801800, 1, false},
        {"the index as it is, through another segment", 0xBF801800, 1, false},
        {"the index as it is, with bits the index drops", 0x1F801800, 0xFD, false},
        {"the index to another bank", 0x1F801800, 2, true},
        {"another drive port, the index's value", 0x1F801803, 1, true},
        {"the interrupt status", 0x1F801070, 0xFF, true},
        {"RAM", 0x80001000, 0, true},
        {"the scratchpad", 0x1F800000, 0, true},
    };
    for (const Case& c : cases) {
        PollingConsole console;
        console.sys.cdrom.writeRegister(0, 1);
        CpuContext& ctx = console.session.ctx;
        const uint64_t before = ctx.changingStores;
        storeBytePolled(ctx, loopAddress, c.address, c.value);
        EXPECT_EQ(ctx.changingStores != before, c.changes) << c.name;
    }
}

} // namespace
