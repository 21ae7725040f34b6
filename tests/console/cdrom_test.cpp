#include <gtest/gtest.h>

#include "console/cdrom_harness.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qv::test::CdHarness;
using qv::test::TempFolder;

using namespace qv::test::cd;
namespace cd = qv::test::cd;

TEST(CdRomTest, SeekAndReadDeliverSectorsWithTheirInterruptsOnTime)
{
    TempFolder temp;
    CdHarness h(temp, 40);

    h.command(setloc, {0x00, 0x02, 0x20}); // sector 20
    CdHarness::Answer a = h.next();
    EXPECT_EQ(a.after, 25000u);
    EXPECT_EQ(a.type, 3);
    EXPECT_EQ(a.bytes, Bytes{0x02});

    h.command(seekL);
    a = h.next();
    EXPECT_EQ(a.after, 25000u);
    EXPECT_EQ(a.type, 3);
    EXPECT_EQ(a.bytes, Bytes{0x02}); // built before the seek starts
    a = h.next();
    EXPECT_EQ(a.after, 1693440u); // a short seek from sector 0
    EXPECT_EQ(a.type, 2);
    EXPECT_EQ(a.bytes, Bytes{0x02});

    h.command(readN);
    a = h.next();
    EXPECT_EQ(a.after, 25000u);
    EXPECT_EQ(a.type, 3);
    // The head waits a revolution (8 sectors) for sector 20, then reads it.
    for (uint32_t sector = 20; sector < 23; ++sector) {
        a = h.next();
        EXPECT_EQ(a.after, sector == 20 ? 9 * sectorTime : sectorTime) << sector;
        EXPECT_EQ(a.type, 1);
        EXPECT_EQ(a.bytes, Bytes{0x22});
        EXPECT_EQ(h.dmaSector(), qv::test::userData(sector)) << sector;
    }

    h.command(cd::pause);
    a = h.next();
    EXPECT_EQ(a.after, 25000u);
    EXPECT_EQ(a.bytes, Bytes{0x22});
    a = h.next();
    EXPECT_EQ(a.type, 2);
    EXPECT_EQ(a.bytes, Bytes{0x02});
    EXPECT_EQ(a.after, 6 * sectorTime - 25000);
    EXPECT_EQ(h.cd.counters().dataSectors, 3u);
}

TEST(CdRomTest, WholeSectorsAndDataFifoEnd)
{
    TempFolder temp;
    CdHarness h(temp, 40);
    h.command(setmode, {0x20});
    h.next();
    h.command(setloc, {0x00, 0x02, 0x05});
    h.next();
    h.command(readN);
    h.next();
    h.next();
    // 2340 bytes from the raw header on.
    const Bytes whole = h.dmaSector(585);
    EXPECT_EQ(Bytes(whole.begin(), whole.begin() + 4), (Bytes{0x00, 0x02, 0x05, 0x02}));
    EXPECT_EQ(Bytes(whole.begin() + 12, whole.begin() + 12 + 2048), qv::test::userData(5));
    // Past the end the FIFO repeats the byte 4 before its end.
    h.select(0);
    EXPECT_EQ(h.cd.readRegister(2), whole[2336]);
    EXPECT_EQ(h.cd.readRegister(0) & 0x40, 0);
}

TEST(CdRomTest, ReadingPastTheEndAndSeekingPastItAnswerErrors)
{
    TempFolder temp;
    CdHarness h(temp, 40);
    h.command(setloc, {0x00, 0x02, 0x26}); // sector 26
    h.next();
    h.command(readN);
    h.next();
    for (uint32_t sector = 26; sector < 40; ++sector)
        EXPECT_EQ(h.next().type, 1) << sector;
    CdHarness::Answer a = h.next();
    EXPECT_EQ(a.type, 4);
    EXPECT_EQ(a.after, sectorTime);
    EXPECT_EQ(a.bytes, Bytes{0x22}); // braking, with the reading bit added
    EXPECT_EQ(h.cd.motor(), qv::CdRom::motorBraking);
    h.run(13863626);
    h.command(getStat);
    EXPECT_EQ(h.next().bytes, Bytes{0x00});

    h.command(setloc, {0x00, 0x02, 0x40}); // sector 40, the disc's end
    h.next();
    h.command(seekL);
    h.next();
    a = h.next();
    EXPECT_EQ(a.type, 5);
    EXPECT_EQ(a.bytes, (Bytes{0x06, 0x04}));
}

