#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "console/spu.h"
#include "spu_test_support.h"

// Long ticks mix their samples voice by voice in batches; ticks of one sample mix them
// one at a time. Both must leave the same output, sound RAM and voice state.
namespace {

constexpr uint32_t loopingSample = 0x1000;
constexpr uint32_t oneShotSample = 0x3000;
constexpr uint32_t loopingBlocks = 24;

void writeRegisters(qv::Spu& spu, std::initializer_list<std::pair<uint32_t, uint16_t>> values)
{
    for (const auto& [offset, value] : values)
        spu.writeRegister(offset, value);
}

std::vector<uint8_t> busyBlocks(uint32_t count, uint32_t seed, bool looping)
{
    std::vector<uint8_t> bytes;
    for (uint32_t b = 0; b < count; ++b) {
        std::array<int, 28> nibbles{};
        for (int& n : nibbles) {
            seed = seed * 1103515245 + 12345;
            n = int(seed >> 20) & 0xF;
        }
        uint8_t flags = 0;
        if (b == 0 && looping)
            flags = 0x04;
        if (b == count - 1)
            flags = looping ? 0x03 : 0x01;
        const auto block = spu_test::adpcmBlock(uint8_t((b % 5) << 4 | (b % 9 + 1)), flags, nibbles);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
}

// Voices at spread pitches, some one-shot, some releasing early, with the reverb, the
// CD input and the capture buffers running.
void busyUnit(qv::Spu& spu)
{
    spu.ringOn = true;
    spu_test::load(spu, loopingSample, busyBlocks(loopingBlocks, 7, true));
    spu_test::load(spu, oneShotSample, busyBlocks(5, 11, false));
    for (uint32_t i = 0; i < 32; ++i)
        spu.writeRegister(0x1C0 + 2 * i, spu_test::hallReverb[i]);
    writeRegisters(spu, {{0x1A2, 0xE000},
                         {0x184, 0x3000},
                         {0x186, 0x3000},
                         {0x180, 0x3FFF},
                         {0x182, 0x3FFF},
                         {0x1B0, 0x4000},
                         {0x1B2, 0x4000},
                         {0x198, 0x5555},
                         {0x19A, 0x0055}});
    for (uint32_t v = 0; v < 24; ++v) {
        const uint32_t base = 0x10 * v;
        const bool oneShot = v % 4 == 2;
        // Every third voice decays and releases fast.
        const uint16_t adsr2 = v % 3 == 0 ? 0x0005 : 0x1FC0;
        writeRegisters(spu, {{base + 0x0, uint16_t(0x0800 + 0x100 * v)},
                             {base + 0x2, uint16_t(0x3000 - 0x100 * v)},
                             {base + 0x4, uint16_t(0x0400 + 0x0270 * v)},
                             {base + 0x6, uint16_t((oneShot ? oneShotSample : loopingSample) / 8)},
                             {base + 0x8, uint16_t(0x000F | (v % 2) << 15)},
                             {base + 0xA, adsr2}});
    }
    writeRegisters(spu, {{0x1AA, 0xC385}, {0x188, 0xFFFF}, {0x18A, 0x00FF}});
    for (int i = 0; i < 3000; ++i)
        spu.pushCdSample(int16_t(i * 37), int16_t(-i * 53));
}

struct BatchCase {
    const char* name;
    std::function<void(qv::Spu&)> setUp;
};

const BatchCase batchCases[] = {
    {"VoicesReverbAndCd", busyUnit},
    {"PitchModulationAndNoise",
     [](qv::Spu& spu) {
         busyUnit(spu);
         writeRegisters(spu, {{0x190, 0xAAAA}, {0x192, 0x00AA}, {0x194, 0x0810}, {0x196, 0x0001}});
     }},
    {"VolumeSweeps",
     [](qv::Spu& spu) {
         busyUnit(spu);
         // Fast sweeps that end part way, so that voices become steady between batches.
         for (uint32_t v = 0; v < 24; v += 2)
             writeRegisters(
                 spu, {{0x10 * v, uint16_t(0x8000 | (0x10 + v))}, {0x10 * v + 0x12, uint16_t(0xA000 | (0x18 + v))}});
     }},
    {"VoiceReadingTheCaptureBuffers",
     [](qv::Spu& spu) {
         busyUnit(spu);
         // Voice 7 plays the capture buffers as they are written, so its samples depend
         // on the order of the mix.
         writeRegisters(spu, {{0x76, 0x0800 / 8}, {0x7E, 0x0800 / 8}, {0x188, 0xFFFF}});
     }},
    {"VoiceReadingTheReverbArea",
     [](qv::Spu& spu) {
         busyUnit(spu);
         writeRegisters(spu, {{0x56, uint16_t(0x70010 / 8)}, {0x188, 0xFFFF}});
     }},
    {"PitchesStillExactAndPastTheCap",
     [](qv::Spu& spu) {
         busyUnit(spu);
         // A still voice never leaves its block; two whose steps end exactly on a block's
         // end; one past the cap steps at the cap.
         writeRegisters(
             spu,
             {{0x10 * 4 + 0x4, 0x0000}, {0x10 * 5 + 0x4, 0xFFFF}, {0x10 * 7 + 0x4, 0x1000}, {0x10 * 8 + 0x4, 0x0E00}});
     }},
    {"InterruptInTheSampleData",
     [](qv::Spu& spu) {
         busyUnit(spu);
         writeRegisters(spu, {{0x1A4, uint16_t((loopingSample + 16 * 9) / 8)}, {0x1AA, 0xC3C5}});
     }},
};

void PrintTo(const BatchCase& c, std::ostream* out)
{
    *out << c.name;
}

class SpuBatchTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(SpuBatchTest, LongTicksMixWhatSingleSampleTicksMix)
{
    auto single = std::make_unique<qv::Spu>();
    auto batched = std::make_unique<qv::Spu>();
    GetParam().setUp(*single);
    GetParam().setUp(*batched);
    // Key voice 4 off part way, between ticks for both.
    constexpr uint32_t keyOffAt = 1234;
    constexpr uint32_t total = 2900;
    uint16_t singleBits = 0;
    for (uint32_t n = 0; n < total; ++n) {
        if (n == keyOffAt)
            single->writeRegister(0x18C, 0x0010);
        single->tick(qv::Spu::cyclesPerSample, singleBits);
    }
    uint16_t batchedBits = spu_test::run(*batched, keyOffAt);
    batched->writeRegister(0x18C, 0x0010);
    batchedBits |= spu_test::run(*batched, total - keyOffAt);

    // Voices sounded all along.
    EXPECT_GT(single->stats.voiceTotal, 8u * total);
    EXPECT_EQ(spu_test::drain(*batched), spu_test::drain(*single));
    EXPECT_EQ(std::vector<uint8_t>(batched->soundRam(), batched->soundRam() + qv::Spu::ramSize),
              std::vector<uint8_t>(single->soundRam(), single->soundRam() + qv::Spu::ramSize));
    for (uint32_t offset = 0; offset < 0x200; offset += 2)
        EXPECT_EQ(batched->readRegister(offset), single->readRegister(offset)) << "register " << offset;
    EXPECT_EQ(batchedBits, singleBits);
    EXPECT_EQ(batched->stats.voiceTotal, single->stats.voiceTotal);
    EXPECT_EQ(batched->stats.voiceSamples, single->stats.voiceSamples);
    EXPECT_EQ(batched->stats.maxVoices, single->stats.maxVoices);
    EXPECT_EQ(batched->stats.blocks, single->stats.blocks);
    EXPECT_EQ(batched->stats.irqs, single->stats.irqs);
    EXPECT_EQ(batched->stats.noiseSamples, single->stats.noiseSamples);
    EXPECT_EQ(batched->stats.modulatedSamples, single->stats.modulatedSamples);
    EXPECT_EQ(batched->stats.reverbSamples, single->stats.reverbSamples);
}

INSTANTIATE_TEST_SUITE_P(Mixes, SpuBatchTest, ::testing::ValuesIn(batchCases),
                         [](const ::testing::TestParamInfo<BatchCase>& info) { return info.param.name; });

} // namespace
