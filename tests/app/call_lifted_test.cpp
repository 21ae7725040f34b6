#include "app/call_lifted.h"

#include "console/cpu_context.h"
#include "console/interrupt_delivery.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "cpu/registers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qv::test {
namespace {

constexpr uint32_t addAddress = 0x80030000;
constexpr uint32_t handlerAddress = 0x80030100;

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

void registerCallProgram()
{
    static const rec::LiftedEntry entries[] = {
        {addAddress, liftedAdd, 0, 0, 0, 0},
        {handlerAddress, liftedHandler, 0, 1, 0, 0},
    };
    static const char* const serials[] = {"CALL-00001"};
    static rec::LiftedProgram program{};
    static bool registered = false;
    if (!registered) {
        registered = true;
        program.name = "calls";
        program.serials = serials;
        program.serialCount = 1;
        program.entries = entries;
        program.entryCount = 2;
        rec::registerLiftedProgram(&program);
    }
    ASSERT_TRUE(rec::selectLiftedProgram("CALL-00001"));
}

class CallLiftedTest : public testing::Test {
protected:
    void SetUp() override
    {
        registerCallProgram();
        rec::initCpuContext(ctx);
        for (uint32_t r = 1; r < 32; ++r)
            ctx.r[r] = r * 0x01010101;
        setRunningContext(&ctx);
    }
    void TearDown() override { setRunningContext(nullptr); }

    rec::CpuContext ctx;
};

TEST_F(CallLiftedTest, GivesTheResultAndLeavesTheRegistersAsTheyWere)
{
    rec::CpuContext before = ctx;
    EXPECT_EQ(callLifted(addAddress, 40, 2), 42u);
    EXPECT_EQ(0, std::memcmp(ctx.r, before.r, sizeof ctx.r));
    EXPECT_FALSE(interruptDelivering());
}

TEST_F(CallLiftedTest, AReturnFromTheExceptionGivesTheResultOfThatMoment)
{
    setInterruptDelivering(true);
    rec::CpuContext before = ctx;
    EXPECT_EQ(callLifted(handlerAddress, 7, 8), 0x1234u);
    EXPECT_EQ(0, std::memcmp(ctx.r, before.r, sizeof ctx.r));
    EXPECT_TRUE(interruptDelivering());
    setInterruptDelivering(false);
}

TEST_F(CallLiftedTest, WithoutAContextNothingRuns)
{
    setRunningContext(nullptr);
    EXPECT_EQ(callLifted(addAddress, 1, 2), 0u);
}

} // namespace
} // namespace qv::test
