#include "bios_fixture.h"
#include "console/cpu_context.h"
#include "console/interrupt_delivery.h"
#include "console/lifted_ops.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "console/lifted_session.h"
#include "console/system.h"

namespace {

using namespace qv::rec;
namespace cop0 = qv::cop0;
namespace reg = qv::reg;

// A title lifted by hand that calls the kernel through its BIOS stubs:
//   0x80010000 main:     heap, strings and printf; hooks its interrupt entry; opens,
//                        enables and twice waits on the vertical-blank event with
//                        interrupts on; then spins until its handler has run twice
//   0x80010400 handler:  counts, acknowledges the vertical blank, ReturnFromException
//   0x80010600 child:    started by Exec; leaves a mark and returns
//   0x80010700 execer:   calls Exec on the header at 0x80100280, then leaves a mark
constexpr uint32_t mainAddress = 0x80010000;
constexpr uint32_t handlerAddress = 0x80010400;
constexpr uint32_t childAddress = 0x80010600;
constexpr uint32_t execerAddress = 0x80010700;
constexpr uint32_t stubAddress = 0x80010800;
constexpr uint32_t results = 0x80100000;
constexpr uint32_t counter = 0x80100100;
constexpr uint32_t hookBuffer = 0x80100200;
constexpr uint32_t exeHeader = 0x80100280;
constexpr uint32_t strprintf = 0x80100300;
constexpr uint32_t sourceText = 0x80100340;
constexpr uint32_t frameCycles = 564480;

void biosCall(CpuContext& ctx, uint32_t vector, uint32_t function, uint32_t returnAddress)
{
    ctx.r[reg::ra] = returnAddress;
    callBiosStub(ctx, stubAddress, vector, function);
}

void liftedMain(CpuContext& ctx)
{
    enterLifted(ctx);
    runBlock(ctx, mainAddress, 4, 4);
    ctx.r[reg::a0] = 0x80180000;
    ctx.r[5] = 0x1000;
    biosCall(ctx, 0xA0, 0x39, mainAddress + 0x10);
    ctx.r[reg::a0] = 24;
    biosCall(ctx, 0xA0, 0x33, mainAddress + 0x20);
    ctx.r[16] = ctx.r[reg::v0];
    storeWord(ctx, results, ctx.r[16]);
    ctx.r[reg::a0] = ctx.r[16];
    ctx.r[5] = sourceText;
    biosCall(ctx, 0xA0, 0x19, mainAddress + 0x30);
    ctx.r[reg::a0] = ctx.r[16] + 8;
    ctx.r[5] = ctx.r[16];
    ctx.r[6] = 7;
    biosCall(ctx, 0xA0, 0x2A, mainAddress + 0x40);
    ctx.r[reg::a0] = strprintf;
    ctx.r[5] = ctx.r[16] + 8;
    ctx.r[6] = 7;
    biosCall(ctx, 0xA0, 0x3F, mainAddress + 0x50);

    ctx.r[reg::a0] = hookBuffer;
    biosCall(ctx, 0xB0, 0x19, mainAddress + 0x60);
    ctx.r[reg::a0] = 0xF2000003;
    ctx.r[5] = 2;
    ctx.r[6] = 0x2000;
    ctx.r[7] = 0;
    biosCall(ctx, 0xB0, 0x08, mainAddress + 0x70);
    ctx.r[17] = ctx.r[reg::v0];
    ctx.r[reg::a0] = ctx.r[17];
    biosCall(ctx, 0xB0, 0x0C, mainAddress + 0x80);
    storeWord(ctx, 0x1F801074, 1);
    ctx.cop0[cop0::status] |= 0x401;
    ctx.r[20] = 0xCAFE;
    ctx.r[reg::a0] = ctx.r[17];
    biosCall(ctx, 0xB0, 0x0A, mainAddress + 0x90);
    storeWord(ctx, results + 4, ctx.r[reg::v0]);
    ctx.r[reg::a0] = ctx.r[17];
    biosCall(ctx, 0xB0, 0x0A, mainAddress + 0xA0);
    storeWord(ctx, results + 8, ctx.r[reg::v0]);
    for (uint32_t n = 0; n < 1000000 && loadWord(ctx, counter) < 2; ++n) {
        runBlock(ctx, mainAddress + 0x100, 3, 4);
        loopBack(ctx, mainAddress + 0x100);
    }
    storeWord(ctx, results + 12, ctx.r[20]);
}

void liftedHandler(CpuContext& ctx)
{
    enterLifted(ctx);
    runBlock(ctx, handlerAddress, 8, 10);
    storeWord(ctx, counter, loadWord(ctx, counter) + 1);
    storeWord(ctx, 0x1F801070, ~1u);
    ctx.r[20] = 0xDEAD;
    biosCall(ctx, 0xB0, 0x17, handlerAddress + 0x20);
    storeWord(ctx, results + 0x40, 0xBAD);
}

void liftedChild(CpuContext& ctx)
{
    enterLifted(ctx);
    runBlock(ctx, childAddress, 3, 4);
    storeWord(ctx, results + 0x44, ctx.r[reg::a0]);
}

void liftedExecer(CpuContext& ctx)
{
    enterLifted(ctx);
    runBlock(ctx, execerAddress, 4, 4);
    ctx.r[reg::a0] = exeHeader;
    ctx.r[5] = 0x55;
    biosCall(ctx, 0xA0, 0x43, execerAddress + 0x10);
    storeWord(ctx, results + 0x48, 0x600D);
}

const LiftedEntry entries[] = {
    {mainAddress, liftedMain, 0, 0, 0, 0},
    {handlerAddress, liftedHandler, 0, 1, 0, 0},
    {childAddress, liftedChild, 0, 2, 0, 0},
    {execerAddress, liftedExecer, 0, 3, 0, 0},
};
LiftedFunction overrides[4] = {};
const char* const serials[] = {"HAND-BIOS1"};

const LiftedProgram handProgram{.name = "HAND-BIOS1",
                                .serials = serials,
                                .serialCount = 1,
                                .entries = entries,
                                .entryCount = 4,
                                .overrideHooks = overrides,
                                .overrideHookCount = 4};

class InterruptDeliveryTest : public BiosFixture {
protected:
    void SetUp() override
    {
        runtime.registerProgram(&handProgram);
        ASSERT_TRUE(runtime.selectProgram("HAND-BIOS1"));
        sys.bios.advance = [this](uint32_t cycles, bool withSound) { pass(cycles, withSound); };
        runtime.sliceHook = [this](CpuContext& c) {
            pass(uint32_t(c.cycles - c.cyclesAtSlice), true);
            if (sys.interruptPending() && qv::interruptsEnabled(c.cop0[cop0::status]))
                qv::deliverInterrupt(c);
        };
    }

