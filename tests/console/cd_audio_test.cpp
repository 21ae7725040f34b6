#include <gtest/gtest.h>

#include <memory>

#include "console/cd_audio.h"
#include "spu_test_support.h"

namespace {

using qv::CdAudio;
using spu_test::drain;
using spu_test::run;

// A raw audio sector whose pair i is (left(i), right(i)).
std::vector<uint8_t> audioSector(int (*left)(int), int (*right)(int))
{
    std::vector<uint8_t> raw(CdAudio::rawSectorSize, 0);
    for (int i = 0; i < 588; ++i) {
        const uint16_t l = uint16_t(left(i)), r = uint16_t(right(i));
        raw[size_t(4 * i)] = uint8_t(l);
        raw[size_t(4 * i + 1)] = uint8_t(l >> 8);
        raw[size_t(4 * i + 2)] = uint8_t(r);
        raw[size_t(4 * i + 3)] = uint8_t(r >> 8);
    }
    return raw;
}

int rampLeft(int i)
{
    return 100 * i - 29000;
}

int rampRight(int i)
{
    return 3000 - 50 * i;
}

// An XA block of one mono 4-bit unit sample of -32,768 (nibble 8, shift 0, filter 0).
std::vector<uint8_t> impulseBlock()
{
    std::vector<uint8_t> block(qv::XaDecoder::blockSize, 0);
    block[16] = 0x08;
    return block;
}

// A raw mode-2 XA audio sector of a file and channel.
std::vector<uint8_t> xaSector(uint8_t file, uint8_t channel, uint8_t submode = 0x64)
{
    std::vector<uint8_t> raw(CdAudio::rawSectorSize, 0);
    raw[15] = 2;
    raw[16] = file;
    raw[17] = channel;
    raw[18] = submode;
    raw[19] = 0x00;
    return raw;
}

class CdAudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        audio.connect(&spu);
        spu.ringOn = true;
        spu.writeRegister(0x1AA, 0xC001); // CD audio on
        spu.writeRegister(0x180, 0x3FFF);
        spu.writeRegister(0x182, 0x3FFF);
        spu.writeRegister(0x1B0, 0x7FFF);
        spu.writeRegister(0x1B2, 0x4000);
    }

    // The path of a CD value through the unit's CD volume and the main volume.
    static int16_t heard(int64_t value, int64_t cdVolume)
    {
        return int16_t((0x7FFE * ((cdVolume * value) >> 15)) >> 15);
    }

    std::unique_ptr<qv::Spu> unit = std::make_unique<qv::Spu>();
    qv::Spu& spu = *unit;
    std::unique_ptr<CdAudio> audioUnit = std::make_unique<CdAudio>();
    CdAudio& audio = *audioUnit;
};

TEST_F(CdAudioTest, CdDaSectorReachesTheRingAtTheCdVolumes)
{
    audio.setPendingVolume(CdAudio::leftToLeft, 0x40);
    audio.setPendingVolume(CdAudio::leftToRight, 0x20);
    audio.setPendingVolume(CdAudio::rightToRight, 0x80);
    audio.setPendingVolume(CdAudio::rightToLeft, 0x10);
    audio.applyVolumes(0x20);
    audio.sendCdAudio(audioSector(rampLeft, rampRight).data(), false);
    EXPECT_EQ(spu.cdValuesWaiting(), 2u * 588);
    run(spu, 588);
    const std::vector<int16_t> out = drain(spu);
    ASSERT_EQ(out.size(), 2u * 588);
    for (int i = 0; i < 588; ++i) {
        const int l = rampLeft(i), r = rampRight(i);
        const int cdL = ((l * 0x40) >> 7) + ((r * 0x10) >> 7);
        const int cdR = ((l * 0x20) >> 7) + ((r * 0x80) >> 7);
        ASSERT_EQ(out[size_t(2 * i)], heard(cdL, 0x7FFF)) << "pair " << i;
        ASSERT_EQ(out[size_t(2 * i + 1)], heard(cdR, 0x4000)) << "pair " << i;
    }
    EXPECT_EQ(spu.stats.cdStarved, 0u);
}

