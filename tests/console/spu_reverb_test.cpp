#include <gtest/gtest.h>

#include <memory>

#include "spu_test_support.h"

namespace {

using spu_test::drain;
using spu_test::load;
using spu_test::ramHalf;
using spu_test::run;

constexpr uint32_t reverbRegister(qv::SpuReverbRegister index)
{
    return 0x1C0 + 2 * index;
}

// Byte address of a work-area halfword.
constexpr uint32_t halfwordByte(uint32_t halfword)
{
    return 2 * halfword;
}

std::vector<uint8_t> halfwordBytes(uint16_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), 0, 0, 0, 0, 0, 0};
}

class SpuReverbTest : public ::testing::Test {
protected:
    static constexpr uint32_t workArea = 0x4000; // halfwords, from register 0x1A2 = 0x1000

    void SetUp() override
    {
        spu.ringOn = true;
        spu.writeRegister(0x180, 0x3FFF);
        spu.writeRegister(0x182, 0x3FFF);
        spu.writeRegister(0x184, 0x7FFF);
        spu.writeRegister(0x186, 0x7FFF);
        spu.writeRegister(0x1B0, 0x7FFF);
        spu.writeRegister(0x1B2, 0x7FFF);
        spu.writeRegister(0x1A2, workArea / 4);
    }

    void setReverb(std::initializer_list<std::pair<qv::SpuReverbRegister, uint16_t>> values)
    {
        for (const auto& [index, value] : values)
            spu.writeRegister(reverbRegister(index), value);
    }

    // A chain whose left side is easy to follow: input at unit gain, no wall reflection, a
    // same-side reflection that halves and feeds back half (vIIR 0.5), comb 1 reading it 16
    // half-rate steps later, and two all-passes of volume 0 that only delay by 4 steps each.
    void setPlainChain()
    {
        using namespace qv;
        setReverb({{vLIN, 0x4000},
                   {vRIN, 0x4000},
                   {vIIR, 0x4000},
                   {vCOMB1, 0x4000},
                   {mLSAME, 0x10},
                   {mRSAME, 0x20},
                   {mLDIFF, 0x30},
                   {mRDIFF, 0x40},
                   {mLCOMB1, 0x0C},
                   {mRCOMB1, 0x1C},
                   {dAPF1, 1},
                   {dAPF2, 1},
                   {mLAPF1, 0x50},
                   {mRAPF1, 0x70},
                   {mLAPF2, 0x60},
                   {mRAPF2, 0x80}});
    }

    std::unique_ptr<qv::Spu> unit = std::make_unique<qv::Spu>();
    qv::Spu& spu = *unit;
};

TEST_F(SpuReverbTest, ImpulseGivesTheExpectedFirstReflections)
{
    setPlainChain();
    spu.writeRegister(0x1AA, 0xC085); // on, unmuted, reverb writes, CD audio into the reverb
    spu.pushCdSample(32767, 0);       // an impulse at sample 0
    run(spu, 60);                     // the written halfwords are looked at before later steps sweep over them

    // CD volume 0x7FFF makes it 32,766. It sits on the centre tap of the half-band filter
    // at sample 19 (half-rate step 9): 16,383 in, 8,191 into the reflection, which writes
    // (8,191 + 0) / 2 and then halves what it wrote before at every step.
    const int16_t reflections[] = {0, 4095, 2047, 1023, 511, 255, 127, 63};
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t step = 8 + i;
        EXPECT_EQ(ramHalf(spu, halfwordByte(workArea + step + 0x40)), reflections[i]) << "same, step " << step;
        EXPECT_EQ(ramHalf(spu, halfwordByte(workArea + step + 0xC0)), reflections[i]) << "diff, step " << step;
    }
    // Comb 1 reads the reflection 16 steps on; all-pass 1 stores half of it.
    EXPECT_EQ(ramHalf(spu, halfwordByte(workArea + 25 + 0x140)), 2047);
    EXPECT_EQ(ramHalf(spu, halfwordByte(workArea + 29 + 0x180)), 2047); // all-pass 2, 4 steps on

    run(spu, 140);
    const std::vector<int16_t> out = drain(spu);
    // Heard: the dry impulse, then nothing until the result of step 33 enters the output
    // interpolator's newest tap (-1) at sample 67.
    EXPECT_EQ(out[0], int16_t((0x7FFE * 32766) >> 15));
    for (size_t n = 1; n < 67; ++n)
        ASSERT_EQ(out[2 * n], 0) << "sample " << n;
    EXPECT_EQ(out[2 * 67], -1);
    int peak = 0;
    for (size_t n = 67; n < 120; ++n)
        peak = std::max(peak, std::abs(int(out[2 * n])));
    EXPECT_GT(peak, 1000);
    EXPECT_EQ(spu.stats.reverbSamples, 100u);
}