    // The devices' time, with a vertical blank every frame.
    void pass(uint32_t cycles, bool withSound)
    {
        sys.tick(cycles, withSound);
        frameClock += cycles;
        while (frameClock >= frameCycles) {
            frameClock -= frameCycles;
            sys.vblank();
        }
    }

    Runtime runtime;
    LiftedSession session{runtime, sys};
    CpuContext& ctx = session.ctx;
    uint64_t frameClock = 0;
};

TEST_F(InterruptDeliveryTest, LiftedCallsAndTheVblankHandlerGoThroughTheDispatcher)
{
    putString(strprintf, "%s %d\n");
    putString(sourceText, "lifted");
    sys.bus.write32(hookBuffer, handlerAddress);
    sys.bus.write32(hookBuffer + 4, 0x801F8000);
    sys.bus.write32(hookBuffer + 8, 0x801F8000);

    dispatchIndirect(ctx, mainAddress, 0);

    EXPECT_EQ(sys.bios.ttyCapture, "lifted 7\n");
    EXPECT_EQ(sys.bus.read32(results), 0x80180000u);
    EXPECT_EQ(sys.bus.read32(results + 4), 1u);
    EXPECT_EQ(sys.bus.read32(results + 8), 1u);
    EXPECT_EQ(sys.bus.read32(counter), 2u);
    EXPECT_EQ(sys.bus.read32(results + 12), 0xCAFEu) << "the handler's registers were put back";
    EXPECT_EQ(sys.bus.read32(results + 0x40), 0u) << "nothing runs after ReturnFromException";
    EXPECT_EQ(runtime.interruptsTaken, 2u);
    const qv::Bios::Event& event = sys.bios.event(0);
    EXPECT_EQ(event.waited, 2u) << "the wait resumed after the interrupt counts once";
    EXPECT_EQ(event.interruptsLetThrough, 1u);
    EXPECT_EQ(event.consumed, 2u);
    EXPECT_EQ(sys.bios.counts.exceptionReturns, 2u);
    EXPECT_FALSE(sys.bios.inException());
    EXPECT_FALSE(runtime.interruptDelivering);
    EXPECT_EQ(ctx.cop0[cop0::status] & 0x401, 0x401u);
    EXPECT_EQ(ctx.r[reg::sp], 0x801FFF00u);
}

TEST_F(InterruptDeliveryTest, NothingIsDeliveredWithoutAHookOrWhileDelivering)
{
    sys.interruptStatus = sys.interruptMask = 1;
    ctx.cop0[cop0::status] |= 0x401;
    qv::deliverInterrupt(ctx);
    EXPECT_EQ(sys.bios.counts.interruptsEntered, 0u);

    sys.bus.write32(hookBuffer, handlerAddress);
    ctx.r[reg::a0] = hookBuffer;
    ctx.r[reg::t1] = 0x19;
    ASSERT_TRUE(qv::biosHook(ctx, 0xB0));
    runtime.interruptDelivering = true;
    qv::deliverInterrupt(ctx);
    runtime.interruptDelivering = false;
    EXPECT_EQ(sys.bios.counts.interruptsEntered, 0u);
    EXPECT_EQ(sys.bus.read32(counter), 0u);

    // A handler that returns without ReturnFromException still leaves the context as it was.
    overrides[1] = [](CpuContext& c) { c.r[16] = 0x99; };
    ctx.r[16] = 0x11;
    qv::deliverInterrupt(ctx);
    overrides[1] = nullptr;
    EXPECT_EQ(sys.bios.counts.interruptsEntered, 1u);
    EXPECT_EQ(ctx.r[16], 0x11u);
}

TEST_F(InterruptDeliveryTest, ANewPcIsDispatchedAndTheCallerGoesOn)
{
    sys.bus.write32(exeHeader, childAddress);
    dispatchIndirect(ctx, execerAddress, 0);
    EXPECT_EQ(sys.bus.read32(results + 0x44), 0x55u) << "Exec hands a1 to the child as a0";
    EXPECT_EQ(sys.bus.read32(results + 0x48), 0x600Du);
}

TEST_F(InterruptDeliveryTest, UnservedCallsAreLeftToTheDispatcher)
{
    ctx.r[reg::t1] = 0x05;
    const uint64_t cycles = ctx.cycles;
    dispatchIndirect(ctx, 0xA0, 0);
    EXPECT_EQ(ctx.cycles - cycles, 2u);
    EXPECT_EQ(sys.bios.unservedCalls[0xA005], 1u);
    EXPECT_EQ(runtime.unresolvedCount(0xA0), 0u);
}

} // namespace
