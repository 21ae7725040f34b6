#include <gtest/gtest.h>
#include <pthread.h>

#include <string>
#include <vector>

#include "console/cpu_context.h"
#include "console/host_stack.h"
#include "console/lifted_ops.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "console/lifted_session.h"
#include "console/system.h"
#include "cpu/bus.h"

namespace {

using namespace qv::rec;
namespace cop0 = qv::cop0;
namespace reg = qv::reg;

// A small guest program lifted by hand, keeping the contract of generated code:
//   0x80010000 main:    t0 = callee; jalr t0 (a0 = 41 in the delay slot); sw v0, 0x100(zero); jr ra
//   0x80010100 sum:     v0 = 0; loop: v0 += a0; a0 -= 1; bne a0, zero, loop; jr ra
//   0x80010200 callee:  jr ra; v0 = a0 + 1
//   0x80010300 recurse: sp -= 24; jalr recurse; sp += 24; jr ra
//   0x80100000 in the overlay region: two overlays, each returning its own number in v0
constexpr uint32_t mainAddress = 0x80010000;
constexpr uint32_t sumAddress = 0x80010100;
constexpr uint32_t calleeAddress = 0x80010200;
constexpr uint32_t recurseAddress = 0x80010300;
constexpr uint32_t overlayAddress = 0x80100000;

LiftedFunction overrides[6] = {};

void liftedMain(CpuContext& ctx)
{
    enterLifted(ctx);
    if (overrides[0])
        return overrides[0](ctx);
    runBlock(ctx, mainAddress, 4, 4);
    ctx.r[8] = calleeAddress;
    ctx.r[reg::a0] = 41;
    ctx.r[reg::ra] = mainAddress + 0x10;
    ctx.pc = mainAddress + 0x8;
    dispatchIndirect(ctx, ctx.r[8], mainAddress + 0x8);
    runBlock(ctx, mainAddress + 0x10, 3, 4);
    storeWord(ctx, 0x100, ctx.r[reg::v0]);
}

void liftedSum(CpuContext& ctx)
{
    enterLifted(ctx);
    if (overrides[1])
        return overrides[1](ctx);
    runBlock(ctx, sumAddress, 1, 1);
    ctx.r[reg::v0] = 0;
    for (;;) {
        runBlock(ctx, sumAddress + 4, 4, 4);
        ctx.r[reg::v0] += ctx.r[reg::a0];
        ctx.r[reg::a0] -= 1;
        if (ctx.r[reg::a0] == 0)
            break;
        loopBack(ctx, sumAddress + 4);
    }
    runBlock(ctx, sumAddress + 0x14, 2, 2);
}

void liftedCallee(CpuContext& ctx)
{
    enterLifted(ctx);
    if (overrides[2])
        return overrides[2](ctx);
    runBlock(ctx, calleeAddress, 2, 2);
    ctx.r[reg::v0] = ctx.r[reg::a0] + 1;
}

void liftedRecurse(CpuContext& ctx)
{
    enterLifted(ctx);
    if (overrides[3])
        return overrides[3](ctx);
    runBlock(ctx, recurseAddress, 3, 3);
    ctx.r[reg::sp] -= 24;
    ctx.r[reg::ra] = recurseAddress + 0xC;
    dispatchIndirect(ctx, recurseAddress, recurseAddress + 4);
    runBlock(ctx, recurseAddress + 0xC, 2, 2);
    ctx.r[reg::sp] += 24;
}

void liftedOverlayOne(CpuContext& ctx)
{
    runBlock(ctx, overlayAddress, 2, 2);
    ctx.r[reg::v0] = 1;
}

void liftedOverlayTwo(CpuContext& ctx)
{
    runBlock(ctx, overlayAddress, 2, 2);
    ctx.r[reg::v0] = 2;
}

constexpr uint32_t fnvWords(const uint32_t* words)
{
    uint32_t h = 0x811C9DC5;
    for (int i = 0; i < 8; ++i)
        h = (h ^ words[i]) * 0x01000193;
    return h;
}

constexpr uint32_t overlayOneCode[8] = {0x03E00008, 0x24020001, 0, 0, 0, 0, 0, 1};
constexpr uint32_t overlayTwoCode[8] = {0x03E00008, 0x24020002, 0, 0, 0, 0, 0, 2};

const LiftedEntry mainEntries[] = {
    {mainAddress, liftedMain, 0x3C080801, 0, 0, 0},
    {sumAddress, liftedSum, 0x00001021, 1, 0, 0},
    {calleeAddress, liftedCallee, 0x03E00008, 2, 0, 0},
    {recurseAddress, liftedRecurse, 0x27BDFFE8, 3, 0, 0},
};
const LiftedEntry overlayOneEntries[] = {
    {overlayAddress, liftedOverlayOne, overlayOneCode[0], 4, fnvWords(overlayOneCode), 8}};
const LiftedEntry overlayTwoEntries[] = {
    {overlayAddress, liftedOverlayTwo, overlayTwoCode[0], 5, fnvWords(overlayTwoCode), 8}};
const LiftedOverlay overlayTable[] = {{overlayOneEntries, 1, 0, 0, "one"}, {overlayTwoEntries, 1, 0, 0, "two"}};
const char* const serials[] = {"HAND-00001"};
const char* const seedFiles[] = {"title/HAND-00001/indirect_targets.txt", "title/HAND-00001/more.txt",
                                 "title/HAND-00001/seeds.txt"};

const LiftedProgram handProgram{.name = "HAND-00001",
                                .serials = serials,
                                .serialCount = 1,
                                .entries = mainEntries,
                                .entryCount = 4,
                                .overlays = overlayTable,
                                .overlayCount = 2,
                                .overlayMarkerAddress = overlayAddress,
                                .overlayRegionStart = overlayAddress,
                                .overlayRegionEnd = overlayAddress + 0x100,
                                .overrideHooks = overrides,
                                .overrideHookCount = 6,
                                .seedFiles = seedFiles,
                                .seedFileCount = 3};

// The hand program selected in a runtime of its own, on a console with nothing loaded.
class LiftedRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runtime.registerProgram(&handProgram);
        ASSERT_TRUE(runtime.selectProgram("HAND-00001"));
        ctx.r[reg::sp] = 0x801FFF00;
    }

    // Counts the unresolved hook's calls.
    void countUnresolved()
    {
        runtime.unresolvedHook = [this](CpuContext&, uint32_t, uint32_t) { ++unresolvedCalls; };
    }
    // Answers the BIOS hook with biosAnswer, keeping the vector.
    void answerBios()
    {
        runtime.biosHook = [this](CpuContext&, uint32_t vector) {
            biosVector = vector;
            return biosAnswer;
        };
    }

    qv::System machine;
    qv::Bus& bus = machine.bus;
    Runtime runtime;
    LiftedSession session{runtime, machine};
    CpuContext& ctx = session.ctx;
    int unresolvedCalls = 0;
    bool biosAnswer = false;
    uint32_t biosVector = 0;
};

