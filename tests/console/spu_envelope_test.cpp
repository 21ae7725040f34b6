#include <gtest/gtest.h>

#include "console/spu_envelope.h"
#include "console/spu_voice.h"

namespace {

using qv::SpuStepper;
using qv::SpuVoice;
using qv::SpuVolume;

// Steps a level until it changes; returns the samples taken (0 when it never moved
// within the limit).
int samplesUntilMove(SpuStepper& stepper, int16_t& level, int limit = 70000)
{
    const int16_t start = level;
    for (int n = 1; n <= limit; ++n) {
        qv::stepLevel(stepper, level);
        if (level != start)
            return n;
    }
    return 0;
}

SpuVoice attackVoice(uint16_t adsr1)
{
    SpuVoice voice;
    voice.adsr = adsr1;
    qv::setPhase(voice, SpuVoice::attack);
    return voice;
}

TEST(SpuEnvelopeTest, FixedVolumeIsTwiceTheRegisterWithBit14AsSign)
{
    struct Case {
        uint16_t value;
        int16_t level;
    };
    for (const Case c : {Case{0x4000, -32768}, Case{0x3FFF, 0x7FFE}, Case{0x0001, 2}, Case{0x7FFF, -2}}) {
        SpuVolume volume;
        qv::writeVolume(volume, c.value);
        EXPECT_EQ(volume.level, c.level) << std::hex << c.value;
        EXPECT_FALSE(volume.sweep.active);
    }
    SpuVolume swept;
    swept.level = 1234;
    qv::writeVolume(swept, 0x8000 | 0x10);
    EXPECT_EQ(swept.level, 1234);
    EXPECT_TRUE(swept.sweep.active);
}

TEST(SpuEnvelopeTest, LinearAttackAtRate127NeverRises)
{
    SpuVoice voice = attackVoice(0x7F00);
    EXPECT_FALSE(voice.envelope.active);
    EXPECT_EQ(samplesUntilMove(voice.envelope, voice.level), 0);
}

TEST(SpuEnvelopeTest, LinearAttackStepsAtItsRate)
{
    // Rate in ADSR1 bits 8..14; below 44 the step grows and it moves every sample, from 48
    // it moves every 0x8000 / increment samples.
    struct Case {
        uint32_t rate;
        int samples;
        int step;
    };
    const Case cases[] = {
        {0, 1, 7 << 11}, {41, 1, 6 << 1}, {44, 1, 7},      {48, 2, 7},
        {60, 16, 7},     {101, 16384, 6}, {104, 32768, 7}, {126, 32768, 5},
    };
    for (const Case& c : cases) {
        SpuVoice voice = attackVoice(uint16_t(c.rate << 8));
        EXPECT_TRUE(voice.envelope.active) << c.rate;
        EXPECT_EQ(samplesUntilMove(voice.envelope, voice.level), c.samples) << c.rate;
        EXPECT_EQ(voice.level, c.step) << c.rate;
    }
}

TEST(SpuEnvelopeTest, ExponentialAttackSlowsToAQuarterAt0x6000)
{
    // Rate 32: a step of 56 every sample below 0x6000, of 14 from there.
    SpuVoice fast = attackVoice(0x8000 | 32 << 8);
    fast.level = 0x5FFF - 56;
    qv::stepLevel(fast.envelope, fast.level);
    EXPECT_EQ(fast.level, 0x5FFF);
    qv::stepLevel(fast.envelope, fast.level);
    EXPECT_EQ(fast.level, 0x5FFF + 56);
    qv::stepLevel(fast.envelope, fast.level);
    EXPECT_EQ(fast.level, 0x5FFF + 56 + 14);

    // Rate 60: a step of 7 every 16 samples below 0x6000, every 64 from there.
    SpuVoice slow = attackVoice(0x8000 | 60 << 8);
    slow.level = 0x5000;
    EXPECT_EQ(samplesUntilMove(slow.envelope, slow.level), 16);
    slow.level = 0x6000;
    EXPECT_EQ(samplesUntilMove(slow.envelope, slow.level), 64);
    EXPECT_EQ(slow.level, 0x6007);
}

TEST(SpuEnvelopeTest, ExponentialDecayShrinksWithTheLevel)
{
    SpuVoice voice;
    voice.adsr = 0x0000; // decay rate 0: a step of -8 << 11 scaled by the level, every sample
    qv::setPhase(voice, SpuVoice::decay);
    voice.level = 0x4000;
    qv::stepLevel(voice.envelope, voice.level);
    EXPECT_EQ(voice.level, 0x4000 - 0x2000);
    qv::stepLevel(voice.envelope, voice.level);
    EXPECT_EQ(voice.level, 0x2000 - 0x1000);
}

TEST(SpuEnvelopeTest, DecreasingSweepInTheNegativePhaseRisesToZeroAndStops)
{
    SpuStepper sweep;
    qv::startSweep(sweep, 0, true, false, true);
    int16_t level = -20000;
    EXPECT_TRUE(qv::stepLevel(sweep, level));
    EXPECT_EQ(level, -20000 + (7 << 11));
    EXPECT_FALSE(qv::stepLevel(sweep, level));
    EXPECT_EQ(level, 0);
}

TEST(SpuEnvelopeTest, LinearSweepsStopAtTheirEnds)
{
    SpuStepper down;
    qv::startSweep(down, 0, true, false, false);
    int16_t level = 20000;
    EXPECT_TRUE(qv::stepLevel(down, level));
    EXPECT_EQ(level, 20000 - (8 << 11));
    EXPECT_FALSE(qv::stepLevel(down, level));
    EXPECT_EQ(level, 0);

    SpuStepper up;
    qv::startSweep(up, 0, false, false, false);
    level = 20000;
    EXPECT_FALSE(qv::stepLevel(up, level));
    EXPECT_EQ(level, 32767);

    SpuStepper held;
    qv::startSweep(held, 127, false, false, false);
    EXPECT_FALSE(held.active);
}

} // namespace
