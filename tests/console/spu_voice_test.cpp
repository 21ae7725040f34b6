#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "spu_test_support.h"

namespace {

using spu_test::adpcmBlock;
using spu_test::drain;
using spu_test::load;
using spu_test::run;

constexpr uint32_t blockAddress = 0x1000;
constexpr uint16_t fastAttackHeldSustain = 0x00FF;  // attack rate 0, decay rate 60, sustain level 15
constexpr uint16_t heldSustainFastRelease = 0x1FC0; // sustain rate 127 (held), release rate 0

std::array<int, 28> rampNibbles(int offset)
{
    std::array<int, 28> n{};
    for (int i = 0; i < 28; ++i)
        n[size_t(i)] = (i + offset) % 15 - 7;
    return n;
}

class SpuVoiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spu.ringOn = true;
        spu.writeRegister(0x1AA, 0xC000);
        spu.writeRegister(0x180, 0x3FFF);
        spu.writeRegister(0x182, 0x3FFF);
    }

    void setVoice(uint32_t v, uint32_t address, uint16_t pitch, uint16_t adsr2 = heldSustainFastRelease)
    {
        const uint32_t base = 0x10 * v;
        spu.writeRegister(base + 0x0, 0x3FFF);
        spu.writeRegister(base + 0x2, 0x2000);
        spu.writeRegister(base + 0x4, pitch);
        spu.writeRegister(base + 0x6, uint16_t(address / 8));
        spu.writeRegister(base + 0x8, fastAttackHeldSustain);
        spu.writeRegister(base + 0xA, adsr2);
    }

    // Keys voices on (after the next sample) and mixes that sample.
    void keyOn(uint32_t mask)
    {
        spu.writeRegister(0x188, uint16_t(mask));
        spu.writeRegister(0x18A, uint16_t(mask >> 16));
        run(spu, 1);
    }

    std::vector<int16_t> play(uint32_t samples)
    {
        run(spu, samples);
        return drain(spu);
    }

    std::unique_ptr<qv::Spu> unit = std::make_unique<qv::Spu>();
    qv::Spu& spu = *unit;
};

// A stream of decoded blocks, looping back to block loopTo after the last.
struct Stream {
    std::vector<std::array<int, 28>> blocks;
    size_t loopTo = 0;

    int at(int64_t k) const
    {
        if (k < 0)
            return 0;
        size_t block = size_t(k / 28);
        if (block >= blocks.size()) {
            const size_t period = blocks.size() - loopTo;
            block = loopTo + (block - loopTo) % period;
        }
        return blocks[block][size_t(k % 28)];
    }
};

// A block of shift 2, filter 0 decodes to each nibble times 1,024.
std::array<int, 28> shiftTwo(const std::array<int, 28>& nibbles)
{
    std::array<int, 28> samples{};
    for (size_t i = 0; i < 28; ++i)
        samples[i] = nibbles[i] * 1024;
    return samples;
}

// A block decoded sample by sample: the nibble shifted into 16 bits, each history times
// its filter's weight over 64, and the sum held to 16 bits, which the next sample's
// history then carries.
std::array<int, 28> decoded(int shift, int filter, const std::array<int, 28>& nibbles, int& h1, int& h2)
{
    static constexpr int weights[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};
    std::array<int, 28> samples{};
    for (size_t i = 0; i < 28; ++i) {
        const int sum = ((nibbles[i] * 4096) >> shift) + ((weights[filter][1] * h2) >> 6) +
                        ((weights[filter][0] * h1) >> 6);
        h2 = h1;
        h1 = std::clamp(sum, -32768, 32767);
        samples[i] = h1;
    }
    return samples;
}

// A voice at pitch 0x1000 reads sample n at output sample n, with the interpolation's
// four weights at phase 0 (the table's entries 255, 511, 256 and 0).
int64_t interpolated(const Stream& s, int64_t n)
{
    return (4807LL * s.at(n - 3) + 22963LL * s.at(n - 2) + 4871LL * s.at(n - 1) - s.at(n)) >> 15;
}