TEST(CdRomTest, RefusedCommandsAndParameters)
{
    struct Case {
        uint8_t command;
        Bytes parameters;
        Bytes answer;
    };
    const Case cases[] = {
        {setloc, {0x00, 0x60, 0x00}, {0x03, 0x10}},
        {setloc, {0x00, 0x02}, {0x03, 0x20}},
        {setloc, {0x00, 0x02, 0x75}, {0x03, 0x10}},
        {setloc, {0x0A, 0x02, 0x00}, {0x03, 0x10}},
        {getStat, {0x01}, {0x03, 0x20}},
        {getTD, {0x1A}, {0x03, 0x10}},
        {getTD, {0x05}, {0x03, 0x10}},
        {test, {0x99}, {0x03, 0x10}},
        {test, {0x60, 0x01}, {0x03, 0x20}},
        {0x00, {}, {0x03, 0x40}},
        {0x18, {}, {0x03, 0x40}},
        {0x1F, {}, {0x03, 0x40}},
        {cd::pause, {}, {0x02}},
        {0x04, {}, {0x03, 0x80}}, // Forward while not playing
    };
    for (const Case& c : cases) {
        TempFolder temp;
        CdHarness h(temp, 20);
        h.command(c.command, c.parameters);
        const CdHarness::Answer a = h.next();
        EXPECT_EQ(a.type, c.answer.size() == 1 ? 3 : 5) << int(c.command);
        EXPECT_EQ(a.bytes, c.answer) << int(c.command);
    }
}

TEST(CdRomTest, RefusedCommandKeepsOrEmptiesTheParameters)
{
    TempFolder temp;
    CdHarness h(temp, 20);
    h.command(0x1F, {0x01, 0x02});
    h.next();
    EXPECT_EQ(h.cd.readRegister(0) & 0x08, 0); // parameters still there
    h.command(0x20);
    h.next();
    EXPECT_NE(h.cd.readRegister(0) & 0x08, 0);
    EXPECT_EQ(h.cd.counters().refusedCommands, 2u);
    EXPECT_EQ(h.cd.counters().lastRefused, 0x20);
}

TEST(CdRomTest, IdentificationAndTableOfContents)
{
    TempFolder temp;
    CdHarness h(temp, 1000, 500); // 1,000 data sectors, then 150 of INDEX 00 and 350 of audio
    struct Case {
        uint8_t command;
        Bytes parameters;
        Bytes answer;
    };
    const Case cases[] = {
        {getTN, {}, {0x02, 0x01, 0x02}},
        {getTD, {0x00}, {0x02, 0x00, 0x22}}, // 1,500 sectors + 150 = 00:22:00
        {getTD, {0x01}, {0x02, 0x00, 0x02}},
        {getTD, {0x02}, {0x02, 0x00, 0x17}}, // INDEX 01 at 1,150
        {test, {0x20}, {0x97, 0x01, 0x10, 0xC2}},
        {test, {0x04}, {0x02}},
        {test, {0x05}, {0x01, 0x01}},
        {test, {0x21}, {0x00}},
        {test, {0x22}, {'f', 'o', 'r', ' ', 'U', '/', 'C'}},
        {test, {0x23}, {'C', 'X', 'D', '2', '5', '4', '5', 'Q'}},
        {test, {0x60, 1, 2}, {0x00}},
        {test, {0x75}, {0x00, 0x00, 0x00, 0x00}},
        {0x0F, {}, {0x02, 0x00, 0x00, 0x00, 0x00}}, // Getparam
    };
    for (const Case& c : cases) {
        h.command(c.command, c.parameters);
        const CdHarness::Answer a = h.next();
        EXPECT_EQ(a.type, 3) << int(c.command);
        EXPECT_EQ(a.bytes, c.answer) << int(c.command) << " " << int(c.parameters.empty() ? 0 : c.parameters[0]);
    }

    h.command(getID);
    CdHarness::Answer a = h.next();
    EXPECT_EQ(a.bytes, Bytes{0x02});
    a = h.next();
    EXPECT_EQ(a.after, 18944u);
    EXPECT_EQ(a.type, 2);
    EXPECT_EQ(a.bytes, (Bytes{0x02, 0x00, 0x20, 0x00, 'S', 'C', 'E', 'A'}));
}

TEST(CdRomTest, GetlocPGivesTheHeadsTrackAndTimes)
{
    TempFolder temp;
    CdHarness h(temp, 1000, 500);
    h.command(setloc, {0x00, 0x03, 0x25}); // sector 100
    h.next();
    h.command(seekL);
    h.next();
    h.next();
    h.command(getlocP);
    CdHarness::Answer a = h.next();
    EXPECT_EQ(a.type, 3);
    // Track 1, index 1, 100 sectors into it (00:01:25), at 00:03:25.
    EXPECT_EQ(a.bytes, (Bytes{0x01, 0x01, 0x00, 0x01, 0x25, 0x00, 0x03, 0x25}));
    // GetlocL gives the header of the sector the seek ended on.
    h.command(0x10);
    a = h.next();
    EXPECT_EQ(a.bytes, (Bytes{0x00, 0x03, 0x25, 0x02, 0x00, 0x00, 0x08, 0x00}));
}

