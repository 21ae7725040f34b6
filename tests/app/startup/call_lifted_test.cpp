#include "app/startup/call_lifted.h"

#include "console/cpu_context.h"
#include "console/interrupt_delivery.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "console/lifted_session.h"
#include "console/system.h"
#include "cpu/registers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::test {
namespace {

constexpr uint32_t addAddress = 0x80030000;
constexpr uint32_t handlerAddress = 0x80030100;
constexpr uint32_t askAddress = 0x80030200;

// v0 = a0 + a1, with the temporaries and the stack pointer worked over on the way.
void liftedAdd(rec::CpuContext& ctx)
{
    for (uint32_t r = 8; r < 16; ++r)
        ctx.r[r] = 0xDEAD0000 + r;
    ctx.r[reg::sp] -= 32;
    ctx.r[reg::v0] = ctx.r[reg::a0] + ctx.r[reg::a0 + 1];
}

// Ends as a handler does that returns from the exception.
void liftedHandler(rec::CpuContext& ctx)
{
    ctx.r[reg::v0] = 0x1234;
    ctx.r[reg::a0] = 0;
    throw ReturnFromException{};
}

// v0 = 1 when interrupts are held off while it runs.
void liftedAsk(rec::CpuContext& ctx)
{
    ctx.r[reg::v0] = ctx.runtime->interruptDelivering ? 1 : 0;
}

const rec::LiftedEntry entries[] = {
    {addAddress, liftedAdd, 0, 0, 0, 0},
    {handlerAddress, liftedHandler, 0, 1, 0, 0},
    {askAddress, liftedAsk, 0, 2, 0, 0},
};
const char* const serials[] = {"CALL-00001"};

const rec::LiftedProgram callProgram{.name = "calls",
                                     .serials = serials,
                                     .serialCount = 1,
                                     .entries = entries,
                                     .entryCount = 3};

class CallLiftedTest : public testing::Test {
protected:
    void SetUp() override
    {
        runtime.registerProgram(&callProgram);
        ASSERT_TRUE(runtime.selectProgram("CALL-00001"));
        for (uint32_t r = 1; r < 32; ++r)
            ctx.r[r] = r * 0x01010101;
    }

    System machine;
    rec::Runtime runtime;
    rec::LiftedSession session{runtime, machine};
    rec::CpuContext& ctx = session.ctx;
};

TEST_F(CallLiftedTest, GivesTheResultAndLeavesTheRegistersAsTheyWere)
{
    rec::CpuContext before = ctx;
    EXPECT_EQ(callLifted(ctx, addAddress, 40, 2), 42u);
    EXPECT_EQ(0, std::memcmp(ctx.r, before.r, sizeof ctx.r));
    EXPECT_FALSE(runtime.interruptDelivering);
}

TEST_F(CallLiftedTest, AReturnFromTheExceptionGivesTheResultOfThatMoment)
{
    runtime.interruptDelivering = true;
    rec::CpuContext before = ctx;
    EXPECT_EQ(callLifted(ctx, handlerAddress, 7, 8), 0x1234u);
    EXPECT_EQ(0, std::memcmp(ctx.r, before.r, sizeof ctx.r));
    EXPECT_TRUE(runtime.interruptDelivering);
}

TEST_F(CallLiftedTest, InterruptsAreHeldOffOnlyWhileTheCallRuns)
{
    EXPECT_EQ(callLifted(ctx, askAddress, 0, 0), 1u);
    EXPECT_FALSE(runtime.interruptDelivering);
}

} // namespace
} // namespace qv::test
