#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/bios_fixture.h"
#include "console/card_service.h"
#include "console/memory_card.h"

namespace qv {
namespace {

constexpr uint32_t frameCycles = 564480;
constexpr uint32_t buffer = 0x80100000;
constexpr uint32_t text = 0x80110000;
constexpr uint32_t failed = 0xFFFFFFFF;

void setEntry(std::vector<uint8_t>& image, uint32_t index, uint32_t state, uint32_t size, uint16_t next,
              const std::string& name)
{
    uint8_t* frame = &image[(index + 1) * 128];
    std::fill(frame, frame + 128, 0);
    for (int i = 0; i < 4; ++i) {
        frame[i] = uint8_t(state >> (8 * i));
        frame[4 + i] = uint8_t(size >> (8 * i));
    }
    frame[8] = uint8_t(next);
    frame[9] = uint8_t(next >> 8);
    std::copy(name.begin(), name.end(), frame + 10);
    for (int i = 0; i < 127; ++i)
        frame[127] ^= frame[i];
}

class CardServiceTest : public BiosFixture {
protected:
    CardService& cards() { return sys.bios.cardService(); }
    const CardService::DirEntry& entry(uint32_t index, uint32_t port = 0)
    {
        return cards().port(port).directory[index];
    }
    MemoryCard& card(int port = 0) { return sys.memoryCards[port]; }
    // InitCARD and StartCARD, as titles begin.
    void start()
    {
        result(0xB0, 0x4A, {0});
        result(0xB0, 0x4B);
    }
    uint32_t openEvent(uint32_t eventClass, uint32_t spec)
    {
        const uint32_t handle = result(0xB0, 0x08, {eventClass, spec, 0x2000, 0});
        result(0xB0, 0x0C, {handle});
        return handle;
    }
    uint64_t delivered(uint32_t handle) { return sys.bios.event(handle & 0x3F).delivered; }
    // Vertical blanks, each followed by a frame's cycles.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            cards().vblank();
            cards().tick(frameCycles);
        }
    }
    uint32_t open(const std::string& path, uint32_t mode)
    {
        putString(text, path);
        return result(0xB0, 0x32, {text, mode});
    }
    uint32_t firstFile(const std::string& pattern)
    {
        putString(text, pattern);
        return result(0xB0, 0x42, {text, buffer});
    }
    const CardFile& file(uint32_t fd) { return sys.bios.file(fd).cardFile; }
    bool endsWith(const std::string& line)
    {
        const std::string& t = cards().trace();
        return t.size() >= line.size() && t.compare(t.size() - line.size(), line.size(), line) == 0;
    }
    std::vector<uint8_t> imageWithSaves()
    {
        std::vector<uint8_t> image = formattedCardImage();
        setEntry(image, 0, 0x51, 8192, 0xFFFF, "BASLUS-A");
        setEntry(image, 1, 0x51, 8192, 0xFFFF, "BASLUS-B");
        setEntry(image, 3, 0x51, 8192, 0xFFFF, "OTHER");
        return image;
    }
};

TEST_F(CardServiceTest, RequestOnAnEmptySlotTimesOutAtItsNextTurn)
{
    card().insertBlank();
    start();
    const uint32_t noAnswer = openEvent(CardService::cardEventClass, CardService::specNoAnswer);
    EXPECT_EQ(result(0xB0, 0x4F, {0x01, 0, buffer}), 1u);
    EXPECT_EQ(result(0xB0, 0x5C, {0}), 2u);
    cards().vblank();
    EXPECT_FALSE(cards().requestInFlight()) << "the turn passes to port 2 first";
    cards().vblank();
    EXPECT_TRUE(cards().requestInFlight());
    EXPECT_EQ(cards().countdown(), -1);
    cards().tick(10 * frameCycles);
    EXPECT_TRUE(cards().requestInFlight());
    cards().vblank();
    EXPECT_FALSE(cards().requestInFlight());
    EXPECT_EQ(result(0xB0, 0x5C, {0}), 0x11u);
    EXPECT_EQ(delivered(noAnswer), 1u);
    EXPECT_EQ(cards().counts.timeouts, 1u);
    EXPECT_TRUE(endsWith("port 1: no answer (timeout)\n"));
    EXPECT_EQ(result(0xB0, 0x58), 0x01u);
}

