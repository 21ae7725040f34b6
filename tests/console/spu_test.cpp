#include <gtest/gtest.h>

#include <memory>

#include "spu_test_support.h"

namespace {

using spu_test::drain;
using spu_test::load;
using spu_test::ramHalf;
using spu_test::run;

class SpuTest : public ::testing::Test {
protected:
    std::unique_ptr<qv::Spu> unit = std::make_unique<qv::Spu>();
    qv::Spu& spu = *unit;
};

TEST_F(SpuTest, StatusWordMirrorsControlAndTransferState)
{
    spu.writeRegister(0x1AA, 0x0030);
    EXPECT_EQ(spu.readRegister(0x1AE), 0x02B0);
    spu.writeRegister(0x1AA, 0x0025);
    EXPECT_EQ(spu.readRegister(0x1AE), 0x01A5);
    spu.writeRegister(0x1A8, 0x1234); // the data port keeps the unit busy for a while
    EXPECT_EQ(spu.readRegister(0x1AE) & 0x400, 0x400);
    run(spu, 1);
    EXPECT_EQ(spu.readRegister(0x1AE) & 0x400, 0);
}

TEST_F(SpuTest, RegistersReadBackAsTheirFields)
{
    struct Case {
        uint32_t offset;
        uint16_t written;
        uint16_t read;
    };
    const Case cases[] = {
        {0x184, 0x1111, 0x1111}, {0x1A0, 0xBEEF, 0xBEEF}, {0x1A2, 0x1234, 0x1234}, {0x1A8, 0x5555, 0xFFFF},
        {0x1B0, 0x7FFF, 0x7FFF}, {0x19C, 0xFFFF, 0x0000}, {0x1C0, 0x00AB, 0x00AB}, {0x1FE, 0x8000, 0x8000},
        {0x266, 0x4242, 0x4242}, {0x300, 0x1234, 0x0000}, {0x018, 0xABCD, 0xABCD},
    };
    for (const Case& c : cases) {
        spu.writeRegister(c.offset, c.written);
        EXPECT_EQ(spu.readRegister(c.offset), c.read) << std::hex << c.offset;
    }
    spu.writeRegister(0x180, 0x3000);
    EXPECT_EQ(spu.readRegister(0x1B8), 0x6000); // the main volume's level in force
    spu.writeRegister(0x1BA, 0x1357);
    EXPECT_EQ(spu.readRegister(0x1BA), 0x1357);
    spu.writeRegister(0x10, 0x2000); // voice 1's left volume
    EXPECT_EQ(spu.readRegister(0x204), 0x4000);
    EXPECT_EQ(spu.stats.registerWrites[0x1A8 >> 1], 1u);
    EXPECT_EQ(spu.stats.registerReads[0x1B8 >> 1], 1u);
}

TEST_F(SpuTest, SampleClockKeepsTheCyclesLeftOver)
{
    uint16_t bits = 0;
    spu.tick(768 * 3 + 5, bits);
    EXPECT_EQ(spu.stats.samples, 3u);
    spu.tick(762, bits);
    EXPECT_EQ(spu.stats.samples, 3u);
    spu.tick(1, bits);
    EXPECT_EQ(spu.stats.samples, 4u);
    spu.tick(768 * 20000, bits); // far too long: capped at 8,192 samples
    EXPECT_EQ(spu.stats.samples, 4u + 8192u);
}

TEST_F(SpuTest, DataPortWrapsAtTheEndOfSoundRam)
{
    spu.writeRegister(0x1A6, 0xFFFF); // byte 0x7FFF8
    for (uint16_t v : {0x1111, 0x2222, 0x3333, 0x4444, 0x5555})
        spu.writeRegister(0x1A8, v);
    EXPECT_EQ(ramHalf(spu, 0x7FFF8), 0x1111);
    EXPECT_EQ(ramHalf(spu, 0x7FFFE), 0x4444);
    EXPECT_EQ(ramHalf(spu, 0x0), 0x5555);
    EXPECT_EQ(spu.stats.manualWrites, 5u);
}

TEST_F(SpuTest, DmaWritesAndReadsWordsLowHalfFirst)
{
    spu.writeRegister(0x1A6, 0x0100);
    spu.dmaWrite(0xAAAABBBB);
    spu.dmaWrite(0xCCCCDDDD);
    EXPECT_EQ(uint16_t(ramHalf(spu, 0x800)), 0xBBBB);
    EXPECT_EQ(uint16_t(ramHalf(spu, 0x802)), 0xAAAA);
    spu.writeRegister(0x1A6, 0x0100);
    EXPECT_EQ(spu.dmaRead(), 0xAAAABBBBu);
    EXPECT_EQ(spu.dmaRead(), 0xCCCCDDDDu);
    EXPECT_EQ(spu.stats.dmaWords, 2u);
    EXPECT_EQ(spu.stats.dmaReads, 2u);
}

TEST_F(SpuTest, DmaReadAtTheInterruptAddressRaisesTheInterrupt)
{
    spu.writeRegister(0x1AA, 0x8040);
    spu.writeRegister(0x1A4, 0x0101);
    spu.writeRegister(0x1A6, 0x0100);
    spu.dmaRead();
    spu.dmaRead();
    EXPECT_EQ(spu.stats.irqs, 0u);
    spu.dmaRead();
    EXPECT_EQ(spu.stats.irqs, 1u);
    uint16_t bits = 0;
    spu.tick(0, bits);
    EXPECT_EQ(bits, 0x200);
}

TEST_F(SpuTest, CaptureRaisesTheInterruptOnceUntilAcknowledged)
{
    spu.writeRegister(0x1AA, 0xC040);
    spu.writeRegister(0x1A4, 0x0800 / 8); // voice 1's capture buffer
    EXPECT_EQ(run(spu, 1), 0x200);
    EXPECT_EQ(run(spu, 1024), 0);
    EXPECT_EQ(spu.stats.irqs, 1u);
    spu.writeRegister(0x1AA, 0xC000);
    spu.writeRegister(0x1AA, 0xC040);
    EXPECT_EQ(run(spu, 512), 0x200);
    EXPECT_EQ(spu.stats.irqs, 2u);
    EXPECT_EQ(spu.readRegister(0x1AE) & 0x800, 0); // halfway mark of the capture buffers
    run(spu, 256);
    EXPECT_EQ(spu.readRegister(0x1AE) & 0x800, 0x800);
}

TEST_F(SpuTest, KeyOnAndOffTogetherKeyTheVoiceOn)
{
    spu.writeRegister(0x1AA, 0xC000);
    spu.writeRegister(0x08, 0x0000); // attack rate 0
    spu.writeRegister(0x188, 1);
    spu.writeRegister(0x18C, 1);
    run(spu, 2);
    EXPECT_EQ(spu.stats.keyOns, 1u);
    EXPECT_EQ(spu.stats.keyOffs, 1u);
    EXPECT_EQ(spu.stats.voiceKeyOns[0], 1u);
    EXPECT_EQ(spu.readRegister(0x0C), 14336); // attacking
    EXPECT_EQ(spu.readRegister(0x188), 0);
}

TEST_F(SpuTest, ClearingTheEnableBitSilencesEveryVoice)
{
    spu.writeRegister(0x1AA, 0xC000);
    for (uint32_t v = 0; v < 24; ++v)
        spu.writeRegister(0x10 * v + 0x08, 0x0000);
    spu.writeRegister(0x188, 0xFFFF);
    spu.writeRegister(0x18A, 0x00FF);
    run(spu, 4);
    EXPECT_EQ(spu.readRegister(0x17C), 0x7FFF);
    spu.writeRegister(0x1AA, 0x4000);
    for (uint32_t v = 0; v < 24; ++v)
        EXPECT_EQ(spu.readRegister(0x10 * v + 0x0C), 0) << v;
    run(spu, 4);
    EXPECT_EQ(spu.readRegister(0x0C), 0); // off: the envelope no longer moves
}

TEST_F(SpuTest, FullRingDropsItsOldestPairs)
{
    spu.writeRegister(0x1AA, 0xC001);
    spu.writeRegister(0x180, 0x3FFF);
    spu.writeRegister(0x182, 0x3FFF);
    spu.writeRegister(0x1B0, 0x7FFF);
    spu.writeRegister(0x1B2, 0x7FFF);
    run(spu, 10);
    EXPECT_EQ(spu.samplesQueued(), 0u); // the ring is off until the sound output opens
    spu.ringOn = true;
    for (int i = 0; i < 32770; ++i)
        spu.pushCdSample(int16_t(i & 0x3FFF), 0);
    run(spu, 32770);
    EXPECT_EQ(spu.samplesQueued(), 32767u);
    EXPECT_EQ(spu.stats.ringOverflows, 3u);
    int16_t pairs[4];
    ASSERT_EQ(spu.takeSamples(pairs, 2), 2u);
    // Pair 3 is the oldest kept: CD value 3 through the CD and main volumes.
    EXPECT_EQ(pairs[0], int16_t((0x7FFE * ((0x7FFF * 3) >> 15)) >> 15));
    EXPECT_EQ(spu.samplesQueued(), 32765u);
}

TEST_F(SpuTest, CdInputRefusesPairsBeyondItsLimitAndCountsStarvation)
{
    for (int i = 0; i < 32769; ++i)
        spu.pushCdSample(1, 2);
    EXPECT_EQ(spu.cdValuesWaiting(), 65536u);
    EXPECT_EQ(spu.stats.cdPairsIn, 32768u);
    run(spu, 32768);
    EXPECT_EQ(spu.cdValuesWaiting(), 0u);
    EXPECT_EQ(spu.stats.cdStarved, 0u);
    run(spu, 3);
    EXPECT_EQ(spu.stats.cdStarved, 0u); // CD audio off: nothing is missed
    spu.writeRegister(0x1AA, 0x0001);
    run(spu, 3);
    EXPECT_EQ(spu.stats.cdStarved, 3u);
}

TEST_F(SpuTest, ResetClearsStateButKeepsTheStatistics)
{
    load(spu, 0x1000, {1, 2, 3, 4});
    spu.writeRegister(0x1AA, 0x8000);
    run(spu, 5);
    spu.reset();
    EXPECT_EQ(ramHalf(spu, 0x1000), 0);
    EXPECT_EQ(spu.readRegister(0x1AA), 0);
    EXPECT_EQ(spu.readRegister(0x1AC), 4);
    EXPECT_EQ(spu.stats.samples, 5u);
    EXPECT_EQ(spu.stats.manualWrites, 2u);
}

} // namespace
