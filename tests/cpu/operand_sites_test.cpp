#include "cpu/operand_sites.h"

#include "cpu_fixture.h"
#include "mips_words.h"

using namespace mips;
using qv::OperandSite;

namespace {

class OperandSitesTest : public CpuFixture {
protected:
    void SetUp() override { cpu.operandTable = &table; }

    void addParameter(int32_t console, int32_t current) { table.parameters.push_back({console, current}); }
    void addSite(uint32_t pc, uint32_t word, uint8_t kind, int32_t scaleBy = 1, int32_t offset = 0)
    {
        OperandSite site;
        site.pc = pc;
        site.word = word;
        site.kind = kind;
        site.scaleBy = scaleBy;
        site.offset = offset;
        table.addSite(site);
    }

    qv::OperandTable table;
};

TEST_F(OperandSitesTest, ImmediateSitesRecomputeWithTheSetting)
{
    addParameter(320, 400);
    addSite(codeBase, addiu(2, 1, 320), OperandSite::imm);
    addSite(codeBase + 4, lui(3, 0x0140), OperandSite::imm, 1, 0);
    program({addiu(2, 1, 320), lui(3, 0x0140), addiu(4, 1, 320)});
    cpu.regs[1] = 10;
    run(3);
    EXPECT_EQ(cpu.regs[2], 410u);
    EXPECT_EQ(cpu.regs[3], 400u << 16);
    EXPECT_EQ(cpu.regs[4], 330u);
    EXPECT_EQ(table.sites[0].hits, 1u);
}

TEST_F(OperandSitesTest, LoadSitesReplaceOnlyTheConsoleValue)
{
    addParameter(4, 6);
    addSite(codeBase, lw(2, 8, 0), OperandSite::load, 10, 1); // console value 41, now 61
    poke(dataBase, 41);
    program({lw(2, 8, 0), nop});
    run(2);
    EXPECT_EQ(cpu.regs[2], 61u);

    poke(dataBase, 42);
    program({lw(2, 8, 0), nop});
    run(2);
    EXPECT_EQ(cpu.regs[2], 42u);
    EXPECT_EQ(table.sites[0].mismatches, 1u);
}

TEST_F(OperandSitesTest, ScaleSitesRoundHalvesAwayFromZero)
{
    struct Case {
        int32_t loaded;
        int32_t expected;
    };
    const Case cases[] = {{1, 2}, {-1, -2}, {10, 15}, {-3, -5}, {0, 0}};
    addParameter(2, 3);
    addSite(codeBase, lw(2, 8, 0), OperandSite::scale);
    for (const Case& c : cases) {
        poke(dataBase, uint32_t(c.loaded));
        program({lw(2, 8, 0), nop});
        cpu.tags[2] = 0;
        run(2);
        EXPECT_EQ(int32_t(cpu.regs[2]), c.expected) << c.loaded;
    }
}

TEST_F(OperandSitesTest, OrSitesAddBitsToTheLoad)
{
    addParameter(0, 1);
    addSite(codeBase, lw(2, 8, 0), OperandSite::orBits, 0x100, 0);
    poke(dataBase, 0x0F);
    program({lw(2, 8, 0), nop});
    run(2);
    EXPECT_EQ(cpu.regs[2], 0x10Fu);
}

TEST_F(OperandSitesTest, OtherCodeAtASiteCountsAMissForEverySiteThere)
{
    addParameter(1, 2);
    addSite(codeBase, addiu(2, 0, 1), OperandSite::imm);
    addSite(codeBase, addiu(3, 0, 1), OperandSite::imm);
    program({addiu(4, 0, 1)});
    run(1);
    EXPECT_EQ(cpu.regs[4], 1u);
    EXPECT_EQ(table.sites[0].misses, 1u);
    EXPECT_EQ(table.sites[1].misses, 1u);
    EXPECT_EQ(table.sites[0].hits, 0u);
}

TEST_F(OperandSitesTest, SitesMatchByRamOffsetInEveryMirror)
{
    addParameter(1, 5);
    addSite(0x00010000, addiu(2, 0, 1), OperandSite::imm);
    EXPECT_TRUE(table.marks(0xA0010000));
    EXPECT_FALSE(table.marks(0xA0010004));
    program({addiu(2, 0, 1)}, 0xA0010000);
    run(1);
    EXPECT_EQ(cpu.regs[2], 5u);
}

} // namespace