TEST_F(CardServiceTest, NewCardAnswersFirstAndTransfersOnceAcknowledged)
{
    card().insertBlank();
    start();
    const uint32_t newCard = openEvent(CardService::cardEventClass, CardService::specNewCard);
    const uint32_t done = openEvent(CardService::cardEventClass, CardService::specDone);
    sys.bus.write32(buffer, 0x12345678);
    EXPECT_EQ(result(0xB0, 0x4F, {0x00, 0, buffer}), 1u);
    cards().vblank();
    cards().vblank();
    EXPECT_EQ(cards().countdown(), 3 * 1088);
    cards().tick(3 * 1088);
    EXPECT_EQ(result(0xB0, 0x5C, {0}), 1u);
    EXPECT_EQ(delivered(newCard), 1u);
    EXPECT_EQ(sys.bus.read32(buffer), 0x12345678u) << "nothing is transferred";

    EXPECT_EQ(result(0xB0, 0x50), 0u);
    EXPECT_EQ(result(0xB0, 0x4F, {0x00, 0, buffer}), 1u);
    cards().vblank();
    cards().vblank();
    EXPECT_EQ(cards().countdown(), 140 * 1088);
    cards().tick(140 * 1088 - 1);
    EXPECT_TRUE(cards().requestInFlight());
    cards().tick(1);
    EXPECT_EQ(delivered(done), 1u);
    EXPECT_EQ(sys.bus.read8(buffer), uint32_t('M'));
    EXPECT_EQ(card().marks, MemoryCard::newCardMark) << "reading leaves the card new";

    result(0xB0, 0x50);
    EXPECT_EQ(result(0xB0, 0x4E, {0x00, 100, buffer}), 1u);
    frames(2);
    EXPECT_EQ(card().marks, 0);
    EXPECT_EQ(card().image()[100 * 128], 'M');
    EXPECT_EQ(result(0xB0, 0x4F, {0x00, 100, buffer + 128}), 1u);
    frames(2);
    EXPECT_EQ(delivered(done), 3u) << "a card that is no longer new transfers without acknowledgement";
}

TEST_F(CardServiceTest, RefusalsAreTracedWithTheirRepeats)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(result(0xB0, 0x4F, {0x00, 0, buffer}), 0u) << "ports are busy until InitCARD";
    EXPECT_EQ(cards().trace(), "port 1: busy (status 00), read refused  (x3)\n");
    start();
    EXPECT_EQ(result(0xB0, 0x4E, {0x10, 1024, buffer}), 0u);
    EXPECT_EQ(result(0xB0, 0x4D, {0x20}), 0u);
    EXPECT_TRUE(endsWith("InitCARD(0)\nStartCARD\nport 2: sector 1024 out of range, write refused\n"
                         "chan 20: no such port, info refused\n"));
    EXPECT_EQ(cards().counts.requests, 5u);

    // The trace keeps its newest lines, from a line's start.
    for (uint32_t sector = 2000; sector < 2200; ++sector)
        result(0xB0, 0x4F, {0x00, sector, buffer});
    const std::string& trace = cards().trace();
    EXPECT_LE(trace.size(), 4096u);
    EXPECT_EQ(trace.rfind("port 1: sector 2", 0), 0u);
    EXPECT_TRUE(endsWith("port 1: sector 2199 out of range, read refused\n"));
}