struct Expected {
    int16_t left, right;
};

Expected mixed(int64_t envelope, int64_t x)
{
    const int64_t r = (envelope * x) >> 15;
    const int64_t voiceLeft = (0x7FFE * r) >> 15;
    const int64_t voiceRight = (0x4000 * r) >> 15;
    return {int16_t((0x7FFE * voiceLeft) >> 15), int16_t((0x7FFE * voiceRight) >> 15)};
}

TEST_F(SpuVoiceTest, PlaysLoopedBlocksThroughTheEnvelopeAndReleasesOnKeyOff)
{
    const Stream stream{{shiftTwo(rampNibbles(0)), shiftTwo(rampNibbles(5))}, 0};
    load(spu, blockAddress, adpcmBlock(0x02, 0x04, rampNibbles(0)));      // loop start
    load(spu, blockAddress + 16, adpcmBlock(0x02, 0x03, rampNibbles(5))); // end, repeat
    setVoice(0, blockAddress, 0x1000);
    keyOn(1);
    EXPECT_EQ(spu.readRegister(0x19C) & 1, 0);

    // Attack at rate 0 adds 14,336 a sample and tops out at the third; the decay finds the
    // level already at the sustain level of 0x7FFF; sustain at rate 127 holds.
    const int64_t envelope[] = {0, 14336, 28672};
    const std::vector<int16_t> held = play(100);
    ASSERT_EQ(held.size(), 2u * 101);
    EXPECT_EQ(held[0], 0); // the sample mixed before the key-on took effect
    for (int64_t n = 0; n < 100; ++n) {
        const Expected e = mixed(n < 3 ? envelope[n] : 32767, interpolated(stream, n));
        ASSERT_EQ(held[size_t(2 * n + 2)], e.left) << "sample " << n;
        ASSERT_EQ(held[size_t(2 * n + 3)], e.right) << "sample " << n;
    }
    EXPECT_EQ(spu.readRegister(0x19C) & 1, 1); // the end block was played and looped
    EXPECT_EQ(spu.readRegister(0xE), blockAddress / 8);
    EXPECT_EQ(spu.readRegister(0xC), 0x7FFF);

    // Key-off acts after the next sample; the release at rate 0 takes 16,384 a sample.
    spu.writeRegister(0x18C, 1);
    const std::vector<int16_t> released = play(5);
    const int64_t releaseLevels[] = {32767, 32767, 16383, 0, 0};
    for (int64_t i = 0; i < 5; ++i) {
        const Expected e = mixed(releaseLevels[i], interpolated(stream, 100 + i));
        EXPECT_EQ(released[size_t(2 * i)], e.left) << "release sample " << i;
        EXPECT_EQ(released[size_t(2 * i + 1)], e.right) << "release sample " << i;
    }
    EXPECT_EQ(spu.readRegister(0xC), 0);
    EXPECT_EQ(spu.stats.keyOns, 1u);
    EXPECT_EQ(spu.stats.keyOffs, 1u);
}

TEST_F(SpuVoiceTest, InterruptFiresWhenTheVoiceReadsTheInterruptAddress)
{
    load(spu, blockAddress, adpcmBlock(0x02, 0x04, rampNibbles(0)));
    load(spu, blockAddress + 16, adpcmBlock(0x02, 0x03, rampNibbles(3)));
    setVoice(0, blockAddress, 0x1000);
    spu.writeRegister(0x1A4, uint16_t((blockAddress + 16) / 8 + 1)); // second half of block 1
    spu.writeRegister(0x1AA, 0xC040);
    keyOn(1);

    EXPECT_EQ(run(spu, 28), 0);    // block 0 only
    EXPECT_EQ(run(spu, 1), 0x200); // block 1 is decoded at the 29th sample
    EXPECT_EQ(spu.readRegister(0x1AE) & 0x40, 0x40);
    EXPECT_EQ(run(spu, 56), 0); // looping back over it again raises nothing while flagged
    EXPECT_EQ(spu.stats.irqs, 1u);

    spu.writeRegister(0x1AA, 0xC000); // acknowledge
    EXPECT_EQ(spu.readRegister(0x1AE) & 0x40, 0);
    spu.writeRegister(0x1AA, 0xC040);
    EXPECT_EQ(run(spu, 56), 0x200);
    EXPECT_EQ(spu.stats.irqs, 2u);
}

