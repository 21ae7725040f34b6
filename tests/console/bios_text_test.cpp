#include "bios_fixture.h"

namespace {

using BiosTextTest = BiosFixture;

constexpr uint32_t format = 0x80100000;
constexpr uint32_t text = 0x80100800;

TEST_F(BiosTextTest, PrintfFormatsFromRegistersThenTheStack)
{
    putString(format, "[%5d|%-3x|%s|%c]");
    sys.bus.write32(sys.cpu.regs[29] + 16, 65);
    EXPECT_EQ(result(0xA0, 0x3F, {format, 42, 255, 0}), 20u);
    EXPECT_EQ(sys.bios.ttyCapture, "[   42|ff |(null)|A]");
}

TEST_F(BiosTextTest, PrintfConversions)
{
    const struct {
        const char* format;
        uint32_t a1, a2, a3;
        const char* out;
    } cases[] = {
        {"%f %d", 1, 2, 3, "<float> 2"},
        {"%q%d", 7, 0, 0, "%q7"},
        {"100%%", 0, 0, 0, "100%"},
        {"%ld %hu %zx", 0xFFFFFFFF, 0x10000, 0xAB, "-1 65536 ab"},
        {"%08X %o", 0xBEEF, 8, 0, "0000BEEF 10"},
        {"%p", 0x1F801070, 0, 0, "1F801070"},
        {"%i", 0x80000000, 0, 0, "-2147483648"},
        {"[%-4u]", 7, 0, 0, "[7   ]"},
        {"%s!", text, 0, 0, "guest!"},
        {"ends %5", 1, 0, 0, "ends "},
        // A "*" takes its width or precision from the next argument.
        {"[%*d]", 4, 9, 0, "[   9]"},
        {"[%.*d]", 3, 5, 0, "[005]"},
        {"[%*d]", 0xFFFFFFFD, 1, 0, "[1  ]"},
        // Widths and precisions are held to one conversion's 511 characters.
        {"%999999999d", 1, 0, 0, nullptr},
        {"%*d", 0x7FFFFFFF, 1, 0, nullptr},
    };
    putString(text, "guest");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        putString(format, c.format);
        sys.cpu.regs[5] = c.a1;
        sys.cpu.regs[6] = c.a2;
        sys.cpu.regs[7] = c.a3;
        const std::string out = sys.bios.printf(sys.cpu, format);
        if (c.out)
            EXPECT_EQ(out, c.out);
        else
            EXPECT_EQ(out, std::string(510, ' ') + "1");
    }
}

TEST_F(BiosTextTest, PutcharPutsAndTheConsoleDescriptors)
{
    EXPECT_EQ(result(0xA0, 0x3C, {0x141}), 0x141u);
    EXPECT_EQ(result(0xA0, 0x3D, {'b'}), uint32_t('b'));
    EXPECT_FALSE(call(0xB0, 0x3D, {'c'}));
    putString(text, "line");
    EXPECT_EQ(result(0xA0, 0x3E, {text}), 0u);
    EXPECT_EQ(result(0xB0, 0x3F, {text}), 0u);
    EXPECT_EQ(result(0xA0, 0x03, {1, text, 3}), 3u);
    EXPECT_EQ(result(0xB0, 0x35, {0, text, 2}), 2u);
    EXPECT_EQ(sys.bios.ttyCapture, "Abline\nline\nlinli");
    EXPECT_EQ(result(0xA0, 0x03, {1, text, 10000}), 10000u);
    EXPECT_EQ(sys.bios.ttyCapture.size(), 17u + 4096u);
}

} // namespace
