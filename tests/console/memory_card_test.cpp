#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/memory_card.h"
#include "console/system.h"
#include "platform/fake_os.h"
#include "temp_folder.h"

namespace qv {
namespace {

std::vector<uint8_t> frameOf(uint8_t value)
{
    return std::vector<uint8_t>(MemoryCard::frameSize, value);
}

TEST(MemoryCardTest, FreshCardLayoutAndChecksums)
{
    const std::vector<uint8_t> image = formattedCardImage();
    ASSERT_EQ(image.size(), 131072u);
    EXPECT_EQ(image[0], 'M');
    EXPECT_EQ(image[1], 'C');
    EXPECT_EQ(image[127], 0x0E);
    for (uint32_t frame = 1; frame <= 15; ++frame) {
        EXPECT_EQ(image[frame * 128], 0xA0);
        EXPECT_EQ(image[frame * 128 + 8], 0xFF);
        EXPECT_EQ(image[frame * 128 + 127], 0xA0) << frame;
    }
    for (uint32_t frame = 16; frame <= 35; ++frame)
        EXPECT_EQ(image[frame * 128 + 127], 0x00) << frame;
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 128, image.begin() + 63 * 128));
}

TEST(MemoryCardTest, FramesOutOfRangeOrWithoutCardAreRefused)
{
    MemoryCard card;
    uint8_t frame[128] = {};
    EXPECT_FALSE(card.readFrame(0, frame));
    EXPECT_FALSE(card.writeFrame(0, frame));
    card.insertBlank();
    EXPECT_EQ(card.marks, MemoryCard::newCardMark);
    EXPECT_TRUE(card.readFrame(1023, frame));
    EXPECT_FALSE(card.readFrame(1024, frame));
    EXPECT_FALSE(card.writeFrame(1024, frame));
    EXPECT_TRUE(card.writeFrame(64, frame));
    EXPECT_EQ(card.marks, 0);
    card.eject();
    EXPECT_FALSE(card.inserted());
    EXPECT_TRUE(card.image().empty());
}

TEST(MemoryCardTest, MissingFileIsCreatedAndEachFrameReachesItAtOnce)
{
    test::TempFolder folder;
    const std::string path = folder.path("card.bin");
    System system;
    std::string message;
    ASSERT_TRUE(system.setMemoryCard(path, message));
    EXPECT_EQ(message, "memory card: " + path + " (created, formatted) in port 1");
    EXPECT_EQ(folder.read("card.bin").size(), 131072u);

    MemoryCard& card = system.memoryCards[0];
    for (uint32_t frame = 64; frame < 67; ++frame) {
        const std::vector<uint8_t> bytes = frameOf(uint8_t(frame));
        ASSERT_TRUE(card.writeFrame(frame, bytes.data()));
        const std::string onDisk = folder.read("card.bin");
        EXPECT_EQ(onDisk.substr(frame * 128, 128), std::string(128, char(frame)));
        EXPECT_EQ(onDisk.substr((frame + 1) * 128, 128), std::string(128, '\0'));
    }
    EXPECT_EQ(card.writesLost, 0u);

    const std::string before = folder.read("card.bin");
    ASSERT_TRUE(system.setMemoryCard(path, message));
    EXPECT_EQ(message, "memory card: " + path + " in port 1");
    EXPECT_EQ(folder.read("card.bin"), before);
    EXPECT_EQ(std::string(card.image().begin(), card.image().end()), before);
}