TEST_F(SpuVoiceTest, EndWithoutRepeatStopsTheVoiceButNotANoiseVoice)
{
    load(spu, blockAddress, adpcmBlock(0x02, 0x01, rampNibbles(0)));
    setVoice(0, blockAddress, 0x1000);
    setVoice(1, blockAddress, 0x1000);
    spu.writeRegister(0x1AA, 0xFC00); // noise at its fastest clock
    spu.writeRegister(0x194, 0x0002); // voice 1 takes noise
    keyOn(3);
    play(27);
    EXPECT_EQ(spu.readRegister(0x0C), 0x7FFF);
    play(1);
    EXPECT_EQ(spu.readRegister(0x19C) & 3, 3);
    EXPECT_EQ(spu.readRegister(0x0C), 0); // stopped at the end of its data
    EXPECT_EQ(spu.readRegister(0x1C), 0x7FFF);
    const std::vector<int16_t> later = play(200);
    EXPECT_EQ(spu.readRegister(0x1C), 0x7FFF); // noise goes on from the repeat address
    EXPECT_NE(later[later.size() - 2], 0);
    EXPECT_GT(spu.stats.noiseSamples, 200u);
}

// Plays blocks laid from blockAddress on voice 0 of a fresh unit; returns the ring.
std::vector<int16_t> playSolo(const std::vector<std::vector<uint8_t>>& blocks, uint16_t pitch, uint32_t samples)
{
    auto machine = std::make_unique<qv::Spu>();
    qv::Spu& s = *machine;
    s.ringOn = true;
    s.writeRegister(0x1AA, 0xC000);
    s.writeRegister(0x180, 0x3FFF);
    for (size_t b = 0; b < blocks.size(); ++b)
        load(s, uint32_t(blockAddress + 16 * b), blocks[b]);
    s.writeRegister(0x0, 0x3FFF);
    s.writeRegister(0x4, pitch);
    s.writeRegister(0x6, uint16_t(blockAddress / 8));
    s.writeRegister(0x8, fastAttackHeldSustain);
    s.writeRegister(0xA, heldSustainFastRelease);
    s.writeRegister(0x188, 1);
    run(s, samples);
    return drain(s);
}

TEST_F(SpuVoiceTest, OutOfRangeShiftAndFilterDecodeAsNineAndFour)
{
    auto playHeader = [](uint8_t header) { return playSolo({adpcmBlock(header, 0x03, rampNibbles(2))}, 0x1000, 90); };
    const std::vector<int16_t> reference = playHeader(0x49);
    EXPECT_NE(reference, playHeader(0x48));
    for (uint8_t header : {0x4D, 0x4E, 0x4F, 0x59, 0xF9})
        EXPECT_EQ(playHeader(header), reference) << std::hex << int(header);
}

