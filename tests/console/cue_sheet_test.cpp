#include <gtest/gtest.h>

#include <vector>

#include "console/disc.h"
#include "console/disc_maker.h"

namespace {

using qv::Disc;
using qv::test::rawTrackFile;
using qv::test::TempFolder;

std::vector<uint8_t> sector(Disc& disc, uint32_t n)
{
    std::vector<uint8_t> raw(2352, 0xEE);
    EXPECT_TRUE(disc.readSector(n, raw.data())) << "sector " << n;
    return raw;
}

TEST(CueSheetTest, LaysTracksOfSeveralFilesEndToEnd)
{
    TempFolder temp;
    rawTrackFile(temp, "one.bin", 1000, 1);
    rawTrackFile(temp, "two.bin", 500, 2);
    const std::string cue = temp.write("game.cue", "FILE \"one.bin\" BINARY\r\n"
                                                   "  TRACK 01 MODE2/2352\r\n"
                                                   "    INDEX 01 00:00:00\r\n"
                                                   "FILE \"two.bin\" BINARY\r\n"
                                                   "  TRACK 02 AUDIO\r\n"
                                                   "    INDEX 00 00:00:00\r\n"
                                                   "    INDEX 01 00:02:00\r\n");
    Disc disc;
    std::string reason;
    ASSERT_TRUE(disc.open(cue, reason)) << reason;
    ASSERT_EQ(disc.tracks().size(), 2u);
    const Disc::Track& one = disc.tracks()[0];
    const Disc::Track& two = disc.tracks()[1];
    EXPECT_EQ(one.number, 1);
    EXPECT_EQ(one.audio, 0);
    EXPECT_EQ(one.firstSector, 0u);
    EXPECT_EQ(one.index1Sector, 0u);
    EXPECT_EQ(one.endSector, 1000u);
    EXPECT_EQ(two.audio, 1);
    EXPECT_EQ(two.firstSector, 1000u);
    EXPECT_EQ(two.index1Sector, 1150u);
    EXPECT_EQ(two.endSector, 1500u);
    EXPECT_EQ(disc.sectorCount(), 1500u);
    EXPECT_EQ(disc.trackAt(1149), &two);
    EXPECT_EQ(disc.trackAt(1500), nullptr);

    EXPECT_EQ(sector(disc, 999)[0], uint8_t(1 + 999));
    EXPECT_EQ(sector(disc, 1000)[0], 2);
    EXPECT_EQ(sector(disc, 1499)[5], uint8_t(2 + 499 + 5));
    std::vector<uint8_t> raw(2352);
    EXPECT_FALSE(disc.readSector(1500, raw.data()));
}

TEST(CueSheetTest, PregapAddsSilentSectorsAndTracksShareAFile)
{
    TempFolder temp;
    rawTrackFile(temp, "all.bin", 300, 7);
    const std::string cue = temp.write("game.cue", "REM made by hand\n"
                                                   "FILE all.bin BINARY\n"
                                                   "  TRACK 01 MODE1/2352\n"
                                                   "    INDEX 01 00:00:00\n"
                                                   "  TRACK 02 AUDIO\n"
                                                   "    PREGAP 00:02:00\n"
                                                   "    INDEX 00 00:01:00\n"
                                                   "    INDEX 01 00:01:10\n");
    Disc disc;
    std::string reason;
    ASSERT_TRUE(disc.open(cue, reason)) << reason;
    ASSERT_EQ(disc.tracks().size(), 2u);
    EXPECT_EQ(disc.tracks()[0].endSector, 75u);
    EXPECT_EQ(disc.tracks()[1].firstSector, 75u);
    EXPECT_EQ(disc.tracks()[1].index1Sector, 75u + 150 + 10);
    EXPECT_EQ(disc.tracks()[1].endSector, 75u + 150 + 225);
    EXPECT_EQ(disc.sectorCount(), 450u);
    EXPECT_EQ(sector(disc, 75), std::vector<uint8_t>(2352, 0));
    EXPECT_EQ(sector(disc, 224), std::vector<uint8_t>(2352, 0));
    EXPECT_EQ(sector(disc, 225)[0], uint8_t(7 + 75));
}

TEST(CueSheetTest, RefusesWhatItDoesNotRead)
{
    struct Case {
        const char* sheet;
        const char* sentence;
    };
    const Case cases[] = {
        {"FILE \"a.bin\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", "only BINARY files are read, not WAVE"},
        {"FILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2336\n    INDEX 01 00:00:00\n",
         "track type mode2/2336 is not read (2352-byte sectors only)"},
        {"  TRACK 01 MODE2/2352\n", "TRACK before FILE"},
        {"FILE \"a.bin\" BINARY\n    INDEX 01 00:00:00\n", "index before TRACK"},
        {"FILE \"a.bin\" BINARY\n    PREGAP 00:02:00\n", "pregap before TRACK"},
        {"FILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:60:00\n", "bad time 00:60:00"},
        {"FILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:75\n", "bad time 00:00:75"},
        // No disc's times reach 100 minutes; an unsigned read of "-1" is no exception.
        {"FILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 100:00:00\n", "bad time 100:00:00"},
        {"FILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2352\n    PREGAP 4294967295:00:00\n    INDEX 01 00:00:00\n",
         "bad time 4294967295:00:00"},
        {"FILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2352\n    PREGAP -1:00:00\n", "bad time -1:00:00"},
        // Pregaps that each read lay the disc out past the longest real one.
        {"FILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2352\n    PREGAP 99:00:00\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    PREGAP 01:00:00\n    INDEX 01 00:00:50\n",
         "track 2 runs past the largest disc"},
        {"FILE \"a.bin\" BINARY\n", "no tracks"},
        {"FILE \"a.bin\" BINARY\n  TRACK 03 MODE2/2352\n    INDEX 00 00:00:00\n", "track 3 has no INDEX 01"},
        {"FILE \"a.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:50\n  TRACK 02 AUDIO\n"
         "    INDEX 01 00:00:10\n",
         "track 1 runs backwards"},
        {"FILE \"odd.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n",
         "odd.bin is not whole 2352-byte sectors"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        rawTrackFile(temp, "a.bin", 100, 0);
        temp.write("odd.bin", std::string(2353, 'x'));
        const std::string cue = temp.write("s.cue", c.sheet);
        Disc disc;
        std::string reason;
        EXPECT_FALSE(disc.open(cue, reason)) << c.sheet;
        const std::string prefix = cue + ": ";
        const std::string expected = std::string(c.sentence);
        // Sentences that name a file name it by its joined path.
        const std::string full = expected.rfind("odd.bin", 0) == 0 ? prefix + temp.path("") + expected
                                                                   : prefix + expected;
        EXPECT_EQ(reason, full) << c.sheet;
        EXPECT_FALSE(disc.present());
    }
}

TEST(CueSheetTest, AcceptsTheLongestTimeAndAFileWithoutAType)
{
    TempFolder temp;
    rawTrackFile(temp, "a.bin", 10, 0);
    const std::string cue = temp.write("s.cue", "FILE a.bin\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
                                                "  TRACK 02 AUDIO\n    INDEX 01 99:59:74\n");
    Disc disc;
    std::string reason;
    EXPECT_FALSE(disc.open(cue, reason));
    // The time reads; the track then runs backwards, past its 10-sector file.
    EXPECT_EQ(reason, cue + ": track 2 runs backwards");
}

TEST(CueSheetTest, MissingFilesAndSheetsAreNamed)
{
    TempFolder temp;
    const std::string cue = temp.write("s.cue", "FILE \"gone.bin\" BINARY\n");
    Disc disc;
    std::string reason;
    EXPECT_FALSE(disc.open(cue, reason));
    EXPECT_EQ(reason, cue + ": cannot open " + temp.path("gone.bin"));
    EXPECT_FALSE(disc.open(temp.path("none.cue"), reason));
    EXPECT_EQ(reason, "cannot open " + temp.path("none.cue"));
}

TEST(CueSheetTest, FileNamesOfASheet)
{
    EXPECT_EQ(qv::cueFileName(" \"My Game.bin\" BINARY"), "My Game.bin");
    EXPECT_EQ(qv::cueFileName("  game.bin BINARY"), "game.bin");
    EXPECT_EQ(qv::cueFileName("   "), "");
    TempFolder temp;
    const std::string cue = temp.write("s.cue", "file \"GAME.BIN\" BINARY\r\nFILE sub/Track.bin BINARY\n");
    EXPECT_EQ(qv::cueFileNames(cue), (std::vector<std::string>{"game.bin", "sub/track.bin"}));
    EXPECT_TRUE(qv::cueFileNames(temp.path("none.cue")).empty());
}

} // namespace
