#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "console/disc.h"
#include "console/disc_maker.h"

namespace {

using qv::Disc;
using qv::test::TempFolder;

std::string pattern(std::size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
    return bytes;
}

std::string asText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class Iso9660MadeDiscTest : public ::testing::TestWithParam<const char*> {};

TEST_P(Iso9660MadeDiscTest, RootFilesReadByteForByte)
{
    TempFolder temp;
    const std::map<std::string, std::string> files = {
        {"SYSTEM.CNF", "BOOT = cdrom:\\MAIN.EXE;1\r\nTCB = 4\r\n"},
        {"BIG.DAT", pattern(5000, 1)},
        {"EMPTY.DAT", ""},
        {"WHOLE.DAT", pattern(4096, 2)},
        {"SUB/INNER.DAT", "inside"},
    };
    const std::string base = qv::test::makeDisc(temp, files, GetParam());
    Disc disc;
    std::string reason;
    ASSERT_TRUE(disc.open(base + ".cue", reason)) << reason;
    ASSERT_TRUE(disc.checkIso(reason)) << reason;

    for (const auto& [name, bytes] : files) {
        if (name.find('/') != std::string::npos)
            continue;
        std::vector<uint8_t> read;
        ASSERT_TRUE(disc.readFile(name, read)) << name;
        EXPECT_EQ(asText(read), bytes) << name;
    }
    const Disc::DirEntry* big = disc.findFile("cdrom:\\big.dat;1");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->name, "BIG.DAT;1");
    EXPECT_EQ(big->size, 5000u);
    EXPECT_FALSE(big->directory);
    const Disc::DirEntry* sub = disc.findFile("/SUB");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->directory);
    // Only the root directory is listed.
    EXPECT_EQ(disc.findFile("\\SUB\\INNER.DAT"), nullptr);
    std::vector<uint8_t> none;
    EXPECT_FALSE(disc.readFile("INNER.DAT", none));

    uint8_t ten[10];
    ASSERT_TRUE(disc.readBytes(big->firstSector, 4100, 10, ten));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ten), 10), files.at("BIG.DAT").substr(4100, 10));
    uint8_t across[100];
    ASSERT_TRUE(disc.readBytes(big->firstSector, 2000, 100, across));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(across), 100), files.at("BIG.DAT").substr(2000, 100));
    EXPECT_FALSE(disc.readBytes(disc.sectorCount() - 1, 2048, 1, ten));
}

INSTANTIATE_TEST_SUITE_P(Modes, Iso9660MadeDiscTest, ::testing::Values("", "--mode1"));

TEST(Iso9660Test, NamesAreComparedWithoutCaseDeviceSlashesAndVersion)
{
    EXPECT_EQ(qv::normalizeIsoName("cdrom:\\SYSTEM.CNF;1"), "SYSTEM.CNF");
    EXPECT_EQ(qv::normalizeIsoName("system.cnf"), "SYSTEM.CNF");
    EXPECT_EQ(qv::normalizeIsoName("/psx.exe"), "PSX.EXE");
    EXPECT_EQ(qv::normalizeIsoName("cdrom:PSX.EXE;1"), "PSX.EXE");
    EXPECT_EQ(qv::normalizeIsoName("\\/\\"), "");
    EXPECT_EQ(qv::normalizeIsoName("\\DATA\\FILE.BIN"), "DATA\\FILE.BIN");
}

// A raw Mode 2 image whose sectors' user data are given; the rest are zeros.
class HandLaidIso {
public:
    explicit HandLaidIso(uint32_t sectors) : bytes(std::size_t(sectors) * 2352, '\0')
    {
        for (uint32_t s = 0; s < sectors; ++s)
            bytes[std::size_t(s) * 2352 + 15] = 2;
    }
    uint8_t* user(uint32_t sector) { return reinterpret_cast<uint8_t*>(&bytes[std::size_t(sector) * 2352 + 24]); }
    static void put32(uint8_t* at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            at[i] = uint8_t(v >> (8 * i));
    }
    void descriptor(uint32_t rootSector, uint32_t rootLength)
    {
        uint8_t* d = user(16);
        d[0] = 1;
        std::memcpy(d + 1, "CD001", 5);
        put32(d + 158, rootSector);
        put32(d + 166, rootLength);
    }
    // A directory record at the offset of the sector; its length is 33 + the name, even.
    uint32_t record(uint32_t sector, uint32_t at, const std::string& name, uint32_t first, uint32_t size,
                    uint8_t flags = 0, uint8_t length = 0)
    {
        uint8_t* r = user(sector) + at;
        const uint32_t whole = length ? length : uint32_t(33 + name.size() + (name.size() % 2 == 0));
        r[0] = uint8_t(whole);
        put32(r + 2, first);
        put32(r + 10, size);
        r[25] = flags;
        r[32] = uint8_t(name.size());
        std::memcpy(r + 33, name.data(), name.size());
        return at + whole;
    }
    std::string bytes;
};

void openHandLaid(const TempFolder& temp, const HandLaidIso& iso, Disc& disc)
{
    std::string reason;
    EXPECT_TRUE(disc.open(temp.write("hand.bin", iso.bytes), reason)) << reason;
}

