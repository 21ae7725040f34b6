#include <gtest/gtest.h>

#include <string>

#include "cpu/cost.h"
#include "cpu/decode.h"

namespace {

struct DecodeCase {
    uint32_t word;
    const char* name;
    uint32_t cycles;
};

TEST(DecodeTest, WordsDecodeToTheirInstructionAndCost)
{
    const DecodeCase cases[] = {
        {0x00000000, "sll", 1},    {0x0000000C, "syscall", 1},  {0x0000000D, "break", 1},
        {0x00850018, "mult", 13},  {0x00850019, "multu", 13},   {0x0085001A, "div", 36},
        {0x0085001B, "divu", 36},  {0x00000001, "reserved", 1}, {0x04110000, "bgezal", 1},
        {0x04100000, "bltzal", 1}, {0x04130000, "bgez", 1},     {0x04020000, "bltz", 1},
        {0x8C010000, "lw", 2},     {0xAC010000, "sw", 2},       {0x88010000, "lwl", 2},
        {0xB8010000, "swr", 2},    {0xC8010000, "lwc2", 2},     {0xE8010000, "swc2", 2},
        {0x42000010, "rfe", 1},    {0x40826000, "mtc0", 1},     {0x40026000, "mfc0", 1},
        {0x42000001, "rfe", 1},    {0x40200000, "reserved", 1}, {0x4A180001, "cop2", 1},
        {0x48C10000, "ctc2", 1},   {0x48400000, "cfc2", 1},     {0x48200000, "reserved", 1},
        {0x44000000, "cop1", 1},   {0x4C000000, "cop3", 1},     {0xFC000000, "reserved", 1},
        {0x3C01FFFF, "lui", 1},    {0x0C000000, "jal", 1},
    };
    for (const DecodeCase& c : cases) {
        const qv::Mnemonic m = qv::decode(c.word);
        EXPECT_EQ(std::string(qv::mnemonicName(m)), c.name) << std::hex << c.word;
        EXPECT_EQ(qv::cycleCost(m), c.cycles) << std::hex << c.word;
    }
}

TEST(DecodeTest, FieldsSplitTheWord)
{
    const qv::InstructionFields f(0x2508FFFC); // addiu t0, t0, -4
    EXPECT_EQ(f.op(), 9u);
    EXPECT_EQ(f.rs(), 8u);
    EXPECT_EQ(f.rt(), 8u);
    EXPECT_EQ(f.imm(), 0xFFFCu);
    EXPECT_EQ(f.simm(), 0xFFFFFFFCu);
}

} // namespace