TEST_F(LiftedRuntimeTest, ContextStartsZeroedWithStatusAndPrId)
{
    ctx.r[5] = 9;
    ctx.jumpRingCount = 3;
    initCpuContext(ctx);
    EXPECT_EQ(ctx.r[5], 0u);
    EXPECT_EQ(ctx.jumpRingCount, 0u);
    EXPECT_EQ(ctx.bus, nullptr);
    EXPECT_EQ(ctx.runtime, nullptr);
    EXPECT_EQ(ctx.cop0[cop0::status], 0x10900000u);
    EXPECT_EQ(ctx.cop0[cop0::processorId], 2u);
}

TEST_F(LiftedRuntimeTest, ProgramCallsThroughTheDispatcherAndSpendsItsCycles)
{
    dispatchIndirect(ctx, mainAddress, 0);
    EXPECT_EQ(ctx.r[reg::v0], 42u);
    EXPECT_EQ(bus.read32(0x80000100), 42u);
    EXPECT_EQ(ctx.instructions, 4u + 2u + 3u);
    EXPECT_EQ(ctx.cycles, 4u + 2u + 4u);
    EXPECT_EQ(ctx.jumpRingCount, 2u);
    EXPECT_EQ(ctx.jumpRingTargets[0], mainAddress);
    EXPECT_EQ(ctx.jumpRingTargets[1], calleeAddress);
    EXPECT_EQ(ctx.jumpRingSources[1], mainAddress + 0x8);
    EXPECT_EQ(ctx.jumpRingSp[1], 0x801FFF00u);
    EXPECT_EQ(ctx.unresolvedSeen, 0);
}