TEST_F(CardServiceTest, CardWaitRunsAQueuedRequestOrSaysItWouldWaitForever)
{
    EXPECT_EQ(result(0xB0, 0x5D, {0}), 0u);
    EXPECT_EQ(cards().trace(), "_card_wait(0): nothing queued, status 00 - the console would wait forever\n");
    start();
    const std::string before = cards().trace();
    EXPECT_EQ(result(0xB0, 0x5D, {0}), 1u);
    EXPECT_EQ(cards().trace(), before);
    EXPECT_EQ(result(0xB0, 0x5D, {2}), 0u);

    card().insertBlank();
    result(0xB0, 0x50);
    result(0xB0, 0x4F, {0x00, 0, buffer});
    EXPECT_EQ(result(0xB0, 0x5D, {0}), 1u);
    EXPECT_EQ(sys.bus.read8(buffer + 1), uint32_t('C'));
    EXPECT_FALSE(cards().requestInFlight());
}

TEST_F(CardServiceTest, BuInitLoadsAndRepairsTheDirectoryAndTheLoadJobDropsDeletedFiles)
{
    std::vector<uint8_t> image = formattedCardImage();
    setEntry(image, 0, 0x51, 16384, 1, "SAVE-A");
    setEntry(image, 1, 0x53, 0, 0xFFFF, "");
    setEntry(image, 2, 0x51, 16384, 3, "CUT"); // its second block is free
    setEntry(image, 5, 0xA1, 8192, 0xFFFF, "GONE");
    setEntry(image, 7, 0x52, 4, 0xFFFF, ""); // reached from no file
    // The first broken frame is 200, kept in frame 36.
    uint8_t* broken = &image[16 * 128];
    broken[0] = 200;
    broken[1] = broken[2] = broken[3] = 0;
    broken[127] = 200;
    card().load(image);
    start();
    EXPECT_EQ(result(0xA0, 0x70), 0u);
    EXPECT_EQ(entry(0).state, 0x51u);
    EXPECT_EQ(entry(0).name, "SAVE-A");
    EXPECT_EQ(entry(1).state, 0x53u);
    EXPECT_EQ(entry(2).state, 0xA0u);
    EXPECT_EQ(entry(2).name, "");
    EXPECT_EQ(entry(3).state, 0xA0u);
    EXPECT_EQ(entry(5).state, 0xA1u) << "deleted files stay in a load made at once";
    EXPECT_EQ(entry(7).state, 0xA0u);
    EXPECT_EQ(entry(7).size, 0u);
    EXPECT_EQ(cards().port(0).broken[0], 200);
    EXPECT_EQ(cards().port(0).broken[1], -1);
    EXPECT_EQ(card().marks, 0) << "the test frame was written";
    EXPECT_TRUE(std::equal(card().image().begin(), card().image().begin() + 128, card().image().begin() + 63 * 128));
    EXPECT_TRUE(endsWith("_bu_init\n"));

    const uint32_t fileDone = openEvent(CardService::fileEventClass, CardService::specDone);
    EXPECT_EQ(result(0xA0, 0xAC, {0x00}), 1u);
    EXPECT_EQ(cards().port(0).job, uint32_t(CardService::jobLoad));
    frames(80);
    EXPECT_EQ(cards().port(0).job, uint32_t(CardService::jobNone));
    EXPECT_EQ(delivered(fileDone), 1u);
    EXPECT_TRUE(endsWith("port 1: directory loaded\n"));
    EXPECT_EQ(entry(5).state, 0xA0u) << "deleted files do not stay in the job's load";
    EXPECT_EQ(entry(5).name, "GONE");
    EXPECT_EQ(entry(0).state, 0x51u);
    EXPECT_EQ(cards().port(0).broken[0], 200);
}