TEST(CdRomTest, OpeningAndClosingTheLid)
{
    TempFolder temp;
    CdHarness h(temp, 40);
    h.command(setloc, {0x00, 0x02, 0x00});
    h.next();
    h.command(readN);
    h.next();
    h.next(); // the first sector

    h.cd.openLid();
    CdHarness::Answer a = h.next();
    EXPECT_EQ(a.type, 5);
    EXPECT_EQ(a.bytes, (Bytes{0x11, 0x08}));
    EXPECT_EQ(h.cd.motor(), qv::CdRom::motorOff);
    EXPECT_FALSE(h.cd.lidSeen());
    h.command(getStat);
    a = h.next();
    EXPECT_EQ(a.after, 15000u); // no disc to wait for
    EXPECT_EQ(a.bytes, Bytes{0x10});
    EXPECT_TRUE(h.cd.lidSeen());
    h.command(readN);
    EXPECT_EQ(h.next().bytes, (Bytes{0x11, 0x80}));

    h.cd.closeLid();
    EXPECT_EQ(h.cd.motor(), qv::CdRom::motorSpinningUp);
    h.command(getID);
    EXPECT_EQ(h.next().bytes, (Bytes{0x11, 0x80})); // held until the spin-up ends
    h.command(getStat);
    EXPECT_EQ(h.next().bytes, Bytes{0x10});
    h.command(getStat);
    EXPECT_EQ(h.next().bytes, Bytes{0x00});
    h.run(33868800);
    h.command(getStat);
    EXPECT_EQ(h.next().bytes, Bytes{0x02});
    h.command(getID);
    h.next();
    EXPECT_EQ(h.next().type, 2);
}

TEST(CdRomTest, PortsAndInterruptLine)
{
    TempFolder temp;
    CdHarness h(temp, 20);
    // Seventeen parameters: the oldest is pushed out.
    h.select(0);
    for (int i = 1; i <= 17; ++i)
        h.cd.writeRegister(2, uint8_t(i));
    EXPECT_EQ(h.cd.readRegister(0) & 0x18, 0); // neither empty nor with room
    h.acknowledge(0x40);
    EXPECT_EQ(h.cd.readRegister(0) & 0x18, 0x18);

    // With interrupts disabled the answer arrives without an edge; enabling raises it.
    h.select(1);
    h.cd.writeRegister(2, 0x00);
    h.command(test, {0x21});
    EXPECT_EQ(h.untilInterrupt(30000), 0u);
    EXPECT_EQ(h.type(), 3);
    h.select(1);
    h.cd.writeRegister(2, 0x1F);
    EXPECT_EQ(h.untilInterrupt(1), 1u);
    // A one-byte answer read seventeen times.
    h.select(0);
    EXPECT_EQ(h.cd.readRegister(1), 0x00);
    EXPECT_EQ(h.cd.readRegister(0) & 0x20, 0);
    h.acknowledge();

    // A command written over a waiting one replaces it, timed from the first write.
    h.command(getStat);
    h.run(10000);
    h.command(test, {0x04});
    const CdHarness::Answer a = h.next();
    EXPECT_EQ(a.after, 15000u);
    EXPECT_EQ(a.bytes, Bytes{0x02});
    EXPECT_EQ(h.cd.counters().commands, 2u);
}

} // namespace

namespace {

TEST(CdRomTest, GetQGivesTableOfContentsEntries)
{
    struct Case {
        uint8_t point;
        Bytes answer;
    };
    const Case cases[] = {
        {0xA0, {0x41, 0x00, 0xA0, 0, 0, 0, 0, 0x01, 0x20, 0x00, 0x00}},
        {0xA1, {0x01, 0x00, 0xA1, 0, 0, 0, 0, 0x02, 0x00, 0x00, 0x00}},
        {0xA2, {0x01, 0x00, 0xA2, 0, 0, 0, 0, 0x00, 0x22, 0x00, 0x00}},
        {0x02, {0x01, 0x00, 0x02, 0, 0, 0, 0, 0x00, 0x17, 0x25, 0x00}},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        CdHarness h(temp, 1000, 500);
        h.command(0x1D, {0x01, c.point});
        EXPECT_EQ(h.next().bytes, Bytes{0x02});
        const CdHarness::Answer a = h.next();
        EXPECT_EQ(a.type, 2);
        // A revolution's wait at sector 0 (one sector time) and one sector time more.
        EXPECT_EQ(a.after, 2 * sectorTime);
        EXPECT_EQ(a.bytes, c.answer) << int(c.point);
    }
}

} // namespace