TEST_F(LiftedRuntimeTest, OverrideSlotReplacesTheBody)
{
    overrides[2] = [](CpuContext& c) { c.r[reg::v0] = 7; };
    dispatchIndirect(ctx, calleeAddress, 0);
    overrides[2] = nullptr;
    EXPECT_EQ(ctx.r[reg::v0], 7u);
    EXPECT_EQ(ctx.instructions, 0u);
}

TEST_F(LiftedRuntimeTest, SliceRoutineRunsEvery128InstructionsInACallFreeLoop)
{
    std::vector<uint64_t> sliceMarks;
    runtime.sliceHook = [&sliceMarks](CpuContext& c) { sliceMarks.push_back(c.instructions); };
    ctx.r[reg::a0] = 1000;
    dispatchIndirect(ctx, sumAddress, 0);
    EXPECT_EQ(ctx.r[reg::v0], 500500u);
    EXPECT_EQ(ctx.instructions, 1u + 4000u + 2u);
    // A slice comes at the first back edge 128 or more instructions past the last one.
    ASSERT_EQ(sliceMarks.size(), 31u);
    uint64_t last = 0;
    for (uint64_t mark : sliceMarks) {
        EXPECT_GE(mark - last, 128u);
        EXPECT_LT(mark - last, 132u);
        last = mark;
    }
    EXPECT_EQ(ctx.instructionsAtSlice, sliceMarks.back());
}

TEST_F(LiftedRuntimeTest, SliceMarksTheCountsAfterTheHookRan)
{
    runtime.sliceHook = [](CpuContext& c) {
        c.cycles += 100;
        c.instructions += 5;
    };
    ctx.cycles = 1000;
    ctx.instructions = 300;
    sliceRoutine(ctx);
    EXPECT_EQ(ctx.cyclesAtSlice, 1100u);
    EXPECT_EQ(ctx.instructionsAtSlice, 305u);
}

TEST_F(LiftedRuntimeTest, JumpRingKeepsTheLast32Jumps)
{
    std::vector<uint32_t> jumps;
    runtime.jumpHook = [&jumps](CpuContext&, uint32_t target, uint32_t) { jumps.push_back(target); };
    for (uint32_t i = 0; i < 33; ++i) {
        ctx.r[reg::sp] = 0x801F0000 + i;
        dispatchIndirect(ctx, calleeAddress, 0x80020000 + 4 * i);
    }
    EXPECT_EQ(ctx.jumpRingCount, 33u);
    EXPECT_EQ(ctx.jumpRingSources[0], 0x80020000u + 4 * 32);
    EXPECT_EQ(ctx.jumpRingSp[0], 0x801F0000u + 32);
    EXPECT_EQ(ctx.jumpRingSources[1], 0x80020004u);
    EXPECT_EQ(jumps.size(), 33u);
}

TEST_F(LiftedRuntimeTest, UnresolvedTargetsAreRecordedUpTo64)
{
    countUnresolved();
    uint32_t count = 0;
    runtime.unresolvedTargets(count);
    EXPECT_EQ(count, 0u);
    for (uint32_t i = 0; i < maxUnresolvedTargets; ++i)
        dispatchIndirect(ctx, 0x80500000 + 4 * i, 0x80010000);
    const uint32_t last = 0x80500000 + 4 * (maxUnresolvedTargets - 1);
    EXPECT_EQ(ctx.lastUnresolvedTarget, last);
    EXPECT_EQ(ctx.unresolvedSeen, 1);
    const UnresolvedTarget* table = runtime.unresolvedTargets(count);
    EXPECT_EQ(count, maxUnresolvedTargets);
    EXPECT_EQ(table[count - 1].target, last);
    EXPECT_EQ(table[count - 1].source, 0x80010000u);

    dispatchIndirect(ctx, 0x80600000, 0x80010004); // the 65th distinct target
    EXPECT_EQ(runtime.unresolvedCount(0x80600000), 0u);
    EXPECT_EQ(ctx.lastUnresolvedTarget, 0x80600000u);
    dispatchIndirect(ctx, 0x80500000, 0x80010008); // a recorded one keeps counting
    dispatchIndirect(ctx, 0x80500000, 0x80010008);
    EXPECT_EQ(runtime.unresolvedCount(0x80500000), 3u);
    EXPECT_EQ(table[0].source, 0x80010000u); // the first dispatch's source stays
    EXPECT_EQ(unresolvedCalls, int(maxUnresolvedTargets) + 3);
}

