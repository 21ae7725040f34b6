#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu_fixture.h"
#include "mips_words.h"

using namespace mips;

namespace {

constexpr uint32_t codeBase = 0x80010000;
constexpr uint32_t dataBase = 0x80001000;

// A CPU with its own bus, loaded with one program.
struct Machine {
    explicit Machine(const std::vector<uint32_t>& words)
    {
        bus.copyIn(codeBase, words.data(), words.size() * 4);
        bus.copyIn(dataBase, data, sizeof data);
        cpu.reset(codeBase, 0, 0);
        cpu.regs[8] = dataBase;
        cpu.regs[1] = 0x80100000;
    }

    static constexpr uint32_t data[4] = {0x11223344, 0x80000010, 0xFFFFFFFF, 7};
    qv::Bus bus;
    qv::CPU cpu{bus};
};

struct BlockCase {
    const char* name;
    std::vector<uint32_t> words;
    // A capture tag held by r1 when the run starts (0: none anywhere).
    uint32_t tag;
};

// Builds an addiu r2, r2, 0x40 in r9 and stores it over the instruction at
// codeBase + 16, two instructions ahead of the store.
const std::vector<uint32_t> storesOverItsOwnCode = {
    lui(9, 0x2442), ori(9, 9, 0x0040), lui(10, 0x8001),   sw(9, 10, 16),
    addiu(2, 2, 1), addiu(2, 2, 1),    beq(0, 0, 0xFFFF), nop,
};

const BlockCase blockCases[] = {
    {"LoadDelayAndPairs", {lw(2, 8, 0), addu(3, 2, 0), lwl(4, 8, 7), lwr(4, 8, 4), addu(5, 4, 0), nop}, 0},
    {"BranchesAndLinks", {bltzal(0, 2), addiu(2, 0, 5), addiu(3, 0, 6), beq(2, 2, 0xFFFC), addiu(4, 4, 1), nop}, 0},
    {"CostlyArithmetic", {mult(8, 8), divu(8, 1), multu(1, 1), divs(1, 8), addiu(2, 2, 1), beq(0, 0, 0xFFFA), nop}, 0},
    {"StoresAndReloads",
     {sw(8, 8, 12), lh(2, 8, 12), sh(2, 8, 14), swl(1, 8, 9), swr(1, 8, 10), lw(3, 8, 12), beq(0, 0, 0xFFF9), nop},
     0},
    {"CodeWrittenOverByAStore", storesOverItsOwnCode, 0},
    {"TaggedMoves", {addiu(2, 1, 0), ori(3, 2, 0), addu(4, 0, 3), sw(4, 8, 0), lw(5, 8, 0), orr(6, 5, 0), nop}, 0xA},
    // Loops that poll RAM: the ones that end each iteration as they began are repeated
    // without running them, in the blocks of many.
    {"PollsAFlag", {lw(2, 8, 12), nop, bne(2, 0, 0xFFFD), nop}, 0},
    {"PollsWithAMultiply", {lw(2, 8, 12), mult(2, 2), bne(2, 0, 0xFFFD), nop}, 0},
    {"PollsWithTheLoadInTheDelaySlot", {addiu(2, 0, 1), bne(2, 0, 0xFFFF), lw(2, 8, 12)}, 0},
    {"CountsDown", {addiu(2, 2, 0xFFFF), bne(2, 0, 0xFFFE), nop}, 0},
    {"PollsAndStores", {lw(2, 8, 12), sw(2, 8, 0), bne(2, 0, 0xFFFD), nop}, 0},
};

void PrintTo(const BlockCase& c, std::ostream* out)
{
    *out << c.name;
}

class InstructionBlockTest : public ::testing::TestWithParam<BlockCase> {};

// Runs of many instructions a call leave the CPU and memory exactly as runs of one.
TEST_P(InstructionBlockTest, BlocksMatchSingleSteps)
{
    const BlockCase& c = GetParam();
    Machine single(c.words), blocks(c.words);
    single.cpu.tags[1] = blocks.cpu.tags[1] = c.tag;
    constexpr uint32_t total = 60;
    for (uint32_t n = 0; n < total; ++n)
        single.cpu.runInstruction();
    uint32_t ran = 0;
    for (uint32_t size : {1u, 7u, 13u, 39u})
        ran += blocks.cpu.runInstructions(size);
    ASSERT_EQ(ran, total);
    for (uint32_t r = 0; r < 32; ++r) {
        EXPECT_EQ(blocks.cpu.regs[r], single.cpu.regs[r]) << "r" << r;
        EXPECT_EQ(blocks.cpu.tags[r], single.cpu.tags[r]) << "tag of r" << r;
    }
    EXPECT_EQ(blocks.cpu.pc, single.cpu.pc);
    EXPECT_EQ(blocks.cpu.hi, single.cpu.hi);
    EXPECT_EQ(blocks.cpu.lo, single.cpu.lo);
    EXPECT_EQ(blocks.cpu.cyclesRun, single.cpu.cyclesRun);
    EXPECT_EQ(blocks.cpu.instructionsRun, single.cpu.instructionsRun);
    EXPECT_EQ(blocks.bus.ram, single.bus.ram);
}

INSTANTIATE_TEST_SUITE_P(Programs, InstructionBlockTest, ::testing::ValuesIn(blockCases),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

class DecodedCodeTest : public CpuFixture {};

TEST_F(DecodedCodeTest, AStoreOverAnInstructionAheadRunsTheNewWord)
{
    program(storesOverItsOwnCode);
    cpu.runInstructions(7);
    // The stored addiu adds 0x40 where the one it replaced added 1.
    EXPECT_EQ(cpu.regs[2], 0x41u);
}

TEST_F(DecodedCodeTest, CodeCopiedInByTheHostIsDecodedAgain)
{
    program({addiu(2, 2, 1), beq(0, 0, 0xFFFE), nop});
    cpu.runInstructions(3);
    EXPECT_EQ(cpu.regs[2], 1u);
    poke(codeBase, ori(2, 2, 0x100));
    cpu.runInstructions(3);
    EXPECT_EQ(cpu.regs[2], 0x101u);
    // The same code through a mirror of RAM shares the decoded words.
    poke(codeBase, addiu(2, 2, 2));
    cpu.pc = 0x00010000;
    cpu.nextPc = 0x00010004;
    cpu.runInstructions(3);
    EXPECT_EQ(cpu.regs[2], 0x103u);
    // An instruction's cost changes with it: a multiply where there was an add.
    const uint64_t before = cpu.cyclesRun;
    poke(codeBase, mult(2, 2));
    cpu.runInstructions(1);
    EXPECT_EQ(cpu.cyclesRun - before, 13u);
}

TEST_F(DecodedCodeTest, RunsStopBeforeTheStopPcAndWhenHalted)
{
    program({addiu(2, 2, 1), addiu(2, 2, 1), addiu(2, 2, 1), lw(3, 8, 1), nop});
    EXPECT_EQ(cpu.runInstructionsUntil(100, codeBase + 8), 2u);
    EXPECT_EQ(cpu.pc, codeBase + 8);
    EXPECT_EQ(cpu.runInstructionsUntil(100, codeBase + 8), 0u);
    // The misaligned load halts the CPU: the run ends with it.
    EXPECT_EQ(cpu.runInstructions(100), 2u);
    EXPECT_TRUE(cpu.halted);
    EXPECT_EQ(cpu.regs[2], 3u);
}

// A device register that always reads 1, each read of it counted; a read may count as
// one with an effect.
struct PolledDevice : qv::IoDevices {
    uint32_t readDevice(uint32_t, uint32_t) override
    {
        ++reads;
        if (withEffect)
            ++effectReads;
        return 1;
    }
    void writeDevice(uint32_t, uint32_t, uint32_t) override {}

    bool withEffect = false;
    uint32_t reads = 0;
};

class PollingLoopTest : public CpuFixture, public ::testing::WithParamInterface<bool> {};

// A guest waiting on a status register: the loop is run twice and then repeated without
// running it, unless its read has an effect, which every iteration must then make.
TEST_P(PollingLoopTest, RepeatsAnIterationThatChangedNothing)
{
    PolledDevice device;
    device.withEffect = GetParam();
    bus.setIoHandlers(&device);
    program({lui(9, 0x1F80), lw(2, 9, 0x1814), nop, bne(2, 0, 0xFFFD), nop});
    ASSERT_EQ(cpu.runInstructions(401), 401u);
    EXPECT_EQ(cpu.instructionsRun, 401u);
    // 100 iterations of 4 instructions, the load costing 2 cycles, and the lui.
    EXPECT_EQ(cpu.cyclesRun, 1u + 100u * 5u);
    EXPECT_EQ(cpu.pc, codeBase + 4);
    EXPECT_EQ(device.reads, device.withEffect ? 100u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Reads, PollingLoopTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WithAnEffect" : "WithoutEffect";
});

} // namespace