TEST_F(SpuReverbTest, WritesSoundRamOnlyWhenEnabled)
{
    setPlainChain();
    spu.writeRegister(0x1AA, 0xC005); // the reverb runs but may not write
    spu.pushCdSample(32767, -32768);
    run(spu, 300);
    const std::vector<int16_t> out = drain(spu);
    for (uint32_t byte = 0x1000; byte < qv::Spu::ramSize; byte += 2)
        ASSERT_EQ(ramHalf(spu, byte), 0) << std::hex << byte;
    for (size_t n = 1; n < 300; ++n)
        ASSERT_EQ(out[2 * n], 0) << "sample " << n;
    EXPECT_EQ(spu.stats.reverbSamples, 150u);
}

TEST_F(SpuReverbTest, FeedbackAtMinusOneDoesNotOverflow)
{
    using namespace qv;
    struct Case {
        int16_t before;
        int16_t written;
    };
    for (const Case c : {Case{-32768, 0}, Case{1, -2}}) {
        spu.reset();
        SetUp();
        setReverb({{vIIR, 0x8000}, {mLSAME, 0x10}, {mRSAME, 0x20}});
        spu.writeRegister(0x1AA, 0x8080);
        load(spu, halfwordByte(workArea + 0x3C), {0, 0, 0, 0, 0, 0, uint8_t(c.before), uint8_t(c.before >> 8)});
        load(spu, halfwordByte(workArea + 0x40), halfwordBytes(0x1234));
        run(spu, 2);
        EXPECT_EQ(ramHalf(spu, halfwordByte(workArea + 0x40)), c.written) << c.before;
    }
}

TEST_F(SpuReverbTest, AllPassVolumeOfMinusOneNegatesTo32767)
{
    using namespace qv;
    setReverb({{vAPF1, 0x8000}, {dAPF1, 1}, {mLAPF1, 0x50}, {mRAPF1, 0x70}});
    spu.writeRegister(0x1AA, 0x8080);
    load(spu, halfwordByte(workArea + 0x13C), halfwordBytes(16384));
    run(spu, 2);
    EXPECT_EQ(ramHalf(spu, halfwordByte(workArea + 0x140)), 16383);
}

TEST_F(SpuReverbTest, OffsetsPastTheEndWrapIntoTheWorkArea)
{
    using namespace qv;
    spu.writeRegister(0x1A2, 0xC000); // work area from halfword 0x30000
    setReverb({{mLSAME, 0x4010}});    // 0x10040 halfwords on: past the end of sound RAM
    spu.writeRegister(0x1AA, 0x8080);
    load(spu, halfwordByte(0x30040), halfwordBytes(0x1111));
    run(spu, 2);
    EXPECT_EQ(ramHalf(spu, halfwordByte(0x30040)), 0);
}

TEST_F(SpuReverbTest, RingStartWrapsBackToTheWorkArea)
{
    using namespace qv;
    spu.writeRegister(0x1A2, 0xFC00); // a work area of 0x1000 halfwords from 0x3F000
    setReverb({{mLSAME, 0x200}});
    spu.writeRegister(0x1AA, 0x8080);
    load(spu, halfwordByte(0x800), halfwordBytes(0x2222));
    run(spu, 2 * 0x1000 + 2);
    EXPECT_EQ(ramHalf(spu, halfwordByte(0x800)), 0x2222); // a ring that restarted at 0 would write here
}

} // namespace