TEST_F(LiftedRuntimeTest, UnresolvedDispatchIsReportedOncePerTarget)
{
    machine.frameCounter = 7;
    runtime.unresolvedHook = reportUnresolvedDispatch;
    testing::internal::CaptureStdout();
    dispatchIndirect(ctx, 0x80700000, 0x80010040);
    dispatchIndirect(ctx, 0x80700000, 0x80010044);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "[rec] frame 7: no lifted function at 0x80700000 (dispatched from 0x80010040) - whatever "
                       "this does will silently not happen.\n      Add it to title/HAND-00001/indirect_targets.txt, "
                       "title/HAND-00001/more.txt or title/HAND-00001/seeds.txt, run tools/gen and rebuild.\n");
}

TEST_F(LiftedRuntimeTest, BiosVectorsGoToTheBiosHook)
{
    runtime.biosHook = nullptr;
    dispatchIndirect(ctx, 0xA0, 0x80010000); // no hook: unresolved
    EXPECT_EQ(ctx.lastUnresolvedTarget, 0xA0u);
    EXPECT_EQ(ctx.cycles, 0u);

    answerBios();
    ctx.unresolvedSeen = 0;
    biosAnswer = true;
    dispatchIndirect(ctx, 0xB0, 0x80010000);
    EXPECT_EQ(biosVector, 0xB0u);
    EXPECT_EQ(ctx.cycles, 29u);
    EXPECT_EQ(ctx.instructions, 1u);

    biosAnswer = false;
    dispatchIndirect(ctx, 0xC0, 0x80010000);
    EXPECT_EQ(ctx.cycles, 29u + 2u);
    EXPECT_EQ(ctx.instructions, 1u + 2u);
    EXPECT_EQ(ctx.unresolvedSeen, 0);
    EXPECT_EQ(runtime.unresolvedCount(0xA0), 1u);
    EXPECT_EQ(runtime.unresolvedCount(0xB0), 0u);
    EXPECT_EQ(runtime.unresolvedCount(0xC0), 0u);

    dispatchIndirect(ctx, 0x80, 0x80010000);
    EXPECT_EQ(biosVector, 0x80u);
}

TEST_F(LiftedRuntimeTest, BiosStubsAreCalledInline)
{
    answerBios();
    biosAnswer = true;
    callBiosStub(ctx, 0x80012340, 0xB0, 0x3D);
    EXPECT_EQ(ctx.r[reg::t2], 0xB0u);
    EXPECT_EQ(ctx.r[reg::t1], 0x3Du);
    EXPECT_EQ(ctx.cycles, 3u + 29u);
    EXPECT_EQ(ctx.instructions, 3u + 1u);
    EXPECT_EQ(ctx.jumpRingSources[0], 0x80012340u);
}

TEST_F(LiftedRuntimeTest, CriticalSectionsWorkOnTheStatusCopy)
{
    struct Case {
        uint32_t status, a0, v0, statusAfter;
    };
    const Case cases[] = {
        {0x401, 1, 1, 0x000}, {0x400, 1, 0, 0x000}, {0x10000401, 1, 1, 0x10000000}, {0x10900000, 2, 99, 0x10900401},
        {0x1, 2, 99, 0x401},  {0x401, 3, 99, 0x401}};
    for (const Case& c : cases) {
        ctx.cop0[cop0::status] = c.status;
        ctx.r[reg::a0] = c.a0;
        ctx.r[reg::v0] = 99;
        criticalSection(ctx);
        EXPECT_EQ(ctx.r[reg::v0], c.v0) << c.status << " " << c.a0;
        EXPECT_EQ(ctx.cop0[cop0::status], c.statusAfter) << c.status << " " << c.a0;
    }
}

