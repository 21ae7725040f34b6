#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "console/disc.h"
#include "console/disc_maker.h"
#include "platform/fake_os.h"
#include "platform/os_backend.h"

namespace {

using qv::Disc;
using qv::test::rawTrackFile;
using qv::test::TempFolder;

TEST(DiscTest, RawImageOfWholeSectorsOpensAsOneDataTrack)
{
    TempFolder temp;
    const std::string image = rawTrackFile(temp, "game.img", 1000, 3);
    Disc disc;
    std::string reason;
    ASSERT_TRUE(disc.open(image, reason)) << reason;
    EXPECT_TRUE(disc.present());
    EXPECT_EQ(disc.sectorCount(), 1000u);
    ASSERT_EQ(disc.tracks().size(), 1u);
    EXPECT_EQ(disc.tracks()[0].number, 1);
    EXPECT_EQ(disc.tracks()[0].audio, 0);
    EXPECT_EQ(disc.tracks()[0].endSector, 1000u);
    EXPECT_EQ(disc.region(), Disc::regionNone);
    std::vector<uint8_t> raw(2352);
    ASSERT_TRUE(disc.readSector(999, raw.data()));
    EXPECT_EQ(raw[1], uint8_t(3 + 999 + 1));
    EXPECT_FALSE(disc.readSector(1000, raw.data()));

    disc.close();
    EXPECT_FALSE(disc.present());
    EXPECT_EQ(disc.sectorCount(), 0u);
    EXPECT_TRUE(disc.tracks().empty());
}

TEST(DiscTest, ImagesThatAreNotWholeRawSectorsAreRefused)
{
    TempFolder temp;
    // One byte too many, and an ISO 9660 image of 2048-byte sectors.
    std::string bytes(2352 * 1000 + 1, '\0');
    temp.write("long.bin", bytes);
    const std::string base = qv::test::makeDisc(temp, {{"A.TXT", "a"}}, "--iso");
    for (const std::string& path : {temp.path("long.bin"), base + ".iso"}) {
        Disc disc;
        std::string reason;
        EXPECT_FALSE(disc.open(path, reason)) << path;
        EXPECT_EQ(reason, "image size is not a multiple of 2352 (not a raw MODE2 dump)");
        EXPECT_FALSE(disc.present());
    }
    Disc disc;
    std::string reason;
    EXPECT_FALSE(disc.open(temp.path("missing.bin"), reason));
    EXPECT_EQ(reason, "cannot open " + temp.path("missing.bin"));
}

TEST(DiscTest, ImageIsOpenedThroughTheSheetBesideItThatNamesIt)
{
    TempFolder temp;
    rawTrackFile(temp, "Game.bin", 20, 0);
    rawTrackFile(temp, "game2.bin", 30, 0);
    temp.write("other.cue", "FILE \"sub/Game.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
    temp.write("game.cue", "FILE \"Game.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
                           "FILE \"game2.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
    Disc disc;
    std::string reason;
    ASSERT_TRUE(disc.open(temp.path("Game.bin"), reason)) << reason;
    EXPECT_EQ(disc.tracks().size(), 2u);
    EXPECT_EQ(disc.sectorCount(), 50u);

    // A sheet that names the image only in another folder leaves it a raw image.
    std::filesystem::remove(temp.root() / "game.cue");
    ASSERT_TRUE(disc.open(temp.path("Game.bin"), reason)) << reason;
    EXPECT_EQ(disc.tracks().size(), 1u);
    EXPECT_EQ(disc.sectorCount(), 20u);
}

// A folder that can't be listed offers no sheets: the image beside them opens raw.
TEST(DiscTest, AnImageInAFolderThatCannotBeListedOpensRaw)
{
    TempFolder temp;
    const std::string image = rawTrackFile(temp, "game.bin", 20, 0);
    rawTrackFile(temp, "game2.bin", 30, 0);
    temp.write("game.cue", "FILE \"game.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
                           "FILE \"game2.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n");
    qv::plat::FakeOs fake(temp.root());
    qv::plat::ScopedOs scoped(fake);
    fake.failNext(qv::plat::FakeOs::Step::list);
    Disc disc;
    std::string reason;
    ASSERT_TRUE(disc.open(image, reason)) << reason;
    EXPECT_TRUE(disc.present());
    EXPECT_EQ(disc.tracks().size(), 1u);
    EXPECT_EQ(disc.sectorCount(), 20u);
}

// A pipe would block the open or the reads until a writer came: every way a disc is
// opened refuses one, and folders, by saying what they are.
TEST(DiscTest, PipesAndFoldersAreRefusedWithoutBlocking)
{
    TempFolder temp;
    const std::string pipe = temp.path("pipe.bin");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A pipe as a cue sheet beside the image is passed over when the folder's sheets are read.
    ASSERT_EQ(::mkfifo(temp.path("pipe.cue").c_str(), 0600), 0);
    std::filesystem::create_directories(temp.root() / "folder.cue");
    const std::string sheet = temp.write("s.cue", "FILE \"pipe.bin\" BINARY\n  TRACK 01 MODE2/2352\n"
                                                  "    INDEX 01 00:00:00\n");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {pipe, pipe + " is not a regular file"},
        {temp.path("pipe.cue"), temp.path("pipe.cue") + " is not a regular file"},
        {temp.path("folder.cue"), temp.path("folder.cue") + " is a folder, not a file"},
        {sheet, sheet + ": " + pipe + " is not a regular file"},
    };
    for (const Case& c : cases) {
        Disc disc;
        std::string reason;
        EXPECT_FALSE(disc.open(c.path, reason)) << c.path;
        EXPECT_EQ(reason, c.reason);
        EXPECT_FALSE(disc.present());
    }
    EXPECT_TRUE(qv::cueFileNames(temp.path("pipe.cue")).empty());
}

// A raw Mode 2 image of 20 sectors whose sector 4 holds the text in its user data.
std::string licensedImage(const TempFolder& temp, const std::string& text)
{
    std::string bytes(20 * 2352, '\0');
    for (int s = 0; s < 20; ++s)
        bytes[s * 2352 + 15] = 2;
    bytes.replace(4 * 2352 + 24, text.size(), text);
    return temp.write("licensed.bin", bytes);
}

TEST(DiscTest, RegionComesFromTheLicenceText)
{
    struct Case {
        std::string text;
        int32_t region;
    };
    const Case cases[] = {
        {"          Licensed  by          Sony Computer Entertainment Amer  ica ", Disc::regionAmerica},
        {"          Licensed  by          Sony Computer Entertainment Euro pe   ", Disc::regionEurope},
        {"          Licensed  by          Sony Computer Entertainment Inc.", Disc::regionJapan},
        {"          Licensed  by          Someone Else", Disc::regionNone},
        {"Amer", Disc::regionNone},
        // The text is searched in the first 80 bytes only.
        {std::string(80, ' ') + "Licensed Amer", Disc::regionNone},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        Disc disc;
        std::string reason;
        ASSERT_TRUE(disc.open(licensedImage(temp, c.text), reason)) << reason;
        EXPECT_EQ(disc.region(), c.region) << c.text;
    }
}

TEST(DiscTest, DiscWhoseFirstTrackIsAudioHasNoRegion)
{
    TempFolder temp;
    licensedImage(temp, "Licensed Euro");
    const std::string cue = temp.write("audio_first.cue", "FILE \"licensed.bin\" BINARY\n  TRACK 01 AUDIO\n"
                                                          "    INDEX 01 00:00:00\n");
    Disc disc;
    std::string reason;
    ASSERT_TRUE(disc.open(cue, reason)) << reason;
    EXPECT_EQ(disc.region(), Disc::regionNone);
    ASSERT_TRUE(disc.open(temp.path("licensed.bin"), reason)) << reason;
    EXPECT_EQ(disc.tracks().size(), 1u); // through the sheet beside it
    std::filesystem::remove(cue);
    ASSERT_TRUE(disc.open(temp.path("licensed.bin"), reason)) << reason;
    EXPECT_EQ(disc.region(), Disc::regionEurope);
}

} // namespace