TEST(MemoryCardTest, DamagedOrUnreadableFileIsLeftByteForByte)
{
    test::TempFolder folder;
    const std::string shortImage(131071, 'x');
    const std::string path = folder.write("short.bin", shortImage);
    System system;
    std::string message;
    EXPECT_FALSE(system.setMemoryCard(path, message));
    EXPECT_EQ(message, "memory card: " + path +
                           " is 131071 bytes; a raw memory card image is 131072, so it was left alone and no card "
                           "is inserted");
    EXPECT_FALSE(system.memoryCards[0].inserted());
    EXPECT_EQ(folder.read("short.bin"), shortImage);

    // A file of the right size without the card's header is refused too, and said so in
    // the log: formatting it on the title's behalf would lose what it holds.
    const std::string headerless(131072, '\0');
    const std::string blankPath = folder.write("zeros.bin", headerless);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(system.setMemoryCard(blankPath, message));
    const std::string log = testing::internal::GetCapturedStdout();
    const std::string refusal = "memory card: " + blankPath +
                                " does not begin with a memory card's header, so it was left alone and no card is "
                                "inserted";
    EXPECT_EQ(message, refusal);
    EXPECT_EQ(log, "[card] " + refusal + "\n");
    EXPECT_FALSE(system.memoryCards[0].inserted());
    EXPECT_EQ(folder.read("zeros.bin"), headerless);

    // A card file the user cannot read is never replaced by a fresh one.
    const std::string locked = folder.write("locked.bin", std::string(131072, 'y'));
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const bool readable = bool(std::ifstream(locked));
    if (!readable) {
        EXPECT_FALSE(system.setMemoryCard(locked, message));
        EXPECT_NE(message.find("cannot read " + locked), std::string::npos) << message;
        EXPECT_FALSE(system.memoryCards[0].inserted());
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_EQ(folder.read("locked.bin"), std::string(131072, 'y'));

    // A folder in the card's place is refused alike.
    std::filesystem::create_directories(folder.root() / "dir.bin");
    EXPECT_FALSE(system.setMemoryCard(folder.path("dir.bin"), message));
    EXPECT_TRUE(std::filesystem::is_directory(folder.root() / "dir.bin"));
}

// A card kept behind a link on a drive that is not there is no missing card: a fresh one
// made in the link's place would take the saves and destroy the link.
TEST(MemoryCardTest, ALinkToACardThatIsNotThereIsLeftAlone)
{
    test::TempFolder folder;
    const std::string link = folder.path("card.mcd");
    std::filesystem::create_symlink(folder.path("unmounted/card.mcd"), link);
    MemoryCard card;
    std::string error;
    bool created = true;
    EXPECT_FALSE(card.openImage(link, error, created));
    EXPECT_EQ(error, "cannot read " + link + " (a link to " + folder.path("unmounted/card.mcd") +
                         ", which is not there), so it was left alone and no card is inserted");
    EXPECT_FALSE(created);
    EXPECT_FALSE(card.inserted());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_FALSE(std::filesystem::exists(folder.root() / "unmounted"));
}

TEST(MemoryCardTest, OpeningACardRemovesTheTemporariesOfItsCutShortWrites)
{
    test::TempFolder folder;
    const std::vector<uint8_t> fresh = formattedCardImage();
    const std::string path = folder.write("card.mcd", std::string(fresh.begin(), fresh.end()));
    // No process runs with the largest id the kernel could give.
    folder.write("card.mcd.tmp-4194304-0", "half a card");
    folder.write("other.mcd.tmp-4194304-0", "another card's");
    MemoryCard card;
    std::string error;
    bool created = true;
    ASSERT_TRUE(card.openImage(path, error, created)) << error;
    EXPECT_FALSE(std::filesystem::exists(folder.root() / "card.mcd.tmp-4194304-0"));
    EXPECT_TRUE(std::filesystem::exists(folder.root() / "other.mcd.tmp-4194304-0"));
}

// A file the process may only read (the platform refuses every open for writing, as it
// would for a read-only file whatever the test's rights).
TEST(MemoryCardTest, ReadOnlyFileLoadsAndLostWritesAreCountedAndLoggedOnce)
{
    test::TempFolder folder;
    const std::vector<uint8_t> fresh = formattedCardImage();
    const std::string image(fresh.begin(), fresh.end());
    const std::string path = folder.write("ro.bin", image);
    qv::plat::FakeOs fake(folder.root());
    qv::plat::ScopedOs scoped(fake);
    fake.failNext(qv::plat::FakeOs::Step::openForWriting, 1000);
    MemoryCard card;
    std::string error;
    bool created = true;
    ASSERT_TRUE(card.openImage(path, error, created));
    EXPECT_FALSE(created);
    const std::vector<uint8_t> bytes = frameOf(7);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(card.writeFrame(70, bytes.data()));
    EXPECT_TRUE(card.writeFrame(71, bytes.data()));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(card.writesLost, 2u);
    EXPECT_EQ(card.lastWriteFailure, "frame 71 did not reach " + path);
    EXPECT_EQ(log, "[card] frame 70 did not reach " + path +
                       "; the card keeps working in memory and later lost frames are counted\n");
    uint8_t back[128];
    ASSERT_TRUE(card.readFrame(70, back));
    EXPECT_EQ(back[0], 7);
    EXPECT_EQ(folder.read("ro.bin"), image);

    // Another card put in has lost nothing yet.
    ASSERT_TRUE(card.load(fresh));
    EXPECT_EQ(card.lastWriteFailure, "");
}

TEST(MemoryCardTest, SettingsWithoutFile)
{
    struct Case {
        const char* setting;
        const char* message;
        bool inserted;
        bool stubbed;
    };
    const Case cases[] = {
        {"stub", "memory card: none, and no card service - the pre-2026-09-23 stub (bios)", false, true},
        {"none", "memory card: port 1 empty", false, false},
        {"blank", "memory card: a blank card in port 1, in memory only", true, false},
        {"", "memory card: a blank card in port 1, in memory only", true, false},
    };
    System system;
    for (const Case& c : cases) {
        std::string message;
        EXPECT_TRUE(system.setMemoryCard(c.setting, message));
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(system.memoryCards[0].inserted(), c.inserted) << c.setting;
        EXPECT_TRUE(system.memoryCards[0].path().empty());
        EXPECT_EQ(system.bios.stubCard, c.stubbed) << c.setting;
    }
}

} // namespace
} // namespace qv
