#include <gtest/gtest.h>

#include "console/cd_audio_sink.h"
#include "console/cdrom_harness.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qv::test::CdHarness;
using qv::test::TempFolder;

using namespace qv::test::cd;

// Records what the controller sends to the sound side.
class RecordingSink : public qv::CdAudioSink {
public:
    void cdAudioSector(const uint8_t* raw, bool doubleSpeed) override
    {
        ++audioSectors;
        firstByte = raw[0];
        lastDoubleSpeed = doubleSpeed;
    }
    void xaSector(const uint8_t*, uint8_t) override { ++xaSectors; }
    void restartXa() override { ++restarts; }
    void setCdVolume(const uint8_t volumes[4], bool mute, bool) override
    {
        lastVolumes.assign(volumes, volumes + 4);
        muted = mute;
    }
    int audioSectors = 0;
    int xaSectors = 0;
    int restarts = 0;
    uint8_t firstByte = 0;
    bool lastDoubleSpeed = false;
    Bytes lastVolumes;
    bool muted = false;
};

void seekTo(CdHarness& h, const Bytes& time)
{
    h.command(setloc, time);
    h.next();
    h.command(seekL);
    h.next();
    EXPECT_EQ(h.next().type, 2);
}

TEST(CdRomDriveTest, SeekTimesFollowDistanceAndRevolution)
{
    struct Case {
        Bytes to;
        uint64_t cycles;
    };
    // From an idle head on sector 1,000 (8 sectors a revolution there).
    const Case cases[] = {
        {{0x00, 0x15, 0x30}, 5 * sectorTime}, // 1,005: read up to it
        {{0x00, 0x15, 0x26}, 2 * sectorTime}, // 1,001
        {{0x00, 0x15, 0x20}, 3 * sectorTime}, // 995: wait for it to come round
        {{0x00, 0x02, 0x00}, 3386880},        // 0, far
        {{0x01, 0x00, 0x00}, 3386880},        // 4,350
    };
    for (const Case& c : cases) {
        TempFolder temp;
        CdHarness h(temp, 8000);
        seekTo(h, {0x00, 0x15, 0x25}); // sector 1,000
        h.command(setloc, c.to);
        h.next();
        h.command(seekL);
        h.next();
        const CdHarness::Answer a = h.next();
        EXPECT_EQ(a.type, 2);
        EXPECT_EQ(a.after, c.cycles) << int(c.to[1]) << ":" << int(c.to[2]);
    }
}

// The drive's time to its next event is never later than the event: waited for by
// events, every answer comes at the cycle it comes at when the controller runs every cycle.
TEST(CdRomDriveTest, AnswersComeAtTheSameCycleWaitedForByEvents)
{
    struct Step {
        uint8_t command;
        Bytes parameters;
        int answers;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"GetStat", {{getStat, {}, 1}}},
        {"seek", {{setloc, {0x00, 0x15, 0x25}, 1}, {seekL, {}, 2}}},
        {"read", {{setloc, {0x00, 0x02, 0x10}, 1}, {readN, {}, 5}, {stop, {}, 2}}},
        {"double-speed read", {{setmode, {0x80}, 1}, {setloc, {0x00, 0x05, 0x00}, 1}, {readN, {}, 2}}},
        {"init", {{init, {}, 2}, {getStat, {}, 1}}},
        {"play", {{setmode, {0x04}, 1}, {play, {0x02}, 2}}},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        CdHarness byCycle(temp, 400, 300);
        CdHarness byEvent(temp, 400, 300);
        byCycle.watching = true;
        byEvent.byEvents = true;
        for (const Step& step : c.steps) {
            byCycle.command(step.command, step.parameters);
            byEvent.command(step.command, step.parameters);
            for (int i = 0; i < step.answers; ++i) {
                const CdHarness::Answer want = byCycle.next(60'000'000);
                const CdHarness::Answer got = byEvent.next(60'000'000);
                EXPECT_NE(want.after, 0u) << c.name << " " << i;
                EXPECT_EQ(got.after, want.after) << c.name << " command " << int(step.command) << " answer " << i;
                EXPECT_EQ(got.type, want.type) << c.name;
                EXPECT_EQ(got.bytes, want.bytes) << c.name;
            }
        }
    }
}

TEST(CdRomDriveTest, PlayingSendsAudioAndReportsPositions)
{
    TempFolder temp;
    CdHarness h(temp, 1000, 500);
    RecordingSink sink;
    h.cd.connectAudio(&sink);
    h.command(setmode, {0x04}); // Report
    h.next();
    h.command(play, {0x02});
    EXPECT_EQ(h.next().bytes, Bytes{0x02});
    const CdHarness::Answer report = h.next();
    EXPECT_EQ(report.type, 1);
    ASSERT_EQ(report.bytes.size(), 8u);
    // Sector 1,210, 60 sectors after the held-back ones: track 2, index 1, and with an odd
    // tens digit of the frame (00:18:10) the relative time, its second marked.
    EXPECT_EQ(report.bytes[0], 0x82);
    EXPECT_EQ(report.bytes[1], 0x02);
    EXPECT_EQ(report.bytes[2], 0x01);
    EXPECT_EQ(Bytes(report.bytes.begin() + 3, report.bytes.begin() + 6), (Bytes{0x00, 0x80, 0x60}));
    // The peak of the left samples (0x1010), its second even.
    EXPECT_EQ(report.bytes[6], 0x10);
    EXPECT_EQ(report.bytes[7], 0x10);
    EXPECT_EQ(sink.audioSectors, 61);
    EXPECT_EQ(h.cd.counters().cdAudioSectors, 61u);
    EXPECT_EQ(sink.firstByte, 0x10);
    EXPECT_FALSE(sink.lastDoubleSpeed);
    EXPECT_GE(sink.restarts, 1);
    EXPECT_EQ(h.cd.counters().reportsStored, 1u);
}

