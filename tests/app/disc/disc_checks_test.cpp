#include "app/disc/disc_checks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/disc_fixture.h"
#include "console/disc.h"

namespace {

using namespace qv::test;

qv::DiscProbe probe(const std::string& path, bool namedByCue)
{
    qv::Disc disc;
    qv::DiscProbe result;
    qv::probeDiscImage(result, disc, path, namedByCue);
    return result;
}

std::string rawHead(uint8_t mode)
{
    std::string head(16, '\xFF');
    head[0] = head[11] = '\0';
    head[15] = char(mode);
    return head;
}

TEST(DiscChecksTest, FilesThatAreNotCompleteRawDiscsAreSortedByTheirFirstBytesAndSize)
{
    TempFolder temp;
    std::string cooked(34816, '\0');
    cooked.replace(32769, 5, "CD001");
    const struct {
        std::string name;
        std::string bytes;
        bool namedByCue;
        int32_t status;
        int32_t kind;
        const char* message;
    } cases[] = {
        {"tiny.iso", "0123456789", false, 2, 5, ".iso is not supported. Use .cue and .bin format"},
        {"tiny.bin", "0123456789", false, 1, 0, ""},
        {"tiny2.bin", "0123456789", true, 2, 4, "The start of the disc is not recognized"},
        {"cooked.img", cooked, false, 2, 5, ".iso is not supported. Use .cue and .bin format"},
        {"small.img", cooked.substr(0, 34816 - 2048), false, 1, 0, ""},
        {"mode1.bin", rawHead(1) + "x", false, 2, 9, "The start of the disc is not recognized"},
        {"mode2.bin", rawHead(2) + std::string(2351 - 16, '\0'), false, 2, 4, "The disc image is not complete"},
        {"mode2whole.bin", rawHead(2) + std::string(2352 * 20 - 16, '\0'), false, 2, 4,
         "The start of the disc is not recognized"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qv::DiscProbe result = probe(temp.write(c.name, c.bytes), c.namedByCue);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_EQ(result.message, c.message);
    }
}

// Said instead of the open-elsewhere sentence, which would send the user looking for a
// program that holds the file; and a pipe is never opened, so the probe can't block.
TEST(DiscChecksTest, PathsThatAreNoFileSayWhatTheyAre)
{
    TempFolder temp;
    std::filesystem::create_directories(temp.root() / "folder.cue");
    ASSERT_EQ(::mkfifo(temp.path("pipe.bin").c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {temp.path("none.cue"), "The disc image can't be found"},
        {temp.path("gone.bin"), "The disc image can't be found"},
        {temp.path("folder.cue"), "The disc image is a folder, not a file"},
        {temp.path("pipe.bin"), "The disc image is not a regular file"},
    };
    for (const auto& [path, message] : cases) {
        const qv::DiscProbe result = probe(path, true);
        EXPECT_EQ(result.status, qv::DiscProbe::refused) << path;
        EXPECT_EQ(result.kind, 6) << path;
        EXPECT_EQ(result.message, message);
    }
}

TEST(DiscChecksTest, ABootableDiscGivesItsBootFileAndStaysOpen)
{
    TempFolder temp;
    const std::string base = makeTestDisc(temp, "disc", titleDisc("TEST_000.01", goodExe()));
    qv::Disc disc;
    qv::DiscProbe result;
    qv::probeDiscImage(result, disc, base + ".bin", false);
    EXPECT_EQ(result.status, qv::DiscProbe::bootable);
    EXPECT_EQ(result.bootFile, "TEST_000.01");
    std::vector<uint8_t> exe;
    EXPECT_TRUE(disc.readFile("TEST_000.01", exe));

    const std::string noValue = makeTestDisc(temp, "novalue", {{"SYSTEM.CNF", "BOOT = nothing\r\n"}});
    EXPECT_EQ(probe(noValue + ".bin", false).kind, 9);
}

TEST(DiscChecksTest, SerialsComeFromTheBootFileName)
{
    const struct {
        const char* from;
        const char* serial;
    } cases[] = {
        {"KVQD_582.13;1", "KVQD-58213"},
        {"KVQD_582.13", "KVQD-58213"},
        {"game/Slus_001.02;1", "game/Slus-00102"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::discSerial(c.from), c.serial) << c.from;
    EXPECT_EQ(qv::ps2DiscSerial("BOOT2 = cdrom0:\\ABCD_123.45;1\r\n"), "ABCD-12345");
    EXPECT_EQ(qv::ps2DiscSerial("BOOT2 = cdrom0://X_1.2\n"), "X-12");
    EXPECT_EQ(qv::ps2DiscSerial("BOOT2 = cdrom0:\\;1"), "");
    EXPECT_EQ(qv::ps2DiscSerial("BOOT2 = cdrom:\\A_1.2;1"), "");
}

TEST(DiscChecksTest, TheSentencesNameTheDiscOrTheVersionAndTheReleaseWanted)
{
    EXPECT_EQ(qv::unsupportedDiscText("Test Rally (TEST-00002)"),
              "The disc is Test Rally (TEST-00002). This is not supported");
    EXPECT_EQ(qv::unsupportedVersionText("Test Rally", ""), "This version of Test Rally is not supported");
    EXPECT_EQ(qv::unsupportedVersionText("Test Rally", "European"),
              "This version of Test Rally is not supported. Please provide the European version of the game");
}

TEST(DiscChecksTest, TheLiftCoversOnlyTheCodeItWasMadeFrom)
{
    qv::rec::Runtime runtime;
    qv::TitleModules titles;
    registerTestTitle(runtime, titles);
    const auto reader = [](const std::string& exe) {
        return [exe](const std::string& path, std::vector<uint8_t>& bytes) {
            if (path != "TEST_000.01")
                return false;
            bytes.assign(exe.begin(), exe.end());
            return true;
        };
    };
    std::string reason = "untouched", release = "untouched";
    EXPECT_FALSE(qv::liftCoversDisc(runtime, "NONE_000.01", reader(goodExe()), &reason, &release));
    EXPECT_EQ(reason, "untouched");
    EXPECT_TRUE(qv::liftCoversDisc(runtime, "TEST_000.01", reader(goodExe()), &reason, &release));
    EXPECT_EQ(reason, "");
    EXPECT_EQ(release, "");
    EXPECT_FALSE(qv::liftCoversDisc(runtime, "TEST_000.01", reader("PS-X EXE changed"), &reason, nullptr));
    EXPECT_EQ(reason.rfind("TEST_000.01: 16 bytes, FNV-1a ", 0), 0u) << reason;
    EXPECT_FALSE(qv::liftCoversDisc(qv::rec::Runtime(), "TEST_000.01", reader(goodExe()), &reason, nullptr))
        << "a runtime without the lift covers nothing";
    EXPECT_TRUE(qv::liftAcceptance(runtime)("TEST_000.01", reader(goodExe()), &reason, &release));
}

} // namespace
