#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/mips_words.h"
#include "function_finder.h"
#include "function_writer.h"

namespace {

using namespace qv::gen;

constexpr uint32_t base = 0x80010000;
constexpr uint32_t v0 = 2, v1 = 3, a0 = 4, a1 = 5, a3 = 7, ra = 31;

uint32_t andi(uint32_t rt, uint32_t rs, uint32_t imm)
{
    return mips::i(12, rs, rt, imm);
}
uint32_t bne(uint32_t rs, uint32_t rt, uint32_t offset)
{
    return mips::i(5, rs, rt, offset);
}
uint32_t sb(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return mips::i(0x28, rs, rt, offset);
}
uint32_t lbu(uint32_t rt, uint32_t rs, uint32_t offset)
{
    return mips::i(0x24, rs, rt, offset);
}

// A bounded poll: the head stores a byte, reads one and goes on to the count block while
// it is zero (else returns); the count block steps the counter by step and goes back to
// the head while it is not zero.
std::vector<uint32_t> boundedPoll(uint32_t stored, uint32_t counter, uint32_t step)
{
    return {sb(stored, a0, 0),
            lbu(v0, a0, 3),
            mips::nop,
            andi(v0, v0, 7),
            mips::beq(v0, 0, 3),
            mips::nop,
            mips::r(8, ra, 0, 0),
            mips::nop,
            mips::addiu(counter, counter, step),
            bne(counter, 0, 0xFFF6),
            mips::nop};
}

// The lifted text of a function at base whose loop starts there; the function returns
// after the loop.
std::string liftLoop(std::vector<uint32_t> loop)
{
    LiftInput input;
    loop.push_back(mips::r(8, ra, 0, 0));
    loop.push_back(mips::nop);
    input.main.words = loop;
    input.main.base = base;
    input.entry = base;
    const LiftPlan plan = findFunctions(input);
    EXPECT_FALSE(plan.functions.empty());
    std::vector<std::string> warnings;
    return plan.functions.empty() ? std::string() : writeFunction(input, plan, plan.functions.front(), warnings);
}

// A loop that only reads, computes from what it reads and stores bytes skips its repeats,
// and so does a bounded poll that counts down by one besides; one that stores words,
// counts, or carries a value from one iteration into the next (a load landing late
// included) tests its budget as every loop does, its byte stores made as any other.
TEST(FunctionWriterTest, OnlyLoopsThatRepeatThemselvesArePollingLoops)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> loop;
        // Text the lift of the loop shows.
        const char* shown;
    };
    const Case cases[] = {
        {"a status poll",
         {mips::lw(v0, v1, 0x1070), mips::nop, andi(v0, v0, 1), mips::beq(v0, 0, 0xFFFC), mips::nop},
         "pollBack(ctx, 0x80010000u, 5, "},
        {"a flag poll with the load in the delay slot's shadow",
         {mips::lw(v0, a0, 0), mips::nop, mips::beq(v0, 0, 0xFFFD), mips::nop},
         "pollBack(ctx, 0x80010000u, 4, "},
        {"a countdown", {mips::addiu(v0, v0, 0xFFFF), bne(v0, 0, 0xFFFE), mips::nop}, "loopBack(ctx, 0x80010000u);"},
        {"a store in the loop",
         {mips::sw(0, a0, 0), mips::lw(v0, v1, 0), mips::nop, mips::beq(v0, 0, 0xFFFC), mips::nop},
         "loopBack(ctx, 0x80010000u);"},
        {"a byte store in the loop",
         {sb(0, a0, 0), mips::lw(v0, v1, 0), mips::nop, mips::beq(v0, 0, 0xFFFC), mips::nop},
         "storeBytePolled(ctx, 0x80010000u, r[4], 0u);\n    r[2] = loadWordAt(ctx, 2, r[3]);"},
        {"a bounded poll", boundedPoll(a1, a3, 0xFFFF), "pollCount(ctx, 0x80010000u, 9, "},
        {"a bounded poll's byte store", boundedPoll(a1, a3, 0xFFFF), "storeBytePolled(ctx, 0x80010000u, r[4], r[5]);"},
        {"a bounded poll counting by two", boundedPoll(a1, a3, 0xFFFE), "storeByteAt(ctx, 0x80010000u, r[4], r[5]);"},
        {"a bounded poll storing its counter", boundedPoll(a3, a3, 0xFFFF),
         "storeByteAt(ctx, 0x80010000u, r[4], r[7]);"},
        {"the branch sees the value before the load",
         {mips::lw(v0, a0, 0), mips::beq(v0, 0, 0xFFFE), mips::nop},
         "loopBack(ctx, 0x80010000u);"},
        {"a load in the delay slot read at the top",
         {andi(v1, v0, 1), mips::beq(v1, 0, 0xFFFE), mips::lw(v0, a0, 0)},
         "loopBack(ctx, 0x80010000u);"},
        {"a coprocessor read",
         {mips::mfc0(v0, 13), mips::nop, mips::beq(v0, 0, 0xFFFD), mips::nop},
         "loopBack(ctx, 0x80010000u);"},
    };
    for (const Case& c : cases) {
        const std::string body = liftLoop(c.loop);
        EXPECT_NE(body.find(c.shown), std::string::npos) << c.name << "\n" << body;
    }
}

// What the lift cannot do as the console does is said where it stands: the overflow of
// ADD, ADDI and SUB once a function (they wrap), and BREAK and each reserved or coprocessor
// instruction at its own address (they do nothing).
TEST(FunctionWriterTest, InstructionsThatWouldTrapAreNamedAtTheirAddresses)
{
    LiftInput input;
    input.main.words = {
        mips::r(32, a0, v1, v0), // add
        mips::r(34, a0, v1, v0), // sub
        mips::i(8, a0, v0, 1),   // addi
        mips::breakWord,         // break
        0xFC000000,              // an opcode the processor does not have
        0x44000000,              // coprocessor 1, which it does not have either
        mips::r(8, ra, 0, 0),    // jr ra
        mips::nop,
    };
    input.main.base = base;
    input.entry = base;
    const LiftPlan plan = findFunctions(input);
    ASSERT_EQ(plan.functions.size(), 1u);
    std::vector<std::string> warnings;
    writeFunction(input, plan, plan.functions.front(), warnings);
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "80010000: add wraps on overflow in lifted code; no exception is taken",
                            "8001000C: BREAK takes no exception in lifted code",
                            "80010010: reserved takes no exception in lifted code; it does nothing",
                            "80010014: cop1 takes no exception in lifted code; it does nothing",
                        }));
}

} // namespace
