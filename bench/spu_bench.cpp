#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "console/cd_audio.h"
#include "console/spu.h"
#include "console/spu_test_support.h"

namespace {

constexpr uint32_t cpuClock = 33868800;
constexpr uint32_t frameCycles = cpuClock / 60;
constexpr uint32_t sampleData = 0x1000;
constexpr uint32_t sampleBlocks = 64;

void writeRegisters(qv::Spu& spu, std::initializer_list<std::pair<uint32_t, uint16_t>> values)
{
    for (const auto& [offset, value] : values)
        spu.writeRegister(offset, value);
}

// 64 looping ADPCM blocks of a busy waveform, every filter and shift in turn.
void loadSample(qv::Spu& spu)
{
    spu.writeRegister(0x1A6, sampleData / 8);
    uint32_t seed = 12345;
    for (uint32_t b = 0; b < sampleBlocks; ++b) {
        uint8_t block[16] = {};
        block[0] = uint8_t((b % 5) << 4 | (b % 9 + 2));
        block[1] = b == 0 ? 0x04 : b == sampleBlocks - 1 ? 0x03 : 0x00;
        for (int i = 2; i < 16; ++i) {
            seed = seed * 1103515245 + 12345;
            block[i] = uint8_t(seed >> 16);
        }
        for (int i = 0; i < 16; i += 2)
            spu.writeRegister(0x1A8, uint16_t(block[i] | block[i + 1] << 8));
    }
}

// A hall-like reverb layout in the upper sound RAM.
void setReverb(qv::Spu& spu)
{
    for (uint32_t i = 0; i < 32; ++i)
        spu.writeRegister(0x1C0 + 2 * i, spu_test::hallReverb[i]);
    writeRegisters(spu, {{0x1A2, 0xF000}, {0x184, 0x3000}, {0x186, 0x3000}});
}

// One second of the sound unit at full load: 24 voices at different pitches, all routed
// to the reverb, with CD-DA playing at single speed. The rate is a multiple of real time.
void BM_SpuSecondOf24VoicesReverbAndCd(benchmark::State& state)
{
    auto spu = std::make_unique<qv::Spu>();
    auto audio = std::make_unique<qv::CdAudio>();
    audio->connect(spu.get());
    spu->ringOn = true;
    loadSample(*spu);
    setReverb(*spu);
    writeRegisters(*spu, {{0x1AA, 0xC085},
                          {0x180, 0x3FFF},
                          {0x182, 0x3FFF},
                          {0x1B0, 0x4000},
                          {0x1B2, 0x4000},
                          {0x198, 0xFFFF},
                          {0x19A, 0x00FF}});
    for (uint32_t v = 0; v < 24; ++v) {
        const uint32_t base = 0x10 * v;
        writeRegisters(*spu, {{base + 0x0, 0x0800},
                              {base + 0x2, 0x0800},
                              {base + 0x4, uint16_t(0x0800 + 0x0100 * v)},
                              {base + 0x6, sampleData / 8},
                              {base + 0x8, 0x00FF},
                              {base + 0xA, 0x1FC0}});
    }
    writeRegisters(*spu, {{0x188, 0xFFFF}, {0x18A, 0x00FF}});

    std::vector<uint8_t> sector(qv::CdAudio::rawSectorSize);
    for (size_t i = 0; i < sector.size(); ++i)
        sector[i] = uint8_t(i * 7);
    std::vector<int16_t> drained(2 * 4096);
    uint16_t interruptBits = 0;
    for (auto _ : state) {
        for (uint32_t frame = 0; frame < 60; ++frame) {
            // 75 sectors a second: five in every four frames.
            for (uint32_t s = frame * 75 / 60; s < (frame + 1) * 75 / 60; ++s)
                audio->sendCdAudio(sector.data(), false);
            spu->tick(frameCycles, interruptBits);
            spu->takeSamples(drained.data(), 4096);
        }
    }
    benchmark::DoNotOptimize(interruptBits);
    state.counters["realtime_multiple"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["sounding_voices"] = double(spu->stats.voiceTotal) / double(spu->stats.samples);
}
BENCHMARK(BM_SpuSecondOf24VoicesReverbAndCd)->Unit(benchmark::kMillisecond);

// One 37,800 Hz stereo XA sector decoded and resampled into the sound unit.
void BM_XaSectorDecodeAndResample(benchmark::State& state)
{
    auto spu = std::make_unique<qv::Spu>();
    auto audio = std::make_unique<qv::CdAudio>();
    audio->connect(spu.get());
    std::vector<uint8_t> block(qv::XaDecoder::blockSize);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 13 + 5);
    uint16_t interruptBits = 0;
    for (auto _ : state) {
        audio->decodeXaSector(block.data(), 0x01);
        spu->writeRegister(0x1AA, 0x0001);
        spu->tick(2352 * qv::Spu::cyclesPerSample, interruptBits);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_XaSectorDecodeAndResample);

} // namespace
