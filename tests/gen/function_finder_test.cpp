#include <gtest/gtest.h>

#include "cpu/mips_words.h"
#include "function_finder.h"

namespace {

using namespace qv::gen;

constexpr uint32_t base = 0x80010000;
constexpr uint32_t v0 = 2, v1 = 3, a0 = 4, t1 = 9, t2 = 10, ra = 31;

uint32_t jump(uint32_t op, uint32_t target)
{
    return op << 26 | ((target >> 2) & 0x03FFFFFF);
}
uint32_t j(uint32_t target)
{
    return jump(2, target);
}
uint32_t jal(uint32_t target)
{
    return jump(3, target);
}
uint32_t jr(uint32_t rs)
{
    return mips::r(8, rs, 0, 0);
}
uint32_t sll(uint32_t rd, uint32_t rt, uint32_t shamt)
{
    return mips::r(0, 0, rt, rd, shamt);
}
uint32_t sltiu(uint32_t rt, uint32_t rs, uint32_t imm)
{
    return mips::i(11, rs, rt, imm);
}
uint32_t branchTo(uint32_t from, uint32_t to)
{
    return ((to - from - 4) >> 2) & 0xFFFF;
}

LiftInput program(const std::vector<uint32_t>& words)
{
    LiftInput input;
    input.main.base = base;
    input.main.words = words;
    input.entry = base;
    return input;
}

TEST(FunctionFinderTest, CallsMakeFunctionsAndAJumpToAnotherEntryIsATailCall)
{
    std::vector<uint32_t> words(0x20, mips::nop);
    words[0] = jal(base + 0x20); // start: call 0x20
    words[1] = mips::nop;
    words[2] = j(base); // a loop back to its own entry
    words[3] = mips::nop;
    words[8] = mips::addiu(v0, 0, 1); // 0x20: tail call of 0x40
    words[9] = j(base + 0x40);
    words[10] = mips::nop;
    words[16] = jr(ra); // 0x40: a seeded leaf
    words[17] = mips::nop;
    LiftInput input = program(words);
    input.seeds.push_back({base + 0x40, "leaf", ""});

    const LiftPlan plan = findFunctions(input);
    ASSERT_EQ(plan.functions.size(), 3u);
    const GuestFunction* start = plan.find(mainSpace, base);
    const GuestFunction* caller = plan.find(mainSpace, base + 0x20);
    const GuestFunction* leaf = plan.find(mainSpace, base + 0x40);
    ASSERT_TRUE(start && caller && leaf);
    EXPECT_EQ(start->code, (std::set<uint32_t>{base, base + 4, base + 8, base + 12}));
    EXPECT_EQ(caller->code, (std::set<uint32_t>{base + 0x20, base + 0x24, base + 0x28}));
    EXPECT_EQ(leaf->name, "leaf");
    EXPECT_EQ(leaf->hookIndex, 2u);
    EXPECT_TRUE(plan.warnings.empty());
}

TEST(FunctionFinderTest, ASeedWithAnInstructionWordGoesOnlyToTheOverlaysHoldingIt)
{
    LiftInput input = program({jr(ra), mips::nop});
    for (uint32_t first : {mips::addiu(v0, 0, 1), mips::addiu(v0, 0, 2)}) {
        CodeSpace overlay;
        overlay.name = first == mips::addiu(v0, 0, 1) ? "one" : "two";
        overlay.base = 0x80020000;
        overlay.words = {first, jr(ra), mips::nop};
        input.overlays.push_back(overlay);
    }
    SeedEntry seed{0x80020000, "", ""};
    seed.matchWord = true;
    seed.word = mips::addiu(v0, 0, 2);
    input.seeds.push_back(seed);
    seed.word = mips::addiu(v0, 0, 3);
    input.seeds.push_back(seed);

    const LiftPlan plan = findFunctions(input);
    EXPECT_FALSE(plan.find(0, 0x80020000));
    EXPECT_TRUE(plan.find(1, 0x80020000));
    EXPECT_EQ(plan.warnings, (std::vector<std::string>{"the entry point 80020000 is in no code the lift was given"}));
}

TEST(FunctionFinderTest, AnAlwaysTakenBranchDoesNotRunOnIntoWhatFollows)
{
    std::vector<uint32_t> words{mips::beq(0, 0, 0xFFFF), mips::nop, 0xFFFFFFFF, 0xFFFFFFFF};
    const LiftPlan plan = findFunctions(program(words));
    ASSERT_EQ(plan.functions.size(), 1u);
    EXPECT_EQ(plan.functions[0].code, (std::set<uint32_t>{base, base + 4}));
    EXPECT_TRUE(plan.warnings.empty());
}

// The shape compiled switches take: bound, scaled index, table address, load, jump.
TEST(FunctionFinderTest, AJumpTableIsReadUpToItsBound)
{
    const uint32_t table = base + 0x100;
    std::vector<uint32_t> words(0x48, mips::nop);
    words[0] = sltiu(v0, a0, 3);
    words[1] = mips::beq(v0, 0, branchTo(base + 4, base + 0x30));
    words[2] = mips::lui(v1, table >> 16);
    words[3] = sll(a0, a0, 2);
    words[4] = mips::addiu(v1, v1, table & 0xFFFF);
    words[5] = mips::addu(v1, v1, a0);
    words[6] = mips::lw(v0, v1, 0);
    words[7] = mips::nop;
    words[8] = jr(v0);
    words[9] = mips::nop;
    for (uint32_t c = 0; c < 3; ++c) {
        words[10 + 2 * c] = jr(ra);
        words[11 + 2 * c] = mips::addiu(v0, 0, c);
        words[0x40 + c] = base + 0x28 + 8 * c;
    }
    words[0x43] = base + 0x28; // past the bound: not a case
    const LiftPlan plan = findFunctions(program(words));
    ASSERT_EQ(plan.functions.size(), 1u);
    const GuestFunction& f = plan.functions[0];
    ASSERT_EQ(f.jumpCases.count(base + 0x20), 1u);
    EXPECT_EQ(f.jumpCases.at(base + 0x20), (std::vector<uint32_t>{base + 0x28, base + 0x30, base + 0x38}));
    for (uint32_t c = 0; c < 3; ++c)
        EXPECT_TRUE(f.leaders.count(base + 0x28 + 8 * c));
}

TEST(FunctionFinderTest, BiosStubsAreRecognisedByTheirThreeWords)
{
    std::vector<uint32_t> words(8, mips::nop);
    words[0] = jal(base + 0x10);
    words[2] = jr(ra);
    words[4] = mips::addiu(t2, 0, 0xB0);
    words[5] = jr(t2);
    words[6] = mips::addiu(t1, 0, 0x17);
    const LiftPlan plan = findFunctions(program(words));
    const GuestFunction* stub = plan.find(mainSpace, base + 0x10);
    ASSERT_TRUE(stub);
    EXPECT_TRUE(stub->biosStub);
    EXPECT_EQ(stub->stubVector, 0xB0u);
    EXPECT_EQ(stub->stubFunction, 0x17u);
    EXPECT_FALSE(plan.find(mainSpace, base)->biosStub);
}

} // namespace