TEST_F(CardServiceTest, UnformattedCardIsFormattedOnlyWithAutoFormat)
{
    std::vector<uint8_t> image = formattedCardImage();
    image[0] = image[1] = 0;
    card().load(image);
    start();
    result(0xA0, 0x70);
    const uint32_t fileDone = openEvent(CardService::fileEventClass, CardService::specNewCard);
    result(0xB0, 0x50);
    EXPECT_EQ(result(0xA0, 0xAC, {0x00}), 1u);
    frames(3);
    EXPECT_EQ(delivered(fileDone), 1u);
    EXPECT_TRUE(endsWith("port 1: card is not formatted\n"));
    EXPECT_EQ(firstFile("bu00:"), 0u);
    EXPECT_EQ(card().image()[0], 0);

    EXPECT_EQ(result(0xA0, 0xAD, {1}), 0u);
    EXPECT_EQ(firstFile("bu00:"), 0u);
    EXPECT_EQ(cards().searchError(), 2u);
    EXPECT_EQ(card().image(), formattedCardImage());
    EXPECT_NE(cards().trace().find("port 1: formatted (auto-format)\n"), std::string::npos);
}

TEST_F(CardServiceTest, FirstfileAndNextfileListFilesInDirectoryOrder)
{
    card().load(imageWithSaves());
    card(1).load(imageWithSaves());
    start();
    result(0xA0, 0x70);
    EXPECT_EQ(firstFile("bu00:"), buffer);
    EXPECT_EQ(string(buffer), "BASLUS-A");
    EXPECT_EQ(sys.bus.read32(buffer + 20), 0x50u);
    EXPECT_EQ(sys.bus.read32(buffer + 24), 8192u);
    EXPECT_EQ(sys.bus.read32(buffer + 32), 64u);
    EXPECT_EQ(result(0xB0, 0x43, {buffer}), buffer);
    EXPECT_EQ(string(buffer), "BASLUS-B");
    EXPECT_EQ(result(0xB0, 0x43, {buffer}), buffer);
    EXPECT_EQ(string(buffer), "OTHER");
    EXPECT_EQ(sys.bus.read32(buffer + 32), 256u);
    EXPECT_EQ(result(0xB0, 0x43, {buffer}), 0u);
    EXPECT_EQ(cards().searchError(), 2u);

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"BU10:*", {"BASLUS-A", "BASLUS-B", "OTHER"}},
        {"bu00:BASLUS-?", {"BASLUS-A", "BASLUS-B"}},
        {"bu00:BAS*", {"BASLUS-A", "BASLUS-B"}},
        {"bu00:BASLUS", {}},
        {"bu20:", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> found;
        for (uint32_t at = firstFile(c.pattern); at; at = result(0xB0, 0x43, {buffer}))
            found.push_back(string(buffer));
        EXPECT_EQ(found, c.names) << c.pattern;
    }
}

TEST_F(CardServiceTest, CreateTakesTheFreeEntriesInOrderAndLinksThem)
{
    std::vector<uint8_t> image = formattedCardImage();
    setEntry(image, 0, 0x51, 8192, 0xFFFF, "A");
    setEntry(image, 1, 0x51, 8192, 0xFFFF, "B");
    card().load(image);
    start();
    result(0xA0, 0x70);
    const uint32_t fd = open("bu00:NEW", 3 << 16 | 0x200);
    ASSERT_EQ(fd, 2u);
    EXPECT_EQ(file(fd).firstEntry, 2);
    EXPECT_EQ(file(fd).size, 3u * 8192);
    EXPECT_EQ(file(fd).error, 0u);
    const uint32_t states[] = {0x51, 0x52, 0x53};
    const uint16_t links[] = {3, 4, 0xFFFF};
    std::vector<uint8_t> expected = image;
    setEntry(expected, 2, 0x51, 3 * 8192, 3, "NEW");
    setEntry(expected, 3, 0x52, 0, 4, "");
    setEntry(expected, 4, 0x53, 0, 0xFFFF, "");
    for (uint32_t n = 0; n < 3; ++n) {
        EXPECT_EQ(entry(2 + n).state, states[n]);
        EXPECT_EQ(entry(2 + n).next, links[n]);
        EXPECT_TRUE(std::equal(expected.begin() + (3 + n) * 128, expected.begin() + (4 + n) * 128,
                               card().image().begin() + (3 + n) * 128))
            << "directory frame " << 3 + n;
    }
    EXPECT_TRUE(endsWith("create bu00:NEW: 3 block(s) from entry 2\nopen bu00:NEW mode 30200: entry 2, 24576 bytes\n"));
    EXPECT_EQ(result(0xB0, 0x36, {fd}), fd);

    struct Case {
        const char* path;
        uint32_t mode;
        uint32_t error;
        const char* line;
    };
    const Case cases[] = {
        {"bu00:NEW", 1 << 16 | 0x200, 17, "create bu00:NEW: exists\n"},
        {"bu00:BIG", 11 << 16 | 0x200, 28, "create bu00:BIG: 11 blocks wanted, 10 free\n"},
        {"bu00:NONE", 3, 2, "open bu00:NONE: no such file\n"},
        {"bu10:NONE", 3, 16, "open bu10:NONE: no card\n"},
        {"bu99:NONE", 3, 16, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open(c.path, c.mode), failed) << c.path;
        EXPECT_EQ(file(2).error, c.error) << c.path;
        EXPECT_TRUE(endsWith(c.line)) << c.path;
    }
}