TEST_F(CdAudioTest, DoubleSpeedSendsEverySecondPair)
{
    audio.sendCdAudio(audioSector(rampLeft, rampRight).data(), true);
    EXPECT_EQ(spu.cdValuesWaiting(), 2u * 294);
    run(spu, 2);
    const std::vector<int16_t> out = drain(spu);
    EXPECT_EQ(out[2], heard(rampLeft(2), 0x7FFF));
}

TEST_F(CdAudioTest, MuteSilencesButStillConsumesPairs)
{
    audio.setMute(true);
    EXPECT_TRUE(audio.muted());
    audio.sendCdAudio(audioSector(rampLeft, rampRight).data(), false);
    run(spu, 100);
    for (int16_t v : drain(spu))
        ASSERT_EQ(v, 0);
    EXPECT_EQ(spu.cdValuesWaiting(), 2u * 488);
    audio.setMute(false);
    run(spu, 1);
    EXPECT_EQ(drain(spu)[0], heard(rampLeft(100), 0x7FFF));
}

TEST_F(CdAudioTest, XaSectorGivesTheResampledSamples)
{
    audio.decodeXaSector(impulseBlock().data(), 0x00); // mono, 4-bit, 37,800 Hz
    EXPECT_EQ(audio.decodedLeft().size(), 4032u);
    EXPECT_EQ(audio.playTime(), 3612672);
    EXPECT_EQ(audio.xaPairsSent, 4704u); // 4,032 inputs, seven outputs for every six
    EXPECT_EQ(spu.cdValuesWaiting(), 2u * 4704);
    run(spu, 14);
    const std::vector<int16_t> out = drain(spu);
    // The impulse through taps 6 then 12 of the seven phases.
    const int expected[14] = {-10, 19, -31, 27, -107, 235, -347, 266, 67, -1272, 4532, -26516, -15367, 5882};
    for (size_t n = 0; n < 14; ++n) {
        EXPECT_EQ(out[2 * n], heard(expected[n], 0x7FFF)) << n;
        EXPECT_EQ(out[2 * n + 1], heard(expected[n], 0x4000)) << n;
    }
}

TEST_F(CdAudioTest, HalfRateXaIsDoubledBeforeResampling)
{
    audio.decodeXaSector(impulseBlock().data(), 0x04); // 18,900 Hz
    EXPECT_EQ(audio.playTime(), 7225344);
    EXPECT_EQ(audio.xaPairsSent, 9408u);
    run(spu, 1);
    EXPECT_EQ(drain(spu)[0], heard(-(10 - 2), 0x7FFF)); // the impulse twice: taps 6 and 5
}

TEST_F(CdAudioTest, StereoXaHalvesThePlayTime)
{
    audio.decodeXaSector(impulseBlock().data(), 0x01);
    EXPECT_EQ(audio.decodedLeft().size(), 2016u);
    EXPECT_EQ(audio.decodedRight().size(), 2016u);
    EXPECT_EQ(audio.playTime(), 1806336);
    EXPECT_EQ(audio.lastCoding(), 0x01);
}

TEST_F(CdAudioTest, XaMuteGivesSilenceButKeepsThePlayTime)
{
    audio.applyVolumes(0x01);
    EXPECT_TRUE(audio.xaMuted());
    audio.decodeXaSector(impulseBlock().data(), 0x00);
    EXPECT_EQ(audio.playTime(), 3612672);
    for (int16_t v : audio.decodedLeft())
        ASSERT_EQ(v, 0);
    EXPECT_TRUE(audio.xaPlaying());
    audio.advance(3612672);
    EXPECT_FALSE(audio.xaPlaying());
}

TEST_F(CdAudioTest, FullCdInputDropsCdDaSilentlyAndCountsDroppedXa)
{
    for (int i = 0; i < 32768; ++i)
        spu.pushCdSample(0, 0);
    audio.sendCdAudio(audioSector(rampLeft, rampRight).data(), false);
    EXPECT_EQ(spu.stats.cdPairsIn, 32768u);
    audio.decodeXaSector(impulseBlock().data(), 0x00);
    EXPECT_EQ(audio.xaPairsSent, 0u);
    EXPECT_EQ(audio.xaPairsDropped, 4704u);
}

