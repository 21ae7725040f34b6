#include "core/operand_binding.h"

#include <gtest/gtest.h>

#include "base/text_utils.h"
#include "core/operands.h"

namespace qv {
namespace {

// A lift as the translation step would generate it: four built-in sites, one of them
// built for another console value and one the profile does not name.
const LiftSite builtIn[] = {
    {0x80010000, 0x24420140, 0}, // addiu v0, v0, 320
    {0x80010008, 0x8C830000, 1}, // lw v1, 0(a0)
    {0x80010010, 0x34428000, 0}, // ori v0, v0, 0x8000
    {0x80010020, 0x84A50000, 2}, // lh a1, 0(a1)
};
const uint32_t builtInCount = 4;
const int32_t liftConsole[] = {320, 41, 16384, 256};

class OperandBindingTest : public testing::Test {
protected:
    int32_t slots[4] = {};
    uint8_t enables[4] = {};
    const void* pointers[5] = {builtIn, &builtInCount, slots, enables, liftConsole};
    ProfileOperands table;

    void SetUp() override
    {
        for (const char* line : {"param hud_x 320 wide", "param depth 4 narrow", "param pitch 256 wide",
                                 "operand 80010000 24420140 imm hud_x", "operand 80010008 8C830000 load 10*depth+1",
                                 "operand 80010010 34428000 imm 128*pitch", "operand 80010030 24420140 imm hud_x"}) {
            std::string reason;
            const auto words = splitWords(line);
            const bool ok = words[0] == "param" ? table.readParam(words, reason) : table.readOperand(words, reason);
            ASSERT_TRUE(ok) << line << ": " << reason;
        }
        std::string reason;
        ASSERT_TRUE(table.prepare(reason)) << reason;
    }
};

TEST_F(OperandBindingTest, BindsAtFourThirdsAndWritesWhenTheVersionMoves)
{
    const LiftOperands lift = liftOperandsFrom(pointers);
    ASSERT_EQ(lift.count, 4u);
    OperandBinding binding;
    EXPECT_EQ(binding.bind(table, lift),
              "operands: 2 of 4 profile sites bound to the lift (4 built in); not in this lift (regenerate, "
              "tools/gen): 80010030; built for other console values, so left at the lift's own (regenerate, "
              "tools/gen): 80010010 (lift 16384, profile 32768)"
              "; 1 built in that the profile no longer names (kept at console values)");
    EXPECT_EQ(binding.bound, (std::vector<int32_t>{0, 1, -1, -1}));

    // At 4:3 every param is its console value.
    table.setFactor(1.0);
    binding.apply(table);
    EXPECT_EQ(slots[0], 320);
    EXPECT_EQ(slots[1], 41);
    EXPECT_EQ(enables[0], 0);
    EXPECT_EQ(enables[1], 1);
    EXPECT_EQ(slots[2], 0);
    EXPECT_EQ(slots[3], 0);

    // Nothing changed: nothing is written.
    slots[0] = -5;
    table.setFactor(1.0);
    binding.apply(table);
    EXPECT_EQ(slots[0], -5);

    table.setFactor((16.0 / 9.0) / (4.0 / 3.0));
    binding.apply(table);
    EXPECT_EQ(slots[0], 427);
    EXPECT_EQ(slots[1], 31); // depth 4 narrowed to 3: 10 × 3 + 1
    EXPECT_EQ(binding.lastVersion, table.version);
}

TEST_F(OperandBindingTest, AnEmptyLiftBindsNothing)
{
    const void* none[5] = {};
    OperandBinding binding;
    EXPECT_EQ(binding.bind(table, liftOperandsFrom(none)),
              "operands: 0 of 4 profile sites bound to the lift (0 built in); not in this lift (regenerate, "
              "tools/gen): 80010000 80010008 80010010 80010030");
    binding.apply(table);
    EXPECT_EQ(binding.lastVersion, table.version);
}

} // namespace
} // namespace qv