TEST(CdRomDriveTest, ReadingAnAudioTrackWithoutCdDaStops)
{
    TempFolder temp;
    CdHarness h(temp, 1000, 500);
    h.command(setloc, {0x00, 0x17, 0x50}); // sector 1,175, audio
    h.next();
    h.command(readN);
    h.next();
    const CdHarness::Answer a = h.next();
    EXPECT_EQ(a.type, 5);
    EXPECT_EQ(a.bytes, (Bytes{0x06, 0x04}));
}

TEST(CdRomDriveTest, InitWrittenAgainBeforeItsAnswerGivesNoAnswer)
{
    TempFolder temp;
    CdHarness h(temp, 40);
    h.command(init);
    CdHarness::Answer a = h.next();
    EXPECT_EQ(a.after, 81102u);
    EXPECT_EQ(a.type, 3);
    h.command(init);
    a = h.next();
    EXPECT_EQ(a.type, 2);
    EXPECT_EQ(a.after, 4000000u); // from the first Init; the second one said nothing
}

TEST(CdRomDriveTest, SetmodeBetweenStopAndItsAnswerCancelsIt)
{
    TempFolder temp;
    CdHarness h(temp, 40);
    h.command(stop);
    EXPECT_EQ(h.next().bytes, Bytes{0x02}); // braking
    h.command(setmode, {0x00});
    h.next();
    EXPECT_EQ(h.untilInterrupt(14000000), 0u);
    EXPECT_EQ(h.cd.motor(), qv::CdRom::motorOff);

    h.command(stop);
    CdHarness::Answer a = h.next();
    EXPECT_EQ(a.bytes, Bytes{0x00});
    a = h.next();
    EXPECT_EQ(a.type, 2);
    EXPECT_EQ(a.after, 13548u); // ready after 7,547 cycles, held by the pause after the acknowledgement
}

TEST(CdRomDriveTest, TwoSectorsWhileTheFirstIsUnacknowledgedLoseTheFirst)
{
    TempFolder temp;
    CdHarness h(temp, 40);
    h.command(setloc, {0x00, 0x02, 0x10});
    h.next();
    h.command(readN);
    h.next();
    EXPECT_NE(h.untilInterrupt(20 * sectorTime), 0u); // sector 10, left unacknowledged
    h.run(2 * sectorTime);                            // 11 and 12 arrive meanwhile
    h.acknowledge();
    EXPECT_EQ(h.cd.counters().skippedSectors, 1u);
    h.dmaSector();
    const CdHarness::Answer a = h.next();
    EXPECT_EQ(a.type, 1);
    EXPECT_EQ(a.after, 13548u); // the pause after an acknowledgement
    EXPECT_EQ(h.dmaSector(), qv::test::userData(12));
}

TEST(CdRomDriveTest, SoundMapUploadGoesToTheSoundSide)
{
    TempFolder temp;
    CdHarness h(temp, 40);
    RecordingSink sink;
    h.cd.connectAudio(&sink);
    h.select(1);
    h.cd.writeRegister(2, 0x18); // interrupt flags only
    h.select(2);
    h.cd.writeRegister(1, 0x00); // mono, 37,800 Hz, 4-bit
    h.select(0);
    h.cd.writeRegister(3, 0x60);
    EXPECT_EQ(h.untilInterrupt(1), 1u);
    EXPECT_NE(h.cd.readRegister(0) & 0x40, 0); // wants sound-map bytes
    h.acknowledge(0x18);
    h.select(1);
    for (int i = 0; i < 2304; ++i)
        h.cd.writeRegister(1, uint8_t(i));
    EXPECT_EQ(sink.xaSectors, 1);
    EXPECT_EQ(h.untilInterrupt(1), 1u);        // flag bit 4 again at the last byte
    EXPECT_NE(h.cd.readRegister(0) & 0x04, 0); // playing the decoded block
    h.acknowledge(0x10);
    // Bit 3 when the block has played, 3,612,672 cycles after its last byte (one has run).
    EXPECT_EQ(h.untilInterrupt(4000000), 3612672u - 1);
    h.select(1);
    EXPECT_EQ(h.cd.readRegister(3) & 0x18, 0x08);

    h.command(0x0B); // Mute
    h.next();
    EXPECT_TRUE(sink.muted);
    EXPECT_EQ(sink.lastVolumes, (Bytes{0x80, 0x00, 0x80, 0x00}));
}

TEST(CdRomDriveTest, StateTextDescribesTheDrive)
{
    TempFolder temp;
    CdHarness h(temp, 40);
    EXPECT_EQ(h.cd.stateText(), "motor on  head idle at 0 (hold 0, setloc 0)  speed change 0  cause 0  status 02");
    h.command(setloc, {0x00, 0x02, 0x10});
    EXPECT_EQ(h.cd.stateText(),
              "motor on  head idle at 0 (hold 0, setloc 0)  speed change 0  cause 0  command waiting  status 02");
    h.next();
    EXPECT_EQ(h.cd.stateText(),
              "motor on  head idle at 0 (hold 0, setloc 10 pending)  speed change 0  cause 0  status 02");
    h.command(getStat);
    h.untilInterrupt(30000);
    EXPECT_EQ(h.cd.stateText(),
              "motor on  head idle at 0 (hold 0, setloc 10 pending)  speed change 0  cause 3  status 02");
}

} // namespace
