#include <gtest/gtest.h>

#include "console/cpu_context.h"
#include "console/lifted_ops.h"
#include "console/lifted_program.h"
#include "console/lifted_runtime.h"
#include "console/lifted_session.h"
#include "console/system.h"
#include "cpu/registers.h"

namespace {

using namespace qv::rec;
using namespace qv::reg;
namespace cop0 = qv::cop0;

constexpr uint32_t entryAddress = 0x80010000;
constexpr uint32_t unliftedAddress = 0x80020000;

// Stores 1 at 0x80000100, then jumps where nothing was lifted.
void liftedEntry(CpuContext& ctx)
{
    enterLifted(ctx);
    runBlock(ctx, entryAddress, 2, 2);
    storeWord(ctx, 0x80000100, 1);
    dispatchIndirect(ctx, unliftedAddress, entryAddress + 4);
}

const LiftedEntry entries[] = {{entryAddress, liftedEntry, 0, 0, 0, 0}};
const char* const sessionSerials[] = {"SESS-00001"};

const LiftedProgram sessionProgram{.name = "session",
                                   .serials = sessionSerials,
                                   .serialCount = 1,
                                   .entries = entries,
                                   .entryCount = 1};

TEST(LiftedSessionTest, BindsTheContextAndTheRuntimeToTheConsoleForItsScope)
{
    qv::System machine;
    machine.cpu.regs[sp] = 0x801FFF00;
    machine.cpu.regs[fp] = 0x801FFF00;
    machine.cpu.regs[gp] = 0x80090000;
    machine.cpu.regs[a0] = 5;
    Runtime runtime;
    runtime.registerProgram(&sessionProgram);
    ASSERT_TRUE(runtime.selectProgram("SESS-00001"));
    {
        LiftedSession session(runtime, machine);
        CpuContext& ctx = session.ctx;
        EXPECT_EQ(ctx.runtime, &runtime);
        EXPECT_EQ(ctx.bus, &machine.bus);
        EXPECT_EQ(ctx.gte, &machine.cpu.gte);
        EXPECT_EQ(ctx.r[sp], 0x801FFF00u);
        EXPECT_EQ(ctx.r[fp], 0x801FFF00u);
        EXPECT_EQ(ctx.r[gp], 0x80090000u);
        EXPECT_EQ(ctx.r[a0], 0u) << "only the stack and global pointers are taken";
        EXPECT_EQ(ctx.cop0[cop0::status], 0x10900000u);
        EXPECT_EQ(runtime.machine, &machine);
        EXPECT_TRUE(runtime.biosHook);

        runtime.sliceHook = [](CpuContext&) {};
        runtime.jumpHook = [](CpuContext&, uint32_t, uint32_t) {};
        runtime.unresolvedHook = [](CpuContext&, uint32_t, uint32_t) {};
        machine.bios.runGuest = [](uint32_t, uint32_t, uint32_t) { return 0u; };
        dispatchIndirect(ctx, entryAddress, 0);
        EXPECT_EQ(machine.bus.read32(0x80000100), 1u);
    }
    EXPECT_FALSE(runtime.sliceHook);
    EXPECT_FALSE(runtime.jumpHook);
    EXPECT_FALSE(runtime.biosHook);
    EXPECT_FALSE(runtime.unresolvedHook);
    EXPECT_EQ(runtime.machine, nullptr);
    EXPECT_FALSE(machine.bios.runGuest) << "it may have pointed at the session's context";
    // What the run leaves for its report stays.
    EXPECT_EQ(runtime.currentProgram(), &sessionProgram);
    EXPECT_EQ(runtime.unresolvedCount(unliftedAddress), 1u);
}

TEST(LiftedSessionTest, TwoRuntimesKeepTheirOwnProgramsAndRecords)
{
    qv::System first, second;
    Runtime one, other;
    one.registerProgram(&sessionProgram);
    ASSERT_TRUE(one.selectProgram("SESS-00001"));
    EXPECT_FALSE(other.selectProgram("SESS-00001"));

    LiftedSession a(one, first);
    LiftedSession b(other, second);
    dispatchIndirect(a.ctx, entryAddress, 0);
    dispatchIndirect(b.ctx, entryAddress, 0);
    EXPECT_EQ(one.unresolvedCount(unliftedAddress), 1u);
    EXPECT_EQ(one.unresolvedCount(entryAddress), 0u);
    EXPECT_EQ(other.unresolvedCount(entryAddress), 1u) << "the other runtime has no program";
    EXPECT_EQ(other.unresolvedCount(unliftedAddress), 0u);
    EXPECT_EQ(first.bus.read32(0x80000100), 1u);
    EXPECT_EQ(second.bus.read32(0x80000100), 0u);
}

} // namespace