TEST_F(CardServiceTest, PositionsAndQueuedTransfers)
{
    card().insertBlank();
    start();
    result(0xA0, 0x70);
    result(0xB0, 0x36, {open("bu00:F", 1 << 16 | 0x200)});
    const uint32_t fd = open("bu00:F", 0x8003);
    ASSERT_EQ(fd, 2u);
    result(0xB0, 0x33, {fd, 100, 0});
    EXPECT_EQ(result(0xB0, 0x34, {fd, buffer, 128}), failed);
    EXPECT_EQ(file(fd).error, 22u);

    const uint32_t fileDone = openEvent(CardService::fileEventClass, CardService::specDone);
    const uint32_t own = openEvent(fd, CardService::specDone);
    result(0xB0, 0x33, {fd, 0, 0});
    EXPECT_EQ(result(0xB0, 0x34, {fd, buffer, 256}), 0u);
    EXPECT_TRUE(endsWith("read 2 sector(s) async from file sector 0\n"));
    EXPECT_EQ(result(0xB0, 0x34, {fd, buffer, 256}), failed) << "the port has a job";
    frames(5);
    EXPECT_EQ(file(fd).position, 256u);
    EXPECT_EQ(delivered(own), 1u);
    EXPECT_EQ(delivered(fileDone), 1u);
    EXPECT_TRUE(endsWith("port 1: file read done\n"));

    EXPECT_EQ(result(0xB0, 0x35, {fd, buffer, 128}), 0u);
    EXPECT_EQ(result(0xB0, 0x36, {fd}), failed);
    EXPECT_TRUE(endsWith("close refused: port 1 busy\n"));
}

TEST_F(CardServiceTest, SynchronousWritePastTheFileStopsAtTheFramesMoved)
{
    card().insertBlank();
    start();
    result(0xA0, 0x70);
    result(0xB0, 0x36, {open("bu00:F", 1 << 16 | 0x200)});
    const uint32_t fd = open("bu00:F", 3);
    for (uint32_t i = 0; i < 256; ++i)
        sys.bus.write8(buffer + i, 0x5A);
    result(0xB0, 0x33, {fd, 63 * 128, 0});
    EXPECT_EQ(result(0xB0, 0x35, {fd, buffer, 256}), 0u);
    EXPECT_EQ(file(fd).error, 0u);
    EXPECT_EQ(file(fd).position, 64u * 128);
    EXPECT_EQ(card().image()[127 * 128], 0x5A);
    EXPECT_EQ(card().image()[128 * 128], 0) << "the next block is not the file's";
}