TEST_F(LiftedRuntimeTest, StackWatchKeepsOnlyTheFirstBreach)
{
    struct Case {
        uint32_t sp, high;
        bool breach;
    };
    const Case cases[] = {
        {0x801FFF00, 0x1FFFFF, false}, {0x80008000, 0x1FFFFF, true},  {0x1F800100, 0x1FFFFF, false},
        {0x9F8003FF, 0x1FFFFF, false}, {0x80000000, 0x1FFFFF, false}, {0x80008000, 0, false},
        {0x80180000, 0x17FFFF, true},
    };
    for (const Case& c : cases) {
        initCpuContext(ctx);
        ctx.stackWatchLow = 0x10000;
        ctx.stackWatchHigh = c.high;
        ctx.r[reg::sp] = c.sp;
        ctx.pc = 0x80012000;
        enterLifted(ctx);
        EXPECT_EQ(ctx.stackBreachPc, c.breach ? 0x80012000u : 0u) << std::hex << c.sp;
        EXPECT_EQ(ctx.stackBreachSp, c.breach ? c.sp : 0u) << std::hex << c.sp;
    }
    ctx.r[reg::sp] = 0x80004000;
    loopBack(ctx, 0x80013000);
    EXPECT_EQ(ctx.stackBreachPc, 0x80012000u);
    EXPECT_EQ(ctx.stackBreachSp, 0x80180000u);
}

TEST_F(LiftedRuntimeTest, StoresDoNothingWhileTheCacheIsIsolated)
{
    std::vector<uint32_t> tags(qv::Bus::mapWords, 5);
    bus.wordTagMap = tags.data();
    ctx.cop0[cop0::status] |= qv::statusIsolateCache;
    storeWord(ctx, 0x80000200, 0xFFFFFFFF);
    storeHalf(ctx, 0x80000204, 0xFFFF);
    storeByte(ctx, 0x1F800000, 0xFF);
    EXPECT_EQ(bus.read32(0x80000200), 0u);
    EXPECT_EQ(bus.read32(0x80000204), 0u);
    EXPECT_EQ(bus.read8(0x1F800000), 0u);
    EXPECT_EQ(tags[0x80], 5u);
    EXPECT_EQ(tags[0x80000], 5u);

    ctx.cop0[cop0::status] &= ~qv::statusIsolateCache;
    storeHalf(ctx, 0x80000204, 0x8001);
    EXPECT_EQ(tags[0x81], 0u);
    EXPECT_EQ(loadHalfSigned(ctx, 0x80000204), 0xFFFF8001u);
    EXPECT_EQ(loadHalf(ctx, 0x80000204), 0x8001u);
    EXPECT_EQ(loadByteSigned(ctx, 0x80000204), 0x01u);
    EXPECT_EQ(loadByteSigned(ctx, 0x80000205), 0xFFFFFF80u);
}

TEST_F(LiftedRuntimeTest, GteCommandsAndControlWritesRecordTheirSite)
{
    qv::Gte gte;
    ctx.gte = &gte;
    ctx.r[reg::ra] = 0x80012344;
    gteWriteControl(ctx, 0x80012000, 26, 0x100); // H
    EXPECT_EQ(gte.readControl(26), 0x100u);
    EXPECT_EQ(gte.controlWriteSite.pc, 0x80012000u);
    EXPECT_EQ(gte.controlWriteSite.ra, 0x80012344u);
    gteCommand(ctx, 0x80012010, 0x4A000000 | 0x28); // SQR
    EXPECT_EQ(gte.commandSite.pc, 0x80012010u);
    EXPECT_EQ(gte.commandSite.ra, 0x80012344u);
}

