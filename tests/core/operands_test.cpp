#include "core/operands.h"
#include "core/profile_number.h"

#include <gtest/gtest.h>

#include "base/text_utils.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "mips_words.h"

namespace qv {
namespace {

using namespace qv::test;

std::vector<std::string> words(const std::string& line)
{
    return splitWords(line.c_str());
}

class OperandsTest : public testing::Test {
protected:
    ProfileOperands table;

    void read(const std::string& line)
    {
        std::string reason;
        const auto w = words(line);
        const bool ok = w[0] == "param" ? table.readParam(w, reason) : table.readOperand(w, reason);
        ASSERT_TRUE(ok) << line << ": " << reason;
    }
    std::string refusal(const std::string& line)
    {
        std::string reason;
        const auto w = words(line);
        const bool ok = w[0] == "param" ? table.readParam(w, reason) : table.readOperand(w, reason);
        EXPECT_FALSE(ok) << line;
        return reason;
    }
    int32_t now(const std::string& name) { return table.params[table.findParam(name)].now; }
};

TEST_F(OperandsTest, ProfileNumbers)
{
    const struct {
        const char* text;
        bool ok;
        int64_t value;
    } cases[] = {
        {"0", true, 0},
        {"+12", true, 12},
        {"-0x10", true, -16},
        {"0XfF", true, 255},
        {"012", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"0x", false, 0},
        {"12a", false, 0},
        {"9223372036854775807", true, INT64_MAX},
        {"9223372036854775808", false, 0},
        {"-2147483648", true, INT32_MIN},
    };
    for (const auto& c : cases) {
        int64_t value = 0;
        EXPECT_EQ(parseProfileNumber(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST_F(OperandsTest, ParamsFollowTheFactor)
{
    read("param hud_x 320 wide ceil");
    read("param view_x 320 wide");
    read("param fov 256 narrow");
    read("param fog 0 switch");
    read("param plain 7");
    const uint64_t before = table.version;
    table.setFactor(1.3333333333);
    EXPECT_EQ(now("hud_x"), 427);
    EXPECT_EQ(now("view_x"), 427);
    EXPECT_EQ(now("fov"), 192);
    EXPECT_EQ(now("plain"), 7);
    EXPECT_EQ(table.version, before + 3);
    table.setFactor(1.5);
    EXPECT_EQ(now("fov"), 171);
    EXPECT_EQ(now("hud_x"), 480);
    table.setParam("fog", 1);
    table.setFactor(-2);
    EXPECT_EQ(table.factor, 1.0);
    EXPECT_EQ(now("hud_x"), 320);
    EXPECT_EQ(now("fog"), 1);
    EXPECT_FALSE(table.setParam("nothing", 1));

    // A factor whose product no 32-bit value holds is kept at the edge, not wrapped.
    read("param big 2000000000 wide");
    table.setFactor(3);
    EXPECT_EQ(now("big"), INT32_MAX);
}

TEST_F(OperandsTest, ParamRefusals)
{
    read("param hud_x 320");
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"param a", "param NAME CONSOLE [wide [ceil] | narrow | switch]"},
        {"param a 1 narrow ceil", "param NAME CONSOLE [wide [ceil] | narrow | switch]"},
        {"param a 1 switch x", "param NAME CONSOLE [wide [ceil] | narrow | switch]"},
        {"param a 1 wide floor", "param NAME CONSOLE [wide [ceil] | narrow | switch]"},
        {"param a 1 ceil", "param NAME CONSOLE [wide [ceil] | narrow | switch]"},
        {"param hud_x 1", "param hud_x named twice"},
        {"param a 0x80000000", "param a: 0x80000000 is not a number (decimal, or hexadecimal after 0x)"},
        {"param a 010", "param a: 010 is not a number (decimal, or hexadecimal after 0x)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(c.line), c.reason) << c.line;
    read("param low -2147483648");
    EXPECT_EQ(now("low"), INT32_MIN);
}

TEST_F(OperandsTest, Expressions)
{
    read("param hud_x 320");
    read("param low -2147483648");
    const struct {
        const char* expression;
        bool ok;
        int32_t value;
        const char* reason;
    } cases[] = {
        {"-2*hud_x+16", true, -624, ""},
        {"2*hud_x-0x10", true, 624, ""},
        {"hud_x", true, 320, ""},
        {"-hud_x", true, -320, ""},
        {"hud_x+-4", false, 0, "operand: bad constant in hud_x+-4"},
        {"hud_x+2147483648", false, 0, "operand: bad constant in hud_x+2147483648"},
        {"hud_x*2", false, 0, "operand: bad factor in hud_x*2"},
        {"hud_x/2", false, 0, "operand: bad expression hud_x/2"},
        {"width", false, 0, "operand: no param named 'width' (declare it with `param` first)"},
        // Worked out in 64 bits and kept within 32: no wrap to a small number.
        {"2*hud_x+2147483647", true, INT32_MAX, ""},
        {"--2147483648*hud_x", true, INT32_MAX, ""},
        {"-1*low", true, INT32_MAX, ""},
    };
    for (const auto& c : cases) {
        ProfileOperands::Site site;
        std::string reason;
        EXPECT_EQ(table.readExpression(c.expression, site, reason), c.ok) << c.expression;
        if (c.ok) {
            EXPECT_EQ(table.siteValue(site), c.value) << c.expression;
        } else {
            EXPECT_EQ(reason, c.reason) << c.expression;
        }
    }
}

TEST_F(OperandsTest, OperandRefusals)
{
    read("param hud_x 320");
    read("param neg -1");
    read("operand 80010000 24420140 imm hud_x");
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"operand 80010000 24420140 imm", "operand PC WORD imm|load|scale|or EXPR"},
        {"operand 80010002 24420140 imm hud_x", "operand: 80010002 is not an instruction address"},
        {"operand 8001000g 24420140 imm hud_x", "operand: 8001000g is not an instruction address"},
        {"operand 80010004 24420140 imm hud_x", ""},
        {"operand 80010004 0x244z imm hud_x", "operand 80010004: 0x244z is not an instruction word"},
        {"operand 80010004 24420140 add hud_x", "operand 80010004: kind is imm, load, scale or or"},
        {"operand 80010004 20420140 imm hud_x",
         "operand 80010004: 20420140 is addi, which traps on overflow - a replaced operand would move the trap; "
         "addiu, slti, sltiu, andi, ori, xori and lui can be changed"},
        {"operand 80010004 24420140 scale hud_x",
         "operand 80010004: 24420140 is not an instruction a `scale` site can change"},
        {"operand 80010004 88420000 load hud_x",
         "operand 80010004: 88420000 is not an instruction a `load` site can change"},
        {"operand 80010004 8C420000 scale 2*hud_x",
         "operand 80010004: a `scale` site's EXPR is one parameter, with a console value above zero"},
        {"operand 80010004 8C420000 scale neg",
         "operand 80010004: a `scale` site's EXPR is one parameter, with a console value above zero"},
        {"operand 80010000 24420140 load hud_x",
         "operand 80010000: 24420140 is not an instruction a `load` site can change"},
        {"operand 0x80010000 24420140 imm hud_x", "operand 0x80010000 named twice"},
    };
    for (const auto& c : cases) {
        if (!*c.reason) {
            read(c.line);
            continue;
        }
        EXPECT_EQ(refusal(c.line), c.reason) << c.line;
    }
    EXPECT_EQ(table.sites.size(), 2u);
}

TEST_F(OperandsTest, PrepareTestsSitesAtConsoleValues)
{
    read("param hud_x 320");
    read("param sign 32768");
    read("param neg -16");
    read("param flags 0 switch");
    read("operand 80010000 24420140 imm hud_x");
    std::string reason;
    EXPECT_TRUE(table.prepare(reason)) << reason;

    const struct {
        std::string line;
        bool ok;
        const char* reason;
    } cases[] = {
        {"operand 80010010 34428000 imm sign", true, ""},
        {"operand 80010014 2442FFF0 imm neg", true, ""},
        {"operand 80010018 2442FFF0 imm sign", false,
         "operand 80010018: sign is 32768 at console values, but the instruction's own operand is -16"},
        {"operand 8001001C 34428000 imm neg", false,
         "operand 8001001C: neg is -16 at console values, but the instruction's own operand is 32768"},
        {"operand 80010020 8C420000 or flags+1", false,
         "operand 80010020: flags+1 is 1 at console values, and an `or` site must be 0 there"},
        {"operand 80010020 8C420000 or flags", true, ""},
    };
    for (const auto& c : cases) {
        ProfileOperands copy = table;
        std::string why;
        const auto w = words(c.line);
        ASSERT_TRUE(copy.readOperand(w, why)) << c.line << ": " << why;
        EXPECT_EQ(copy.prepare(why), c.ok) << c.line;
        if (!c.ok) {
            EXPECT_EQ(why, c.reason);
        }
    }
}

TEST_F(OperandsTest, TheInterpreterSeesTheProfileSites)
{
    read("param hud_x 320 wide");
    read("param scale_y 256 narrow");
    read("operand 80010000 24220140 imm hud_x");
    read("operand 80010004 85030000 scale scale_y");
    std::string reason;
    ASSERT_TRUE(table.prepare(reason)) << reason;

    Bus bus;
    CPU cpu(bus);
    cpu.operandTable = &table.lookup;
    const uint32_t code[] = {addiuWord(2, 1, 320), lhWord(3, 8, 0), 0, 0};
    ASSERT_EQ(code[0], 0x24220140u);
    ASSERT_TRUE(bus.copyIn(0x80010000, code, sizeof code));
    const uint32_t data = 100;
    ASSERT_TRUE(bus.copyIn(0x80001000, &data, 4));
    auto runCode = [&] {
        cpu.reset(0x80010000, 0, 0);
        cpu.regs[1] = 10;
        cpu.regs[8] = 0x80001000;
        for (int i = 0; i < 3; ++i)
            cpu.runInstruction();
    };

    runCode();
    EXPECT_EQ(cpu.regs[2], 330u);
    EXPECT_EQ(cpu.regs[3], 100u);

    table.setFactor(1.5);
    runCode();
    EXPECT_EQ(cpu.regs[2], 490u);
    EXPECT_EQ(cpu.regs[3], 67u); // 100 × 171 / 256, to the nearest
    EXPECT_EQ(table.lookup.sites[0].hits, 2u);
}

} // namespace
} // namespace qv
