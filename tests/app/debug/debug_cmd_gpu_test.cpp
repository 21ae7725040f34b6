#include "app/debug/debug_server.h"

#include <cstdio>
#include <filesystem>

#include "app/debug/debug_fixture.h"
#include "app/debug/debug_machine_fixture.h"
#include "app/disc_fixture.h"
#include "console/system.h"
#include "debug_fixture.h"
#include "debug_machine_fixture.h"
#include "formats/bmp_reader.h"
#include "formats/png_reader.h"
#include "platform/fake_os.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

std::string hex8(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// A pattern over all of video memory that uses every bit of a halfword somewhere.
void paintVram(Vram& vram)
{
    for (uint32_t i = 0; i < Vram::pixelCount; ++i)
        vram[i] = uint16_t(i * 2654435761u >> 7);
}

uint32_t rgbOf(uint16_t v)
{
    return uint32_t(v & 31) << 19 | uint32_t((v >> 5) & 31) << 11 | uint32_t((v >> 10) & 31) << 3;
}

// A picture file read back as 0x00RRGGBB words, whichever its format.
std::vector<uint32_t> readPicture(const std::string& path, uint32_t& width, uint32_t& height)
{
    std::vector<uint32_t> pixels;
    if (path.size() > 4 && (path.substr(path.size() - 4) == ".png" || path.substr(path.size() - 4) == ".PNG")) {
        std::vector<uint8_t> rgba;
        std::string error;
        EXPECT_TRUE(readPngFile(path, rgba, width, height, &error)) << error;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            pixels.push_back(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    } else {
        EXPECT_TRUE(readBmp(path, pixels, width, height)) << path;
        for (uint32_t& p : pixels)
            p &= 0xFFFFFF;
    }
    return pixels;
}

TEST(DebugCmdGpuTest, WithoutAMachineEveryWordOfTheGroupSaysSo)
{
    DebugFixture f;
    const plat::Socket client = f.connect();
    for (const char* line : {"gpu", "list", "screen a.bmp", "vram a.png", "vramraw a", "ramraw a", "spu", "cd",
                             "cd log", "dma", "irq", "timers", "mdec", "io", "card dir", "pad", "pad log 3"})
        EXPECT_EQ(f.ask(client, std::string(line) + "\n"), "err no machine attached\n") << line;
}

TEST(DebugCmdGpuTest, TheGpuReportOfAMachineThatDrewNothingAndThenSomething)
{
    DebugMachineFixture m;
    EXPECT_EQ(m.ask("gpu"), "display 320x240 at 0,0  15-bit (display off)  field 0  status " +
                                hex8(m.machine.gpu.readStatus()) +
                                "\n"
                                "clip 0,0..1023,511  offset 0,0\n"
                                "primitives 0  gp0 words 0  commands 0  vram writes 0 reads 0  unknown 0 (last "
                                "00000000)\n"
                                "prim pixels 0  black 0  mask rejected 0  field-skip prims 0\n"
                                "display list: 0 primitives now, 0 at the last vsync\n"
                                "capture off  blame off  trace off\n"
                                "top GP0 opcodes:\n"
                                "ok\n");

    Gpu& gpu = m.machine.gpu;
    gpu.writeGp1(0x03000000); // display on
    gpu.writeGp1(0x08000034); // 256 wide, 24-bit, interlaced
    gpu.writeGp0(0xE3000000, 0, 0);
    gpu.writeGp0(0xE4000000 | 511 << 10 | 1023, 0, 0);
    for (int i = 0; i < 2; ++i)
        for (uint32_t word : {0x200000FFu, 0x00000000u, 0x0000000Au, 0x000A0000u})
            gpu.writeGp0(word, 0, 0);
    for (uint32_t word : {0x02123456u, 0x00200020u, 0x00080008u})
        gpu.writeGp0(word, 0, 0);
    const std::string report = m.ask("gpu");
    EXPECT_NE(report.find("  24-bit interlaced  field "), std::string::npos) << report;
    EXPECT_NE(report.find("\nprimitives 3  gp0 words 13  commands 5  "), std::string::npos) << report;
    EXPECT_NE(report.find("\ndisplay list: 3 primitives now, 0 at the last vsync\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\ntop GP0 opcodes: 20:2 02:1 E3:1 E4:1\nok\n"), std::string::npos) << report;
}

TEST(DebugCmdGpuTest, ListShowsTheCommandsWithTheStoreThatWroteThoseTakenFromRam)
{
    DebugMachineFixture m;
    std::vector<uint32_t> writers(Bus::mapWords);
    m.machine.bus.writerMap = writers.data();
    writers[0x1F2A40 / 4] = 0x80012345;
    Gpu& gpu = m.machine.gpu;
    for (uint32_t i = 0; i < 3; ++i) {
        DrawCmd cmd;
        cmd.kind = DrawCmd::fill;
        cmd.sequence = i;
        cmd.width = cmd.height = 8;
        cmd.sourceAddress = i == 1 ? 0x801F2A40 : 0;
        gpu.publishedDraws.push_back(cmd);
    }
    gpu.frameDraws = gpu.publishedDraws;
    const std::string fill0 = "     0 fill     0,0      8x8    rgb 000000  mask -  clip 0,0..0,0\n";
    const std::string fill1 = "     1 fill     0,0      8x8    rgb 000000  mask -  clip 0,0..0,0  src 801F2A40";
    const std::string fill2 = "     2 fill     0,0      8x8    rgb 000000  mask -  clip 0,0..0,0\n";
    const struct {
        const char* line;
        std::string reply;
    } cases[] = {
        {"list", "3 primitives (at the last vsync)\n" + fill0 + fill1 + "  by 80012345\n" + fill2 + "ok\n"},
        {"list cur", "3 primitives (now)\n" + fill0 + fill1 + "\n" + fill2 + "ok\n"},
        {"list 1 1", "3 primitives (at the last vsync)\n" + fill1 + "  by 80012345\nok\n"},
        {"list cur 2", "3 primitives (now)\n" + fill2 + "ok\n"},
        {"list 3", "3 primitives (at the last vsync)\nok\n"},
        {"list 0 0", "3 primitives (at the last vsync)\nok\n"},
        {"list cur 5 x", "err list [cur] [FROM N]\n"},
        {"list x", "err list [cur] [FROM N]\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.ask(c.line), c.reply) << c.line;
    gpu.publishedDraws.clear();
    EXPECT_EQ(m.ask("list"), "0 primitives (at the last vsync)\nok\n");
    m.machine.bus.writerMap = nullptr;
}

TEST(DebugCmdGpuTest, VideoMemoryAndTheScreenAsBmpAndPngReadBackEqualToVideoMemory)
{
    TempFolder folder;
    InFolder here(folder.root());
    DebugMachineFixture m;
    Gpu& gpu = m.machine.gpu;
    paintVram(gpu.vram);
    for (const char* name : {"all.bmp", "all.png", "ALL.PNG"}) {
        ASSERT_EQ(m.ask(std::string("vram ") + name), std::string("wrote ") + name + " (1024x512)\nok\n");
        uint32_t width = 0, height = 0;
        const std::vector<uint32_t> pixels = readPicture(name, width, height);
        ASSERT_EQ(width, 1024u) << name;
        ASSERT_EQ(height, 512u) << name;
        ASSERT_EQ(pixels.size(), Vram::pixelCount) << name;
        for (uint32_t i = 0; i < Vram::pixelCount; ++i)
            ASSERT_EQ(pixels[i], rgbOf(gpu.vram[i])) << name << " pixel " << i;
    }
    EXPECT_EQ(folder.read("ALL.PNG").substr(1, 3), "PNG");

    // The display area, wrapping at the right and bottom edges of video memory.
    gpu.display.startX = 1000;
    gpu.display.startY = 500;
    gpu.display.width = 256;
    gpu.display.height = 240;
    for (const char* name : {"screen.bmp", "screen.png"}) {
        ASSERT_EQ(m.ask(std::string("screen ") + name), std::string("wrote ") + name + " (256x240)\nok\n");
        uint32_t width = 0, height = 0;
        const std::vector<uint32_t> pixels = readPicture(name, width, height);
        ASSERT_EQ(pixels.size(), 256u * 240u) << name;
        for (uint32_t row = 0; row < 240; ++row)
            for (uint32_t column = 0; column < 256; ++column)
                ASSERT_EQ(pixels[row * 256 + column], rgbOf(gpu.vram.at(1000 + column, 500 + row)))
                    << name << " " << column << "," << row;
    }

    // 24-bit: three bytes a pixel, red first, read across the halfwords of a row.
    gpu.display.colour24 = true;
    gpu.display.startX = 8;
    gpu.display.startY = 0;
    ASSERT_EQ(m.ask("screen deep.png"), "wrote deep.png (256x240)\nok\n");
    uint32_t width = 0, height = 0;
    const std::vector<uint32_t> deep = readPicture("deep.png", width, height);
    const auto byteAt = [&gpu](uint32_t row, uint32_t b) {
        const uint16_t half = gpu.vram.at(8 + b / 2, row);
        return uint32_t(b & 1 ? half >> 8 : half & 0xFF);
    };
    for (uint32_t row = 0; row < 240; row += 17)
        for (uint32_t column = 0; column < 256; ++column)
            ASSERT_EQ(deep[row * 256 + column],
                      byteAt(row, 3 * column) << 16 | byteAt(row, 3 * column + 1) << 8 | byteAt(row, 3 * column + 2))
                << column << "," << row;

    gpu.display.width = 0;
    EXPECT_EQ(m.ask("screen blank size.bmp"), "wrote blank size.bmp (320x240)\nok\n");
    EXPECT_EQ(folder.read("blank size.bmp").size(), 54u + 320u * 3 * 240);
}

TEST(DebugCmdGpuTest, RawDumpsHoldVideoMemoryAndRamThenTheScratchpadInOrder)
{
    TempFolder folder;
    InFolder here(folder.root());
    DebugMachineFixture m;
    m.machine.gpu.vram.at(0, 0) = 0x1234;
    m.machine.gpu.vram.at(1023, 511) = 0xBEEF;
    m.machine.bus.write32(0x80000000, 0x11223344);
    m.machine.bus.write32(0x801FFFFC, 0x55667788);
    m.machine.bus.write32(0x1F800000, 0x99AABBCC);
    m.machine.bus.write32(0x1F8003FC, 0xDDEEFF00);

    EXPECT_EQ(m.ask("vramraw video.raw"), "wrote video.raw (1024x512 x 16-bit)\nok\n");
    const std::string video = folder.read("video.raw");
    ASSERT_EQ(video.size(), 1048576u);
    EXPECT_EQ(video.substr(0, 2), "\x34\x12");
    EXPECT_EQ(video.substr(1048574), "\xEF\xBE");

    EXPECT_EQ(m.ask("ramraw dumps/ram.bin"),
              "err the file \"dumps/ram.bin\" could not be made (No such file or directory)\n");
    std::filesystem::create_directory("dumps");
    EXPECT_EQ(m.ask("ramraw dumps/ram.bin"), "wrote dumps/ram.bin (2097152 bytes of RAM from 80000000, then 1024 of "
                                             "scratchpad from 1F800000)\nok\n");
    const std::string ram = folder.read("dumps/ram.bin");
    ASSERT_EQ(ram.size(), 2098176u);
    EXPECT_EQ(ram.substr(0, 4), "\x44\x33\x22\x11");
    EXPECT_EQ(ram.substr(2097148, 4), "\x88\x77\x66\x55");
    EXPECT_EQ(ram.substr(2097152, 4), "\xCC\xBB\xAA\x99");
    EXPECT_EQ(ram.substr(2098172, 4), std::string("\x00\xFF\xEE\xDD", 4));
}

TEST(DebugCmdGpuTest, FilesAClientNamesKeepToTheProgramsFolderAndToFilesThisRunMade)
{
    TempFolder folder;
    InFolder here(folder.root());
    folder.write("mine.bmp", "a picture of the user's");
    DebugMachineFixture m;
    const std::string refusedParent = "refused to write '../x.bmp': a client of the debug port names a file by a "
                                      "plain name or a relative path inside the program's folder, with no '..'";
    const struct {
        const char* line;
        std::string reply;
    } cases[] = {
        {"vram", "err vram PATH\n"},
        {"screen", "err screen PATH\n"},
        {"vramraw", "err vramraw PATH\n"},
        {"ramraw", "err ramraw PATH\n"},
        {"vram ../x.bmp", "err " + refusedParent + "\n"},
        {"ramraw /tmp/ram.bin", "err refused to write '/tmp/ram.bin': a client of the debug port names a file by a "
                                "plain name or a relative path inside the program's folder, with no '..'\n"},
        {"vram no/folder/x.bmp", "err the file \"no/folder/x.bmp\" could not be made (No such file or directory)\n"},
        {"screen no/folder/x.png", "err the file \"no/folder/x.png\" could not be made (No such file or directory)\n"},
        {"vramraw no/folder/x", "err the file \"no/folder/x\" could not be made (No such file or directory)\n"},
        {"vram mine.bmp", "err mine.bmp is there already and this run did not make it; it is left as it is\n"},
        {"vram made.bmp", "wrote made.bmp (1024x512)\nok\n"},
        {"vram made.bmp", "wrote made.bmp (1024x512)\nok\n"},
        {"vramraw made.bmp", "wrote made.bmp (1024x512 x 16-bit)\nok\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.ask(c.line), c.reply) << c.line;
    EXPECT_EQ(folder.read("mine.bmp"), "a picture of the user's");
    EXPECT_FALSE(folder.exists("no"));
    EXPECT_EQ(folder.read("made.bmp").size(), 1048576u);
}

// On a full disk each writing command answers with the failure and leaves no file.
TEST(DebugCmdGpuTest, WritesToAFullDiskFailAndLeaveNothing)
{
    TempFolder folder;
    InFolder here(folder.root());
    DebugMachineFixture m;
    plat::FakeOs fake(folder.root());
    plat::ScopedOs installed(fake);
    for (const char* line : {"screen full.bmp", "vram full.png", "vramraw full.raw", "ramraw full.bin"}) {
        fake.failNext(plat::FakeOs::Step::fullDevice);
        const std::string name = std::string(line).substr(std::string(line).find(' ') + 1);
        EXPECT_EQ(m.ask(line), "err the file \"" + name + "\" could not be written (No space left on device)\n");
        EXPECT_TRUE(std::filesystem::is_empty(folder.root())) << line;
    }
}

} // namespace
} // namespace qv::test