TEST(Iso9660Test, DescriptorFailuresGiveTheirReasons)
{
    TempFolder temp;
    Disc disc;
    std::string reason;
    ASSERT_TRUE(disc.open(temp.write("short.bin", HandLaidIso(16).bytes), reason));
    EXPECT_FALSE(disc.checkIso(reason));
    EXPECT_EQ(reason, "cannot read PVD at LBA 16");
    ASSERT_TRUE(disc.open(temp.write("blank.bin", HandLaidIso(20).bytes), reason));
    EXPECT_FALSE(disc.checkIso(reason));
    EXPECT_EQ(reason, "no CD001 signature at LBA 16");
}

TEST(Iso9660Test, ListsEveryDirectorySectorAndSkipsItsOwnEntries)
{
    TempFolder temp;
    HandLaidIso iso(30);
    iso.descriptor(18, 3 * 2048);
    uint32_t at = iso.record(18, 0, std::string(1, '\0'), 18, 3 * 2048, 2);
    at = iso.record(18, at, std::string(1, '\1'), 18, 3 * 2048, 2);
    iso.record(18, at, "A.DAT;1", 25, 10);
    iso.record(19, 0, "B.DAT;1", 26, 20); // the rest of sector 19 is zeros
    iso.record(20, 0, "C.DAT;1", 27, 30);
    Disc disc;
    openHandLaid(temp, iso, disc);
    std::string reason;
    ASSERT_TRUE(disc.checkIso(reason)) << reason;
    ASSERT_EQ(disc.directory().size(), 3u);
    EXPECT_EQ(disc.directory()[0].name, "A.DAT;1");
    EXPECT_EQ(disc.directory()[1].name, "B.DAT;1");
    EXPECT_EQ(disc.directory()[2].name, "C.DAT;1");
    EXPECT_EQ(disc.directory()[2].firstSector, 27u);
    EXPECT_EQ(disc.directory()[2].size, 30u);

    iso.descriptor(18, 0);
    openHandLaid(temp, iso, disc);
    ASSERT_TRUE(disc.checkIso(reason));
    EXPECT_TRUE(disc.directory().empty());
}

TEST(Iso9660Test, RecordsThatReachPastTheirSectorOrNameArePassedOver)
{
    TempFolder temp;
    HandLaidIso iso(25);
    // The root claims far more than the disc holds.
    iso.descriptor(18, 0xFFFFF000);
    const uint32_t at = iso.record(18, 0, "GOOD.DAT;1", 20, 100);
    iso.user(18)[at] = 34; // a record whose name would run past it
    iso.user(18)[at + 32] = 200;
    iso.record(19, 0, "HUGE.DAT;1", 22, 0xFFFFFFFF); // larger than the disc
    iso.record(19, 2040, "CROSS.DAT;1", 20, 1);      // runs into sector 20
    iso.record(20, 0, "PAST.DAT;1", 4000, 10);       // starts past the disc's end
    iso.record(24, 0, "END", 20, 1);                 // in the last sector of the disc
    Disc disc;
    openHandLaid(temp, iso, disc);
    std::string reason;
    ASSERT_TRUE(disc.checkIso(reason)) << reason;
    std::vector<std::string> names;
    for (const Disc::DirEntry& entry : disc.directory())
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"GOOD.DAT;1", "HUGE.DAT;1", "PAST.DAT;1", "END"}));
    EXPECT_EQ(disc.findFile("HUGE.DAT")->size, 3u * 2048);
    EXPECT_EQ(disc.findFile("PAST.DAT")->size, 0u);
    std::vector<uint8_t> read;
    EXPECT_TRUE(disc.readFile("HUGE.DAT", read));
    EXPECT_EQ(read.size(), 3u * 2048);
    EXPECT_TRUE(disc.readFile("PAST.DAT", read));
    EXPECT_TRUE(read.empty());
}

} // namespace

TEST(Iso9660Test, ARootNearFourGibibytesOnAHugeDiscIsRefusedNotWrapped)
{
    TempFolder temp;
    HandLaidIso iso(20);
    // Rounded up to whole sectors in 32 bits this length would wrap to nothing.
    iso.descriptor(18, 0xFFFFF801);
    const std::string path = temp.write("huge.bin", iso.bytes);
    // The sectors after the root hold more than 4 GiB; the file stays sparse.
    std::filesystem::resize_file(path, uint64_t(2097200) * 2352);
    Disc disc;
    std::string reason;
    ASSERT_TRUE(disc.open(path, reason)) << reason;
    EXPECT_FALSE(disc.checkIso(reason));
    EXPECT_EQ(reason, "the root directory claims 4294965249 bytes, more than a disc's root holds");
    EXPECT_TRUE(disc.directory().empty());
}

TEST(Iso9660Test, FileReadsStopAtTheCallersLimit)
{
    TempFolder temp;
    HandLaidIso iso(30);
    iso.descriptor(18, 2048);
    iso.record(18, 0, "BIG.DAT;1", 20, 5000);
    Disc disc;
    openHandLaid(temp, iso, disc);
    std::string reason;
    ASSERT_TRUE(disc.checkIso(reason)) << reason;
    std::vector<uint8_t> read{1, 2, 3};
    EXPECT_FALSE(disc.readFile("BIG.DAT", read, 4999, &reason));
    EXPECT_EQ(reason, "BIG.DAT;1 is 5000 bytes, more than the 4999 it may have");
    EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(disc.readFile("BIG.DAT", read, 5000, &reason)) << reason;
    EXPECT_EQ(read.size(), 5000u);
    EXPECT_FALSE(disc.readFile("NONE.DAT", read, 5000, &reason));
    EXPECT_EQ(reason, "there is no NONE.DAT on the disc");
}
