#include <string>

#include "bios_fixture.h"
#include "console/disc.h"
#include "disc_maker.h"
#include "temp_folder.h"

namespace {

constexpr uint32_t name = 0x80100000;
constexpr uint32_t buffer = 0x80110000;
constexpr uint32_t failed = 0xFFFFFFFF;

std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 1);
    return bytes;
}

class BiosFilesTest : public BiosFixture {
protected:
    void SetUp() override
    {
        const std::string code(16, '\x11');
        const std::map<std::string, std::string> files = {
            {"DATA.BIN", pattern(1000)},
            {"GAME.EXE", qv::test::psxExe(0x80020000, 0x80030000, 0x80020000, code, 0x801FF000)},
            {"SHORT.EXE", std::string("PS-X EXE") + std::string(1000, '\0')},
            {"CUT.EXE", qv::test::psxExe(0x80020000, 0, 0x80020000, code, 0, 2048)},
            // A text size that wraps "2048 + size" to 16 in 32 bits.
            {"WRAP.EXE", qv::test::psxExe(0x80020000, 0, 0x80020000, code, 0, 0xFFFFF810)},
        };
        std::string reason;
        ASSERT_TRUE(sys.disc.open(qv::test::makeDisc(temp, files) + ".cue", reason)) << reason;
        ASSERT_TRUE(sys.disc.checkIso(reason)) << reason;
    }
    uint32_t open(const std::string& file)
    {
        putString(name, file);
        return result(0xA0, 0x00, {name, 1});
    }

    qv::test::TempFolder temp;
};

TEST_F(BiosFilesTest, DescriptorsRunOutAndAreReused)
{
    for (uint32_t fd = 2; fd < 16; ++fd)
        EXPECT_EQ(open("cdrom:\\DATA.BIN;1"), fd);
    EXPECT_EQ(open("DATA.BIN"), failed);
    EXPECT_EQ(result(0xA0, 0x04, {5}), 5u);
    EXPECT_EQ(result(0xB0, 0x32, {name, 1}), 5u);
    EXPECT_EQ(result(0xA0, 0x04, {0}), failed);
    EXPECT_EQ(result(0xA0, 0x04, {1}), failed);
    EXPECT_TRUE(sys.bios.file(1).open);
    EXPECT_EQ(result(0xA0, 0x04, {16}), failed);
}

TEST_F(BiosFilesTest, SeekAndReadStayInsideTheFile)
{
    EXPECT_EQ(open("NOPE.BIN"), failed);
    const uint32_t fd = open("data.bin");
    ASSERT_EQ(fd, 2u);
    EXPECT_EQ(result(0xA0, 0x01, {fd, 100, 2}), 1100u);
    EXPECT_EQ(result(0xA0, 0x02, {fd, buffer, 10}), 0u);
    EXPECT_EQ(result(0xA0, 0x01, {fd, uint32_t(-5000), 1}), 0u) << "below 0 becomes 0";
    EXPECT_EQ(result(0xA0, 0x01, {fd, 995, 0}), 995u);
    sys.bus.write32(buffer + 4, 0xEEEEEEEE);
    EXPECT_EQ(result(0xA0, 0x02, {fd, buffer, 10}), 5u);
    EXPECT_EQ(sys.bios.file(fd).position, 1000u);
    const std::string data = pattern(1000);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(sys.bus.read8(buffer + i), uint8_t(data[995 + i]));
    EXPECT_EQ(sys.bus.read8(buffer + 5), 0xEEu);

    EXPECT_EQ(result(0xA0, 0x01, {fd, 0, 0}), 0u);
    EXPECT_EQ(result(0xB0, 0x34, {fd, buffer, 1000}), 1000u);
    EXPECT_EQ(sys.bus.read8(buffer + 999), uint8_t(data[999]));
    EXPECT_EQ(result(0xA0, 0x03, {fd, buffer, 4}), failed) << "the disc is read-only";
    EXPECT_EQ(result(0xA0, 0x02, {9, buffer, 4}), failed);
    EXPECT_EQ(result(0xA0, 0x01, {9, 0, 0}), failed);
}

TEST_F(BiosFilesTest, ReadsMarkTheirWordsAsTheCdromsInTheWriterMap)
{
    std::vector<uint32_t> writers(qv::Bus::mapWords, 0);
    sys.bus.writerMap = writers.data();
    const uint32_t fd = open("DATA.BIN");
    EXPECT_EQ(result(0xA0, 0x02, {fd, buffer + 2, 8}), 8u);
    const uint32_t first = (buffer & 0x1FFFFF) >> 2;
    EXPECT_EQ(writers[first - 1], 0u);
    EXPECT_EQ(writers[first], 0xFFFFFFF3u);
    EXPECT_EQ(writers[first + 2], 0xFFFFFFF3u);
    EXPECT_EQ(writers[first + 3], 0u);
    sys.bus.writerMap = nullptr;
}

TEST_F(BiosFilesTest, LoadExecStartsAWholeExecutable)
{
    putString(name, "GAME.EXE");
    ASSERT_TRUE(call(0xA0, 0x51, {name, 0, 0}));
    EXPECT_TRUE(sys.cpu.jumpRequested);
    EXPECT_EQ(sys.cpu.pc, 0x80020000u);
    EXPECT_EQ(sys.cpu.regs[28], 0x80030000u);
    EXPECT_EQ(sys.cpu.regs[29], 0x801FF000u);
    EXPECT_EQ(sys.bus.read32(0x8002000C), 0x11111111u);

    sys.cpu.jumpRequested = false;
    ASSERT_TRUE(call(0xA0, 0x51, {name, 0x801E0000, 0x100}));
    EXPECT_EQ(sys.cpu.regs[29], 0x801E0100u) << "the caller's stack wins";
}

TEST_F(BiosFilesTest, LoadExecRefusesShortAndWrappingFiles)
{
    sys.bus.write32(0x80020000, 0x12345678);
    for (const char* file : {"SHORT.EXE", "CUT.EXE", "WRAP.EXE", "DATA.BIN", "NONE.EXE"}) {
        SCOPED_TRACE(file);
        putString(name, file);
        sys.cpu.jumpRequested = false;
        sys.cpu.pc = 0x80010000;
        EXPECT_EQ(result(0xA0, 0x51, {name, 0, 0}), 0u);
        EXPECT_FALSE(sys.cpu.jumpRequested);
        EXPECT_EQ(sys.cpu.pc, 0x80010000u);
        EXPECT_EQ(sys.bus.read32(0x80020000), 0x12345678u);
    }
}

TEST_F(BiosFilesTest, CardPathsGoToTheCardLayer)
{
    // With no card answering, a card file cannot be opened and leaves its record closed.
    EXPECT_EQ(open("bu00:SAVE"), failed);
    EXPECT_FALSE(sys.bios.file(2).open);
    EXPECT_TRUE(qv::CardService::isCardPath("BU10:X"));
    EXPECT_FALSE(qv::CardService::isCardPath("bu:X"));
    EXPECT_FALSE(qv::CardService::isCardPath("bu0X:"));
    EXPECT_FALSE(qv::CardService::isCardPath("cdrom:X"));
}

} // namespace