TEST_F(LiftedRuntimeTest, CodeCheckRecordsTheFirstMismatchAndCallsAnyway)
{
    ctx.codeCheck = 1;
    bus.write32(calleeAddress, 0x03E00008); // as lifted
    dispatchIndirect(ctx, calleeAddress, 0x80010008);
    EXPECT_EQ(ctx.mismatchTarget, 0u);

    bus.write32(mainAddress, 0x12345678);
    ctx.r[reg::a0] = 1;
    dispatchIndirect(ctx, mainAddress, 0x80019990);
    EXPECT_EQ(ctx.mismatchTarget, mainAddress);
    EXPECT_EQ(ctx.mismatchLiftedWord, 0x3C080801u);
    EXPECT_EQ(ctx.mismatchRamWord, 0x12345678u);
    EXPECT_EQ(ctx.mismatchSource, 0x80019990u);
    EXPECT_EQ(ctx.r[reg::v0], 42u); // it ran

    bus.write32(sumAddress, 0);
    ctx.r[reg::a0] = 1;
    dispatchIndirect(ctx, sumAddress, 0);
    EXPECT_EQ(ctx.mismatchTarget, mainAddress);
}

TEST_F(LiftedRuntimeTest, DispatchIntoTheOverlayRegionChoosesTheOverlayInRam)
{
    countUnresolved();
    dispatchIndirect(ctx, overlayAddress, 0); // nothing in RAM matches: unresolved
    EXPECT_EQ(ctx.lastUnresolvedTarget, overlayAddress);
    EXPECT_EQ(unresolvedCalls, 1);
    EXPECT_EQ(runtime.currentOverlay(), -1);

    for (uint32_t i = 0; i < 8; ++i)
        bus.write32(overlayAddress + 4 * i, overlayTwoCode[i]);
    dispatchIndirect(ctx, overlayAddress, 0);
    EXPECT_EQ(ctx.r[reg::v0], 2u);
    EXPECT_EQ(runtime.currentOverlay(), 1);
    EXPECT_EQ(runtime.overlaySwitchCount(), 1u);
    EXPECT_EQ(runtime.lastOverlaySwitchTarget(), overlayAddress);

    dispatchIndirect(ctx, overlayAddress, 0); // still current: no switch
    EXPECT_EQ(runtime.overlaySwitchCount(), 1u);

    for (uint32_t i = 0; i < 8; ++i)
        bus.write32(overlayAddress + 4 * i, overlayOneCode[i]);
    dispatchIndirect(ctx, overlayAddress, 0);
    EXPECT_EQ(ctx.r[reg::v0], 1u);
    EXPECT_EQ(runtime.currentOverlay(), 0);
    EXPECT_EQ(runtime.overlaySwitchCount(), 2u);
    EXPECT_EQ(runtime.overlayCheckCount(), 4u);

    dispatchIndirect(ctx, calleeAddress, 0); // outside the region: not checked
    EXPECT_EQ(runtime.overlayCheckCount(), 4u);
}

struct GuardRun {
    CpuContext* ctx = nullptr;
    bool thrown = false;
    uint32_t target = 0;
    uint64_t depth = 0;
};

void* recurseUntilTheStackEnds(void* arg)
{
    auto* run = static_cast<GuardRun*>(arg);
    try {
        dispatchIndirect(*run->ctx, recurseAddress, 0);
    } catch (const HostStackExhausted& e) {
        run->thrown = true;
        run->target = e.target;
        run->depth = e.depth;
    }
    return nullptr;
}

TEST_F(LiftedRuntimeTest, HostStackGuardStopsARunawayRecursion)
{
    constexpr std::size_t stackSize = 512 * 1024;
    GuardRun run;
    run.ctx = &ctx;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stackSize), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, recurseUntilTheStackEnds, &run), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_TRUE(run.thrown);
    EXPECT_EQ(run.target, recurseAddress);
    // It trips with 64 KiB still left, after many guest calls.
    EXPECT_GT(run.depth, 64u * 1024);
    EXPECT_LT(run.depth, stackSize - 64 * 1024);
    EXPECT_GT(ctx.jumpRingCount, 100u);
}

TEST_F(LiftedRuntimeTest, HostStackGuardIsQuietOnAnOrdinaryStack)
{
    EXPECT_NO_THROW(checkHostStack(0));
    EXPECT_NO_THROW(sliceRoutine(ctx));
}

} // namespace
