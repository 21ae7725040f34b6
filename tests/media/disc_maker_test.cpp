#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "console/cd_audio_sink.h"
#include "console/cdrom_harness.h"
#include "console/disc_maker.h"
#include "tune.h"
#include "xa_encoder.h"
#include "xa_file.h"

namespace {

using Bytes = std::vector<uint8_t>;
using qv::test::CdHarness;
using qv::test::TempFolder;

constexpr uint8_t setloc = 0x02, play = 0x03, setfilter = 0x0D, setmode = 0x0E, readS = 0x1B;

// Keeps what the drive sends to the sound side.
class KeepingSink : public qv::CdAudioSink {
public:
    void cdAudioSector(const uint8_t* raw, bool) override { audio.emplace_back(raw, raw + 2352); }
    void xaSector(const uint8_t* data, uint8_t coding) override
    {
        xa.emplace_back(data, data + qv::XaEncoder::blockSize);
        codings.push_back(coding);
    }
    void restartXa() override {}
    void setCdVolume(const uint8_t*, bool, bool) override {}
    std::vector<Bytes> audio;
    std::vector<Bytes> xa;
    Bytes codings;
};

uint8_t bcd(uint32_t value)
{
    return uint8_t((value / 10) << 4 | value % 10);
}

Bytes msf(uint32_t sector)
{
    const uint32_t a = sector + 150;
    return {bcd(a / 4500), bcd(a / 75 % 60), bcd(a % 75)};
}

std::string asString(const Bytes& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Ticks the drive in steps, acknowledging every answer, until the sink holds enough.
void runUntil(CdHarness& h, const std::function<bool()>& done)
{
    for (int step = 0; step < 40000 && !done(); ++step) {
        uint16_t bits = 0;
        h.cd.tick(2000, bits);
        if (h.type() != 0) {
            h.response();
            h.acknowledge();
        }
    }
}

struct Made {
    std::vector<qv::XaChannel> channels;
    Bytes xaFile;
    Bytes tune;
};

Made makeMedia()
{
    Made made;
    for (uint32_t c = 0; c < 2; ++c) {
        qv::Tune tune = qv::raceTune();
        tune.notes.resize(c + 1);
        qv::XaEncoder encoder(true);
        const std::vector<int16_t> samples = qv::renderTune(tune, 37800, 3 * 2016 / 37800.0);
        made.channels.push_back({encoder.codingByte(false), encoder.encode(samples, samples)});
    }
    made.xaFile = qv::writeXaFile(made.channels, 1);
    for (const int16_t s : qv::renderTune(qv::titleTune(), 44100, 0.9))
        for (int side = 0; side < 2; ++side)
            made.tune.insert(made.tune.end(), {uint8_t(uint16_t(s)), uint8_t(uint16_t(s) >> 8)});
    return made;
}

TEST(DiscMakerTest, XaFileBecomesRawForm2SectorsOfItsDirectoryEntry)
{
    TempFolder temp;
    const Made made = makeMedia();
    ASSERT_EQ(made.xaFile.size(), 6u * qv::xa::sectorSize);
    const std::string options = "--xa music.xa='" + temp.write("music.xa", asString(made.xaFile)) + "'";
    const std::string base = qv::test::makeDisc(temp, {{"README.TXT", "a demo disc\n"}}, options);
    CdHarness h(base + ".cue");
    std::string reason;
    ASSERT_TRUE(h.disc.checkIso(reason)) << reason;
    const qv::Disc::DirEntry* entry = h.disc.findFile("MUSIC.XA");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->size, 6u * 2048);
    for (uint32_t i = 0; i < 6; ++i) {
        uint8_t raw[2352];
        ASSERT_TRUE(h.disc.readSector(entry->firstSector + i, raw));
        EXPECT_EQ(Bytes(raw + 12, raw + 15), msf(entry->firstSector + i)) << "sector " << i;
        EXPECT_EQ(raw[15], 2);
        EXPECT_EQ(std::memcmp(raw + 16, &made.xaFile[i * qv::xa::sectorSize], qv::xa::sectorSize), 0) << "sector " << i;
    }
    // The other files stay readable as before.
    std::vector<uint8_t> readme;
    ASSERT_TRUE(h.disc.readFile("README.TXT", readme));
    EXPECT_EQ(asString(readme), "a demo disc\n");
}

TEST(DiscMakerTest, TheDriveStreamsOneXaChannelAndPlaysTheTuneTrack)
{
    TempFolder temp;
    const Made made = makeMedia();
    const std::string options = "--xa MUSIC.XA='" + temp.write("music.xa", asString(made.xaFile)) + "' --audio-file '" +
                                temp.write("tune.raw", asString(made.tune)) + "'";
    const std::string base = qv::test::makeDisc(temp, {{"README.TXT", "a demo disc\n"}}, options);
    CdHarness h(base + ".cue");
    std::string reason;
    ASSERT_TRUE(h.disc.checkIso(reason)) << reason;
    const qv::Disc::DirEntry* entry = h.disc.findFile("MUSIC.XA");
    ASSERT_NE(entry, nullptr);
    KeepingSink sink;
    h.cd.connectAudio(&sink);

    // Channel 1 of file 1, at double speed, from the file's first sector.
    h.command(setfilter, {1, 1});
    h.next();
    h.command(setmode, {0xC8});
    h.next();
    h.command(setloc, msf(entry->firstSector));
    h.next();
    h.command(readS);
    runUntil(h, [&] { return sink.xa.size() >= 3 || h.cd.counters().highestSector > entry->firstSector + 8; });
    ASSERT_EQ(sink.xa.size(), 3u);
    for (std::size_t b = 0; b < 3; ++b) {
        EXPECT_EQ(sink.xa[b], made.channels[1].blocks[b]) << "block " << b;
        EXPECT_EQ(sink.codings[b], 0x01);
    }
    EXPECT_EQ(h.cd.counters().xaSectors, 3u);

    // The tune's track: its sectors are the tune's bytes, padded with silence.
    ASSERT_EQ(h.disc.tracks().size(), 2u);
    const qv::Disc::Track& track = h.disc.tracks()[1];
    EXPECT_TRUE(track.audio);
    EXPECT_EQ(track.endSector - track.index1Sector, (made.tune.size() + 2351) / 2352);
    h.command(setmode, {0x01});
    h.next();
    h.command(play, {0x02});
    runUntil(h, [&] { return sink.audio.size() >= 4; });
    ASSERT_GE(sink.audio.size(), 4u);
    for (std::size_t s = 0; s < 4; ++s)
        EXPECT_EQ(std::memcmp(sink.audio[s].data(), &made.tune[s * 2352], 2352), 0) << "sector " << s;
    uint8_t last[2352];
    ASSERT_TRUE(h.disc.readSector(track.endSector - 1, last));
    const std::size_t tail = made.tune.size() % 2352;
    ASSERT_NE(tail, 0u) << "the tune fills its last sector";
    EXPECT_EQ(std::memcmp(last, &made.tune[made.tune.size() - tail], tail), 0);
    EXPECT_TRUE(std::all_of(last + tail, last + 2352, [](uint8_t b) { return b == 0; }));
}

} // namespace