TEST_F(SpuVoiceTest, DecodedSumsSaturateAndTheHeldValueIsTheNextSamplesHistory)
{
    auto constant = [](int nibble) {
        std::array<int, 28> n{};
        n.fill(nibble);
        return n;
    };
    std::array<int, 28> swings{}, lateRise{};
    for (size_t i = 0; i < 28; ++i) {
        swings[i] = (i / 3) % 2 ? -8 : 7;
        lateRise[i] = i < 20 ? 0 : 7;
    }
    // Two blocks each, the second of filter 1, so that the first block's last samples
    // (held or not) are the history the second starts from.
    const struct {
        int shift, filter;
        std::array<int, 28> nibbles;
    } cases[] = {
        {0, 4, constant(7)},    // climbs to the top within a few samples and stays there
        {0, 4, constant(-8)},   // the same to the bottom
        {0, 3, swings},         // held at both ends in turn
        {1, 4, lateRise},       // held only in the block's last samples
        {4, 2, rampNibbles(3)}, // never held
        {12, 4, constant(7)},   // never held: the smallest steps, the strongest filter
    };
    for (const auto& c : cases) {
        int h1 = 0, h2 = 0;
        const Stream stream{{decoded(c.shift, c.filter, c.nibbles, h1, h2), decoded(0, 1, rampNibbles(1), h1, h2)}, 0};
        const std::vector<int16_t> ring = playSolo(
            {adpcmBlock(uint8_t(c.filter << 4 | c.shift), 0x04, c.nibbles), adpcmBlock(0x10, 0x03, rampNibbles(1))},
            0x1000, 56);
        ASSERT_EQ(ring.size(), 2u * 56);
        const int64_t envelope[] = {0, 14336, 28672};
        for (int64_t n = 0; n < 55; ++n)
            ASSERT_EQ(ring[size_t(2 * n + 2)], mixed(n < 3 ? envelope[n] : 32767, interpolated(stream, n)).left)
                << "shift " << c.shift << " filter " << c.filter << " sample " << n;
    }
}

TEST_F(SpuVoiceTest, PitchIsHeldBelowFourSamplesPerOutputSample)
{
    auto playPitch = [](uint16_t pitch) {
        return playSolo({adpcmBlock(0x02, 0x04, rampNibbles(0)), adpcmBlock(0x02, 0x03, rampNibbles(7))}, pitch, 60);
    };
    const std::vector<int16_t> top = playPitch(0x3FFF);
    EXPECT_EQ(playPitch(0x4000), top);
    EXPECT_EQ(playPitch(0xFFFF), top);
    EXPECT_NE(playPitch(0x3FFE), top);
}

TEST_F(SpuVoiceTest, RepeatAddressWrittenInTheFirstBlockIsReplacedByTheLoopStart)
{
    load(spu, blockAddress, adpcmBlock(0x02, 0x00, rampNibbles(0)));
    load(spu, blockAddress + 16, adpcmBlock(0x02, 0x04, rampNibbles(1)));
    load(spu, blockAddress + 32, adpcmBlock(0x02, 0x03, rampNibbles(2)));
    setVoice(0, blockAddress, 0x1000);
    keyOn(1);
    spu.writeRegister(0xE, 0x0123);
    play(40);
    EXPECT_EQ(spu.readRegister(0xE), (blockAddress + 16) / 8);

    spu.writeRegister(0xE, 0x0456); // past the first block: it stays
    play(200);
    EXPECT_EQ(spu.readRegister(0xE), 0x0456);
}

TEST_F(SpuVoiceTest, PitchModulationScalesByThePreviousVoicesOutput)
{
    // Voice 0 holds a constant -16,384 at full level but is not heard (volumes 0); its
    // output is 0, -2,435, -13,917, then -16,320, so voice 1's steps at pitch 0x1000 are
    // 4,096, 3,791, 2,356, then 2,056: it leaves its 28 samples at output sample 53
    // instead of 27.
    std::array<int, 28> constant{};
    constant.fill(-4);
    load(spu, blockAddress, adpcmBlock(0x00, 0x07, constant));
    load(spu, blockAddress + 16, adpcmBlock(0x02, 0x03, rampNibbles(4)));
    setVoice(0, blockAddress, 0x1000);
    spu.writeRegister(0x00, 0);
    spu.writeRegister(0x02, 0);
    spu.writeRegister(0x08, 0x7FFF); // attack held at rate 127, sustain level 0x7FFF
    setVoice(1, blockAddress + 16, 0x1000);
    spu.writeRegister(0x190, 0x0003); // voice 0's bit is ignored
    keyOn(3);
    spu.writeRegister(0x0C, 0x7FFF);
    play(53);
    EXPECT_EQ(spu.readRegister(0x19C) & 2, 0);
    play(1);
    EXPECT_EQ(spu.readRegister(0x19C) & 2, 2);
    EXPECT_EQ(spu.stats.modulatedSamples, 54u);
}

} // namespace
