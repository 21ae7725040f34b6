#include "cpu_fixture.h"
#include "mips_words.h"

using namespace mips;
using qv::CPU;
namespace cop0 = qv::cop0;

namespace {

class CpuTest : public CpuFixture {};

TEST_F(CpuTest, ConstructionAndResetState)
{
    EXPECT_EQ(cpu.pc, 0xBFC00000u);
    EXPECT_EQ(cpu.nextPc, 0xBFC00004u);
    EXPECT_EQ(cpu.cop0[cop0::status], 0x10900000u);
    EXPECT_EQ(cpu.cop0[cop0::processorId], 2u);
    cpu.regs[5] = 7;
    cpu.halted = true;
    cpu.reset(0x80010000, 0x801FFF00, 0x80020000);
    EXPECT_EQ(cpu.regs[5], 0u);
    EXPECT_EQ(cpu.regs[29], 0x801FFF00u);
    EXPECT_EQ(cpu.regs[30], 0x801FFF00u);
    EXPECT_EQ(cpu.regs[28], 0x80020000u);
    EXPECT_EQ(cpu.nextPc, 0x80010004u);
    EXPECT_FALSE(cpu.halted);
}

TEST_F(CpuTest, LoadIsVisibleOnlyAfterItsDelaySlot)
{
    poke(dataBase, 0x1234);
    program({lw(1, 8, 0), addu(2, 1, 0), addu(3, 1, 0)});
    cpu.regs[1] = 99;
    run(3);
    EXPECT_EQ(cpu.regs[2], 99u);
    EXPECT_EQ(cpu.regs[3], 0x1234u);
    EXPECT_EQ(cpu.cyclesRun, 4u);
}

TEST_F(CpuTest, LoadPairsResolveByTheLaterInstruction)
{
    poke(dataBase, 0x11111111);
    poke(dataBase + 4, 0x22222222);
    poke(dataBase + 8, 0xAABBCCDD);

    // A load in the delay slot of a load to the same register: the later value survives.
    program({lw(1, 8, 0), lw(1, 8, 4), nop});
    run(3);
    EXPECT_EQ(cpu.regs[1], 0x22222222u);

    // A load then an ALU write of the same register: the ALU write wins.
    program({lw(1, 8, 0), addiu(1, 0, 5), nop});
    run(3);
    EXPECT_EQ(cpu.regs[1], 5u);

    // LWL right after LW merges with the value just loaded, not the old register.
    program({lw(1, 8, 0), lwl(1, 8, 9), nop});
    cpu.regs[1] = 0x99999999;
    run(3);
    EXPECT_EQ(cpu.regs[1], 0xCCDD1111u);
}

TEST_F(CpuTest, UnalignedPairsLoadAndStoreAcrossWords)
{
    poke(dataBase, 0x11223344);
    poke(dataBase + 4, 0x55667788);
    program({lwr(1, 8, 1), lwl(1, 8, 4), nop, lui(2, 0xA1B2), ori(2, 2, 0xC3D4), swr(2, 8, 3), swl(2, 8, 6)});
    run(7);
    EXPECT_EQ(cpu.regs[1], 0x88112233u);
    EXPECT_EQ(peek(dataBase), 0xD4223344u);
    EXPECT_EQ(peek(dataBase + 4), 0x55A1B2C3u);
}

TEST_F(CpuTest, BranchRunsItsDelaySlotAndSkipsTheFallThrough)
{
    program({beq(0, 0, 2), addiu(1, 0, 1), addiu(2, 0, 2), addiu(3, 0, 3)});
    run(3);
    EXPECT_EQ(cpu.regs[1], 1u);
    EXPECT_EQ(cpu.regs[2], 0u);
    EXPECT_EQ(cpu.regs[3], 3u);
}

TEST_F(CpuTest, LinkingBranchWritesRaEvenWhenNotTaken)
{
    program({bltzal(0, 4), nop, nop});
    run(2);
    EXPECT_EQ(cpu.regs[31], codeBase + 8);
    EXPECT_EQ(cpu.pc, codeBase + 8);
}

struct MulDivCase {
    uint32_t word;
    uint32_t a, b;
    uint32_t hi, lo;
    uint64_t cycles;
};

TEST_F(CpuTest, MultiplyAndDivideResultsAndCosts)
{
    const MulDivCase cases[] = {
        {mult(1, 2), 0xFFFFFFFE, 3, 0xFFFFFFFF, 0xFFFFFFFA, 13},
        {multu(1, 2), 0xFFFFFFFE, 3, 2, 0xFFFFFFFA, 13},
        {divs(1, 2), 0x80000000, 0xFFFFFFFF, 0, 0x80000000, 36},
        {divs(1, 2), uint32_t(-5), 0, uint32_t(-5), 1, 36},
        {divs(1, 2), 5, 0, 5, 0xFFFFFFFF, 36},
        {divs(1, 2), uint32_t(-7), 2, uint32_t(-1), uint32_t(-3), 36},
        {divu(1, 2), 7, 0, 7, 0xFFFFFFFF, 36},
        {divu(1, 2), 0xFFFFFFFF, 16, 15, 0x0FFFFFFF, 36},
    };
    for (const MulDivCase& c : cases) {
        program({c.word});
        cpu.regs[1] = c.a;
        cpu.regs[2] = c.b;
        run(1);
        EXPECT_EQ(cpu.hi, c.hi) << std::hex << c.word << " " << c.a << " " << c.b;
        EXPECT_EQ(cpu.lo, c.lo) << std::hex << c.word << " " << c.a << " " << c.b;
        EXPECT_EQ(cpu.cyclesRun, c.cycles);
    }
}

TEST_F(CpuTest, MoveToCauseChangesOnlyTheSoftwareInterruptBits)
{
    program({mtc0(1, 13), mtc0(1, 12), mfc0(2, 13), nop});
    cpu.cop0[cop0::cause] = 0x0000001C;
    cpu.regs[1] = 0xFFFFFFFF;
    run(4);
    EXPECT_EQ(cpu.cop0[cop0::cause], 0x0000031Cu);
    EXPECT_EQ(cpu.cop0[cop0::status], 0xFFFFFFFFu);
    EXPECT_EQ(cpu.regs[2], 0x0000031Cu);
}

TEST_F(CpuTest, CriticalSectionSystemCallsTakeNoException)
{
    program({addiu(4, 0, 1), sysc, addiu(4, 0, 2), sysc});
    cpu.cop0[cop0::status] |= 0x401;
    run(2);
    EXPECT_EQ(cpu.regs[2], 1u);
    EXPECT_EQ(cpu.cop0[cop0::status] & 0x401, 0u);
    run(2);
    EXPECT_EQ(cpu.cop0[cop0::status] & 0x401, 0x401u);
    EXPECT_EQ(cpu.pc, codeBase + 16);
}

TEST_F(CpuTest, SystemCallAndBreakEnterTheVectorAndRfeRestoresTheMode)
{
    program({sysc});
    cpu.cop0[cop0::status] = 0x10900003;
    run(1);
    EXPECT_EQ(cpu.pc, 0x80000080u);
    EXPECT_EQ(cpu.cop0[cop0::epc], codeBase);
    EXPECT_EQ((cpu.cop0[cop0::cause] >> 2) & 31, 8u);
    EXPECT_EQ(cpu.cop0[cop0::status] & 0x3F, 0x0Cu);
    EXPECT_FALSE(cpu.halted);

    ASSERT_TRUE(bus.copyIn(0x80000080, &rfe, 4));
    run(1);
    EXPECT_EQ(cpu.cop0[cop0::status] & 0x3F, 0x03u);

    program({breakWord});
    cpu.cop0[cop0::status] |= 1u << 22;
    run(1);
    EXPECT_EQ(cpu.pc, 0xBFC00180u);
    EXPECT_EQ((cpu.cop0[cop0::cause] >> 2) & 31, 9u);
}

TEST_F(CpuTest, ExceptionInDelaySlotPointsEpcAtTheBranch)
{
    program({beq(0, 0, 4), sysc});
    run(2);
    EXPECT_EQ(cpu.cop0[cop0::epc], codeBase);
    EXPECT_EQ(cpu.cop0[cop0::cause] >> 31, 1u);
    EXPECT_EQ(cpu.pc, 0x80000080u);
    EXPECT_FALSE(cpu.branchTaken);
}

TEST_F(CpuTest, ErrorExceptionsHaltUnlessTheHostTakesThem)
{
    program({0xFC000000});
    run(1);
    EXPECT_TRUE(cpu.halted);
    EXPECT_EQ(cpu.errorText, "reserved instruction at pc 0x80010000 (bad address 0x00000000)");
    EXPECT_EQ(cpu.pc, 0x80000080u);

    program({lw(1, 8, 2)});
    run(1);
    EXPECT_EQ(cpu.errorText, "address error on load at pc 0x80010000 (bad address 0x80001002)");

    int asked = 0;
    cpu.exceptionHook = [&](CPU& c) {
        ++asked;
        c.pc = 0x80020000;
        return true;
    };
    program({0x44000000});
    cpu.exceptionHookSwitch = true;
    run(1);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(cpu.halted);
    EXPECT_EQ(cpu.pc, 0x80020000u);
    EXPECT_EQ((cpu.cop0[cop0::cause] >> 2) & 31, 11u);

    cpu.exceptionHook = [](CPU&) { return false; };
    program({sh(1, 8, 1)});
    cpu.exceptionHookSwitch = true;
    run(1);
    EXPECT_FALSE(cpu.halted);
    EXPECT_EQ(cpu.pc, 0x80000080u);
    EXPECT_EQ((cpu.cop0[cop0::cause] >> 2) & 31, 5u);
    EXPECT_EQ(cpu.cop0[cop0::badVaddr], dataBase + 1);
}

TEST_F(CpuTest, MisalignedPcRaisesLoadAddressErrorBeforeAnyFetch)
{
    int fetched = 0;
    cpu.instructionHook = [&](CPU&, uint32_t) { ++fetched; };
    program({nop});
    cpu.pc = codeBase + 2;
    run(1);
    EXPECT_EQ(fetched, 0);
    EXPECT_TRUE(cpu.halted);
    EXPECT_EQ(cpu.cop0[cop0::badVaddr], codeBase + 2);
    EXPECT_EQ((cpu.cop0[cop0::cause] >> 2) & 31, 4u);
}

TEST_F(CpuTest, IsolatedCacheSwallowsStores)
{
    poke(dataBase, 0xDEADBEEF);
    program({sw(0, 8, 0), swl(0, 8, 1), sh(0, 8, 2)});
    cpu.cop0[cop0::status] |= 1u << 16;
    run(3);
    EXPECT_EQ(peek(dataBase), 0xDEADBEEFu);
}

TEST_F(CpuTest, BiosVectorsGoToTheTrap)
{
    const uint32_t stubs[] = {addiu(2, 0, 0x77), nop};
    ASSERT_TRUE(bus.copyIn(0x800000B0, stubs, sizeof stubs));
    ASSERT_TRUE(bus.copyIn(0x800000D0, stubs, sizeof stubs));

    // Served: nothing at the vector runs, execution goes on at ra.
    uint32_t seenVector = 0, seenFunction = 0;
    cpu.reset(0x800000B0, 0, 0);
    cpu.regs[9] = 0x3F;
    cpu.regs[31] = 0x80010040;
    cpu.biosTrap = [&](CPU&, uint32_t vector, uint32_t function) {
        seenVector = vector;
        seenFunction = function;
        return true;
    };
    run(1);
    EXPECT_EQ(seenVector, 0xB0u);
    EXPECT_EQ(seenFunction, 0x3Fu);
    EXPECT_EQ(cpu.regs[2], 0u);
    EXPECT_EQ(cpu.pc, 0x80010040u);
    EXPECT_EQ(cpu.nextPc, 0x80010044u);
    EXPECT_EQ(cpu.cyclesRun, 29u);

    // A call that must wait for an interrupt runs again; one that jumped keeps its pc.
    cpu.reset(0xA00000B0, 0, 0);
    cpu.biosTrap = [](CPU& c, uint32_t, uint32_t) { return c.interruptRequested = true; };
    run(1);
    EXPECT_EQ(cpu.pc, 0xA00000B0u);
    cpu.biosTrap = [](CPU& c, uint32_t, uint32_t) {
        c.pc = 0x80030000;
        c.nextPc = 0x80030004;
        return c.jumpRequested = true;
    };
    run(1);
    EXPECT_EQ(cpu.pc, 0x80030000u);

    // Unserved, absent, or at 0xD0: the instruction there runs.
    cpu.biosTrap = [](CPU&, uint32_t, uint32_t) { return false; };
    for (uint32_t at : {0x800000B0u, 0x800000D0u}) {
        cpu.reset(at, 0, 0);
        run(1);
        EXPECT_EQ(cpu.regs[2], 0x77u);
    }
    cpu.biosTrap = nullptr;
    cpu.reset(0x800000B0, 0, 0);
    run(1);
    EXPECT_EQ(cpu.regs[2], 0x77u);
}

TEST_F(CpuTest, MovesCarryRegisterTags)
{
    program({addiu(2, 1, 0), ori(3, 1, 0), addu(4, 0, 1), orr(5, 1, 6), orr(7, 1, 9), addiu(10, 1, 4)});
    cpu.regs[1] = 0x80100000;
    cpu.tags[1] = 0xA;
    cpu.regs[6] = 0x01000000; // adds only high bits: rs's tag survives the OR
    cpu.regs[9] = 0x00000001;
    run(6);
    EXPECT_EQ(cpu.tags[2], 0xAu);
    EXPECT_EQ(cpu.tags[3], 0xAu);
    EXPECT_EQ(cpu.tags[4], 0xAu);
    EXPECT_EQ(cpu.tags[5], 0xAu);
    EXPECT_EQ(cpu.tags[7], 0u);
    EXPECT_EQ(cpu.tags[10], 0u);
}

TEST_F(CpuTest, CoprocessorTwoMovesReachTheGte)
{
    program({mtc2(1, 30), mfc2(2, 31), nop});
    cpu.regs[1] = 1;
    run(3);
    EXPECT_EQ(cpu.regs[2], 31u);
}

} // namespace