TEST_F(CardServiceTest, InfoAndWriteTestJobsEndWithFileEvents)
{
    card().insertBlank();
    start();
    result(0xA0, 0x70);
    const uint32_t done = openEvent(CardService::fileEventClass, CardService::specDone);
    const uint32_t noAnswer = openEvent(CardService::fileEventClass, CardService::specNoAnswer);
    EXPECT_EQ(result(0xA0, 0xAB, {0x00}), 1u);
    EXPECT_EQ(result(0xA0, 0xAB, {0x00}), 0u) << "busy, and the first job is kept";
    EXPECT_EQ(result(0xA0, 0xAB, {0x20}), 0u);
    frames(3);
    EXPECT_EQ(delivered(done), 1u);
    EXPECT_EQ(cards().port(0).job, uint32_t(CardService::jobNone));

    EXPECT_EQ(result(0xA0, 0xAF, {0x00}), 1u);
    frames(3);
    EXPECT_EQ(delivered(done), 2u);
    EXPECT_TRUE(std::equal(cards().port(0).buffer, cards().port(0).buffer + 128, card().image().begin() + 63 * 128))
        << "the port's buffer goes to the test frame";

    EXPECT_EQ(result(0xA0, 0xAB, {0x10}), 1u);
    frames(4);
    EXPECT_EQ(delivered(noAnswer), 1u);
    EXPECT_TRUE(endsWith("port 2: _card_info: no card\n"));
    EXPECT_EQ(result(0xB0, 0x58), 0x10u);
}

// A save must never be lost: blocks whose directory frame cannot be read are never given
// to a new file, and a port that is only busy keeps the directory it holds.
TEST_F(CardServiceTest, DamagedDirectoryOrBusyPortNeverLosesASave)
{
    std::vector<uint8_t> image = formattedCardImage();
    setEntry(image, 0, 0x51, 3 * 8192, 1, "SAVE");
    setEntry(image, 1, 0x52, 0, 2, "");
    setEntry(image, 2, 0x53, 0, 0xFFFF, "");
    image[3 * 128 + 127] ^= 1;
    card().load(image);
    start();
    result(0xA0, 0x70);
    result(0xA0, 0xAD, {1});
    EXPECT_EQ(open("bu00:NEW", 1 << 16 | 0x200), failed);
    EXPECT_TRUE(endsWith("open bu00:NEW: no card\n"));
    EXPECT_EQ(card().image(), image);

    // The load job reads past the damaged frame but leaves the file's blocks taken, so
    // that a file created without the check still goes elsewhere.
    EXPECT_EQ(result(0xA0, 0xAC, {0x00}), 1u);
    frames(80);
    EXPECT_TRUE(endsWith("port 1: directory loaded\n"));
    EXPECT_EQ(entry(0).state, 0x51u);
    EXPECT_EQ(entry(1).state, 0x52u);
    EXPECT_EQ(entry(2).state, 0u) << "its frame's checksum fails";
    const uint32_t fd = open("bu00:NEW", 0x8000 | 1 << 16 | 0x200);
    ASSERT_NE(fd, failed);
    EXPECT_EQ(file(fd).firstEntry, 3);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 4 * 128, card().image().begin()));

    card().load(imageWithSaves());
    EXPECT_EQ(firstFile("bu00:"), buffer) << "the new card is loaded";
    EXPECT_EQ(result(0xB0, 0x4F, {0x00, 64, buffer}), 1u);
    EXPECT_EQ(firstFile("bu00:"), 0u) << "the port is busy";
    result(0xB0, 0x5D, {0});
    EXPECT_EQ(firstFile("bu00:"), buffer);
    EXPECT_EQ(string(buffer), "BASLUS-A");
}

TEST_F(CardServiceTest, StubCardLeavesEraseUnserved)
{
    std::string message;
    ASSERT_TRUE(sys.setMemoryCard("stub", message));
    putString(text, "bu00:SAVE");
    EXPECT_FALSE(call(0xB0, 0x45, {text}));
    EXPECT_STREQ(Bios::callName(0xB0, 0x45), "erase");
}

} // namespace
} // namespace qv
