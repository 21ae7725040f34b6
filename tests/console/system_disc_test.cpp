#include "test_paths.h"
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "console/disc_maker.h"
#include "console/system.h"
#include "console/system_cnf.h"

namespace {

using qv::System;
using qv::test::psxExe;
using qv::test::TempFolder;

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

class SystemDiscTest : public ::testing::Test {
protected:
    std::unique_ptr<System> machine = std::make_unique<System>();
    System& sys = *machine;
    TempFolder temp;
    std::string reason;
};

TEST_F(SystemDiscTest, BootsTheFileSystemCnfNamesFromADiscWithAudioTracks)
{
    const std::string text = "\x01\x02\x03\x04 the program's text";
    const std::string base = qv::test::makeDisc(temp,
                                                {{"SYSTEM.CNF", "BOOT = cdrom:\\KVQD_582.13;1\r\nTCB = 4\r\n"},
                                                 {"KVQD_582.13", psxExe(0x80010080, 0x8002A000, 0x80010000, text, 0)},
                                                 {"PSX.EXE", "not the boot file"}},
                                                "--region america --audio 40:index0 --audio 30:pregap");
    ASSERT_TRUE(sys.loadDisc(base + ".cue", reason)) << reason;
    EXPECT_EQ(sys.discImagePath, base + ".cue");
    ASSERT_EQ(sys.disc.tracks().size(), 3u);
    EXPECT_EQ(sys.disc.tracks()[1].index1Sector - sys.disc.tracks()[1].firstSector, 150u);
    EXPECT_EQ(sys.disc.tracks()[2].index1Sector - sys.disc.tracks()[2].firstSector, 150u);
    EXPECT_EQ(sys.disc.tracks()[2].endSector, sys.disc.sectorCount());

    ASSERT_TRUE(sys.bootDisc(reason)) << reason;
    EXPECT_EQ(sys.bootPath, "KVQD_582.13");
    EXPECT_EQ(sys.exe.entry, 0x80010080u);
    EXPECT_EQ(sys.exe.textSize, text.size());
    EXPECT_EQ(sys.cpu.pc, 0x80010080u);
    EXPECT_EQ(sys.cpu.regs[29], 0x801FFF00u); // sp
    EXPECT_EQ(sys.cpu.regs[30], 0x801FFF00u); // fp
    EXPECT_EQ(sys.cpu.regs[28], 0x8002A000u); // gp
    EXPECT_EQ(std::string(sys.bus.ram.begin() + 0x10000, sys.bus.ram.begin() + 0x10000 + text.size()), text);
}

TEST_F(SystemDiscTest, BootsPsxExeWhenSystemCnfNamesNone)
{
    std::ifstream in(std::string(QV_GUEST_DIR) + "/store_loop.exe", std::ios::binary);
    const std::string exe{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(exe.size(), 2048u);
    const std::string base = qv::test::makeDisc(temp, {{"PSX.EXE", exe}, {"SYSTEM.CNF", "BOOT = nothing\n"}});
    ASSERT_TRUE(sys.loadDisc(base + ".bin", reason)) << reason;
    ASSERT_TRUE(sys.bootDisc(reason)) << reason;
    EXPECT_EQ(sys.bootPath, "PSX.EXE");
    EXPECT_EQ(sys.cpu.pc, 0x80010000u);
    EXPECT_EQ(sys.cpu.regs[29], 0x801FFFF0u);
    EXPECT_EQ(sys.cpu.regs[28], 0u);
}

TEST_F(SystemDiscTest, BootFailuresSayWhatWasWrong)
{
    const std::string base = qv::test::makeDisc(temp, {{"OTHER.TXT", "x"}, {"NOTEXE.EXE", std::string(4096, 'x')}});
    ASSERT_TRUE(sys.loadDisc(base + ".bin", reason)) << reason;
    EXPECT_FALSE(sys.bootDisc(reason));
    EXPECT_EQ(reason, "cannot read PSX.EXE: there is no PSX.EXE on the disc");

    sys.bootPath = "NOTEXE.EXE";
    EXPECT_FALSE(sys.loadExe(bytesOf(std::string(4096, 'x')), reason));
    EXPECT_EQ(reason, "NOTEXE.EXE is not a PS-X EXE");
    EXPECT_FALSE(sys.loadExe(bytesOf("PS-X EXE"), reason));
    EXPECT_EQ(reason, "NOTEXE.EXE is not a PS-X EXE");
}

// The directory's sizes come from the disc: a boot file is read only when the console
// could hold it, so a crafted size can't make the host allocate gigabytes.
TEST_F(SystemDiscTest, BootFilesLargerThanTheConsoleCanUseAreRefused)
{
    std::string base = qv::test::makeDisc(
        temp, {{"SYSTEM.CNF", "BOOT = cdrom:\\MAIN.EXE;1\n" + std::string(70000, ' ')}}, "", "cnf");
    ASSERT_TRUE(sys.loadDisc(base + ".bin", reason)) << reason;
    EXPECT_FALSE(sys.bootDisc(reason));
    EXPECT_EQ(reason, "SYSTEM.CNF;1 is 70025 bytes, more than the 65536 it may have");

    base = qv::test::makeDisc(temp,
                              {{"SYSTEM.CNF", "BOOT = cdrom:\\MAIN.EXE;1\n"},
                               {"MAIN.EXE", psxExe(0x80010000, 0, 0x80010000, std::string(0x200001, 'z'), 0)}},
                              "", "exe");
    ASSERT_TRUE(sys.loadDisc(base + ".bin", reason)) << reason;
    EXPECT_FALSE(sys.bootDisc(reason));
    EXPECT_EQ(reason, "cannot read MAIN.EXE: MAIN.EXE;1 is 2099201 bytes, more than the 2099200 it may have");
}

TEST_F(SystemDiscTest, LoadingAnImageThatIsNoDiscKeepsItsPath)
{
    const std::string image = temp.write("bad.bin", std::string(2352 * 20, '\0'));
    EXPECT_FALSE(sys.loadDisc(image, reason));
    EXPECT_EQ(reason, "no CD001 signature at LBA 16");
    EXPECT_EQ(sys.discImagePath, image);
}

TEST_F(SystemDiscTest, ExecutablesWhoseTextDoesNotFitAreRefused)
{
    sys.bootPath = "MAIN.EXE";
    // Declared larger than the file: the header's state stays.
    EXPECT_FALSE(sys.loadExe(bytesOf(psxExe(0x80010000, 0, 0x80010000, "abcd", 0, 8)), reason));
    EXPECT_EQ(reason, "truncated text segment");
    EXPECT_EQ(sys.exe.textSize, 8u);
    // A size whose sum with the header would wrap in 32 bits.
    EXPECT_FALSE(sys.loadExe(bytesOf(psxExe(0x80010000, 0, 0x80010000, "abcd", 0, 0xFFFFFFFF - 2047)), reason));
    EXPECT_EQ(reason, "truncated text segment");
    // Text that would run past the end of RAM.
    const uint32_t pcBefore = sys.cpu.pc;
    EXPECT_FALSE(sys.loadExe(bytesOf(psxExe(0x801FFFF0, 0, 0x801FFFF0, std::string(32, 'z'), 0)), reason));
    EXPECT_EQ(reason, "the text of MAIN.EXE (32 bytes at 0x801FFFF0) does not fit in RAM");
    EXPECT_EQ(sys.cpu.pc, pcBefore);
    EXPECT_TRUE(sys.loadExe(bytesOf(psxExe(0x801FFFF0, 0, 0x801FFFF0, std::string(16, 'z'), 0x801FF000)), reason));
    EXPECT_EQ(sys.cpu.regs[29], 0x801FF000u);
}

TEST_F(SystemDiscTest, ChangingTheDiscNeedsTheLidOpen)
{
    const std::string first = qv::test::makeDisc(temp, {{"ONE.TXT", "1"}}, "", "one");
    ASSERT_TRUE(sys.loadDisc(first + ".cue", reason)) << reason;
    const uint32_t sectors = sys.disc.sectorCount();
    const std::string second = qv::test::rawTrackFile(temp, "blank.bin", 20, 0);
    EXPECT_FALSE(sys.changeDisc(second, reason));
    EXPECT_EQ(reason, "the drive's lid is closed: open it first");
    EXPECT_EQ(sys.discImagePath, first + ".cue");
    EXPECT_EQ(sys.disc.sectorCount(), sectors);
    EXPECT_NE(sys.disc.findFile("ONE.TXT"), nullptr);

    sys.cdrom.openLid();
    EXPECT_FALSE(sys.changeDisc(second, reason));
    EXPECT_EQ(reason, "no CD001 signature at LBA 16");
    EXPECT_EQ(sys.discImagePath, second);
}

TEST(SystemCnfTest, BootPathIsTheTextAfterCdrom)
{
    struct Case {
        std::string cnf;
        std::string path;
    };
    const Case cases[] = {
        {"BOOT = cdrom:\\KVQD_582.13;1\r\nTCB = 4\r\n", "KVQD_582.13"},
        {"cdrom:KVQD_582.13", "KVQD_582.13"},
        {"BOOT=cdrom:\\\\/MAIN.EXE\nx", "MAIN.EXE"},
        {"BOOT = CDROM:\\MAIN.EXE;1\n", ""},
        {"BOOT = PSX.EXE\n", ""},
        {"cdrom", ""},
        {"xcdrom:\r", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::bootPathFromSystemCnf(bytesOf(c.cnf)), c.path) << c.cnf;
}

} // namespace