TEST_F(CdAudioTest, XaStreamLocksToItsFileAndChannel)
{
    const CdAudio::XaFilter noFilter;
    EXPECT_FALSE(audio.playXaSector(xaSector(1, 0xFF).data(), noFilter)); // channel 0xFF never locks unfiltered
    EXPECT_TRUE(audio.playXaSector(xaSector(1, 2).data(), noFilter));
    EXPECT_FALSE(audio.playXaSector(xaSector(1, 3).data(), noFilter));
    EXPECT_TRUE(audio.playXaSector(xaSector(1, 2, 0xE4).data(), noFilter)); // end of file: unlocks
    EXPECT_TRUE(audio.playXaSector(xaSector(1, 3).data(), noFilter));
    audio.releaseXaLock();

    const CdAudio::XaFilter filter{true, 1, 0xFF};
    EXPECT_FALSE(audio.playXaSector(xaSector(1, 2).data(), filter));
    EXPECT_TRUE(audio.playXaSector(xaSector(1, 0xFF).data(), filter));
    std::vector<uint8_t> data = xaSector(1, 0xFF, 0x08); // not real-time audio
    EXPECT_FALSE(audio.playXaSector(data.data(), filter));
    EXPECT_EQ(audio.xaSectors, 4u);
}

TEST_F(CdAudioTest, SoundMapUploadDecodesAFullBlockAndCountsItsPlayTime)
{
    audio.soundMapRequest(0x60);
    audio.setSoundMapCoding(0x01);
    EXPECT_TRUE(audio.soundMapWantsData());
    const std::vector<uint8_t> block = impulseBlock();
    for (size_t i = 0; i + 1 < block.size(); ++i)
        ASSERT_FALSE(audio.soundMapByte(block[i]));
    EXPECT_TRUE(audio.soundMapByte(block.back()));
    EXPECT_FALSE(audio.soundMapWantsData());
    EXPECT_FALSE(audio.soundMapByte(0)); // the upload is off now
    EXPECT_EQ(audio.lastCoding(), 0x01);
    EXPECT_EQ(audio.xaSectors, 1u);
    EXPECT_FALSE(audio.advance(1806335));
    EXPECT_TRUE(audio.advance(1));
    EXPECT_FALSE(audio.advance(1000));

    audio.soundMapRequest(0x60);
    audio.soundMapByte(1);
    audio.soundMapAcknowledge();
    EXPECT_FALSE(audio.soundMapWantsData());
    audio.soundMapRequest(0x20); // bit 5 alone: emptied and off
    EXPECT_FALSE(audio.soundMapWantsData());
}

TEST_F(CdAudioTest, ControllerSinkPassesVolumesAndSectors)
{
    qv::CdAudioSink& sink = audio;
    const uint8_t volumes[4] = {0x40, 0x00, 0x80, 0x00};
    sink.setCdVolume(volumes, false, true);
    EXPECT_TRUE(audio.xaMuted());
    EXPECT_EQ(audio.appliedVolumeBytes()[0], 0x40);
    sink.cdAudioSector(audioSector(rampLeft, rampRight).data(), false);
    run(spu, 1);
    EXPECT_EQ(drain(spu)[0], heard((rampLeft(0) * 0x40) >> 7, 0x7FFF));
    sink.xaSector(impulseBlock().data(), 0x00);
    EXPECT_EQ(audio.xaSectors, 1u);
    sink.restartXa();
}

TEST_F(CdAudioTest, NothingIsSentWithoutASoundUnit)
{
    CdAudio alone;
    alone.sendCdAudio(audioSector(rampLeft, rampRight).data(), false);
    alone.decodeXaSector(impulseBlock().data(), 0x00);
    alone.applyVolumes(0x20);
    EXPECT_EQ(alone.xaSectors, 1u);
    EXPECT_EQ(alone.xaPairsSent + alone.xaPairsDropped, 0u);
    EXPECT_EQ(alone.playTime(), 3612672);
}

} // namespace
