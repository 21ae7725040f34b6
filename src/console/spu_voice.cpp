#include <emmintrin.h>

#include <algorithm>

#include "console/spu.h"
#include "console/spu_saturate.h"
#include "console/spu_tables.h"

// The voices: their registers, the ADPCM block decoder, the per-sample step with its
// pitch, interpolation and envelope, and key-on and key-off.
namespace qv {

namespace {

// ADPCM prediction filters (f0, f1) for filters 0 to 4.
constexpr int32_t adpcmFilters[5][2] = {{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}};
constexpr uint32_t blockCounterEnd = 0x1C000; // 28 samples in 4.12

// The four weights of each interpolation position side by side, oldest sample's first,
// so that one position's weights are read together.
struct InterpolationWeights {
    int16_t w[256][4];
    InterpolationWeights()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            w[i][0] = spuGaussTable[255 - i];
            w[i][1] = spuGaussTable[511 - i];
            w[i][2] = spuGaussTable[256 + i];
            w[i][3] = spuGaussTable[i];
        }
    }
};
const InterpolationWeights interpolation;

// The sample at the position: the four samples p-3 .. p of the window (p its whole part) times
// the weights of its fraction, summed in pairs.
[[gnu::always_inline]] inline int32_t interpolated(const int16_t* window, uint32_t p, uint32_t counter)
{
    const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&window[p]));
    const __m128i g = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(interpolation.w[(counter >> 4) & 0xFF]));
    const __m128i pairs = _mm_madd_epi16(s, g);
    return (_mm_cvtsi128_si32(pairs) + _mm_cvtsi128_si32(_mm_srli_si128(pairs, 4))) >> 15;
}

} // namespace

uint16_t Spu::readVoiceRegister(SpuVoice& voice, uint32_t offset) const
{
    switch (offset) {
    case 0x0: return voice.volumeLeft.value;
    case 0x2: return voice.volumeRight.value;
    case 0x4: return voice.pitch;
    case 0x6: return voice.startAddress;
    case 0x8: return uint16_t(voice.adsr);
    case 0xA: return uint16_t(voice.adsr >> 16);
    case 0xC: return uint16_t(voice.level);
    default: return voice.repeatAddress;
    }
}

void Spu::writeVoiceRegister(SpuVoice& voice, uint32_t offset, uint16_t value)
{
    switch (offset) {
    case 0x0: writeVolume(voice.volumeLeft, value); break;
    case 0x2: writeVolume(voice.volumeRight, value); break;
    case 0x4: voice.pitch = value; break;
    case 0x6: voice.startAddress = value; break;
    case 0x8:
    case 0xA:
        voice.adsr = offset == 0x8 ? (voice.adsr & 0xFFFF0000u) | value
                                   : (voice.adsr & 0xFFFFu) | uint32_t(value) << 16;
        if (voice.phase != SpuVoice::off)
            setPhase(voice, voice.phase);
        break;
    case 0xC: voice.level = int16_t(value); break;
    default:
        voice.repeatAddress = value;
        // Written while still in its first block, the address is replaced by the next
        // block that marks a loop start, as the program's own key-on sequence expects.
        voice.repeatHeld = !(voice.phase != SpuVoice::off && voice.firstBlock);
        break;
    }
}

void Spu::decodeBlock(SpuVoice& voice)
{
    const uint32_t a = voice.address & 0x7FFF0;
    irqCheck(a >> 3);
    irqCheck((a >> 3) | 1);
    const uint8_t* block = &ram[a];
    uint32_t shift = block[0] & 0xF;
    if (shift > 12)
        shift = 9;
    uint32_t filter = block[0] >> 4;
    if (filter > 4)
        filter = 4;
    voice.blockFlags = block[1];
    int16_t* window = voice.window;
    window[0] = window[3 + 25];
    window[1] = window[3 + 26];
    window[2] = window[3 + 27];
    const int32_t f0 = adpcmFilters[filter][0];
    const int32_t f1 = adpcmFilters[filter][1];
    int32_t h1 = voice.history1;
    int32_t h2 = voice.history2;
    int16_t* out = window + 3;
    // The 28 nibbles, low one of each byte first, put in the top of 16 bits and shifted
    // down together: the 16 bytes from the block's second on give 32 lanes, of which
    // the last four are not samples.
    alignas(16) int16_t nibbles[32];
    {
        const __m128i bytes = _mm_srli_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), 2);
        const __m128i low = _mm_and_si128(bytes, _mm_set1_epi8(0x0F));
        const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(0x0F));
        const __m128i first = _mm_unpacklo_epi8(low, high);
        const __m128i second = _mm_unpackhi_epi8(low, high);
        const __m128i count = _mm_cvtsi32_si128(int(shift));
        const __m128i zero = _mm_setzero_si128();
        auto place = [&](__m128i pairs) { return _mm_sra_epi16(_mm_slli_epi16(pairs, 12), count); };
        _mm_store_si128(reinterpret_cast<__m128i*>(nibbles), place(_mm_unpacklo_epi8(first, zero)));
        _mm_store_si128(reinterpret_cast<__m128i*>(nibbles + 8), place(_mm_unpackhi_epi8(first, zero)));
        _mm_store_si128(reinterpret_cast<__m128i*>(nibbles + 16), place(_mm_unpacklo_epi8(second, zero)));
        _mm_store_si128(reinterpret_cast<__m128i*>(nibbles + 24), place(_mm_unpackhi_epi8(second, zero)));
    }
    // Each sample waits on the one before: the older history's part is summed first, so
    // that the chain from one sample to the next is one product, its shift and an add.
    // The clamp stays off that chain while the sums keep inside 16 bits (a predicted
    // branch, not a select), and takes over from the first sum that leaves them.
    uint32_t i = 0;
    for (; i < 28; ++i) {
        const int32_t sum = nibbles[i] + ((f1 * h2) >> 6) + ((f0 * h1) >> 6);
        if (uint32_t(sum + 32768) > 0xFFFF)
            break;
        h2 = h1;
        h1 = sum;
        out[i] = int16_t(sum);
    }
    for (; i < 28; ++i) {
        const int32_t sample = clamp16(nibbles[i] + ((f1 * h2) >> 6) + ((f0 * h1) >> 6));
        h2 = h1;
        h1 = sample;
        out[i] = int16_t(sample);
    }
    voice.history1 = h1;
    voice.history2 = h2;
    ++stats.blocks;
    voice.decoded = true;
    if ((voice.blockFlags & 4) && !voice.repeatHeld)
        voice.repeatAddress = uint16_t(a >> 3);
}

Spu::VoiceSample Spu::stepVoice(SpuVoice& voice, uint32_t index, int32_t previousOutput, uint16_t noise)
{
    const uint32_t bit = 1u << index;
    if (voice.phase == SpuVoice::off && !(controlValue & 0x40)) {
        voice.output = 0;
        return {};
    }
    if (!voice.decoded)
        decodeBlock(voice);

    int32_t r = 0;
    if (voice.level != 0) {
        int32_t x;
        if (noiseOn & bit) {
            x = int16_t(noise);
            ++stats.noiseSamples;
        } else {
            x = interpolated(voice.window, std::min<uint32_t>(voice.counter >> 12, 27), voice.counter);
        }
        r = int32_t((int64_t(voice.level) * x) >> 15);
    }
    voice.output = int16_t(clamp16(r));

    if (voice.phase != SpuVoice::off) {
        if (voice.envelope.active)
            stepLevel(voice.envelope, voice.level);
        switch (voice.phase) {
        case SpuVoice::attack:
            if (voice.level >= 0x7FFF)
                setPhase(voice, SpuVoice::decay);
            break;
        case SpuVoice::decay:
            if (voice.level <= std::min<int32_t>(0x7FFF, int32_t((voice.adsr & 0xF) + 1) * 0x800))
                setPhase(voice, SpuVoice::sustain);
            break;
        case SpuVoice::release:
            if (voice.level <= 0)
                setPhase(voice, SpuVoice::off);
            break;
        default: break;
        }
    }

    uint32_t d = voice.pitch;
    if ((pitchModOn & bit) && index != 0) {
        const uint32_t factor = uint16_t(clamp16(previousOutput) + 0x8000);
        d = ((factor * voice.pitch) >> 15) & 0xFFFF;
        ++stats.modulatedSamples;
    }
    voice.counter += std::min<uint32_t>(d, 0x3FFF);
    if (voice.counter >= blockCounterEnd)
        passBlockEnd(voice, bit);

    const VoiceSample sample = {r, int32_t((int64_t(voice.volumeLeft.level) * r) >> 15),
                                int32_t((int64_t(voice.volumeRight.level) * r) >> 15)};
    if (voice.volumeLeft.sweep.active)
        voice.volumeLeft.sweep.active = stepLevel(voice.volumeLeft.sweep, voice.volumeLeft.level);
    if (voice.volumeRight.sweep.active)
        voice.volumeRight.sweep.active = stepLevel(voice.volumeRight.sweep, voice.volumeRight.level);
    return sample;
}

void Spu::passBlockEnd(SpuVoice& voice, uint32_t bit)
{
    voice.counter -= blockCounterEnd;
    voice.decoded = false;
    const uint8_t flags = voice.blockFlags;
    voice.address = (voice.address + 16) & 0x7FFFF;
    voice.firstBlock = false;
    if (flags & 1) {
        endFlags |= bit;
        voice.address = uint32_t(voice.repeatAddress & 0xFFFE) * 8;
        if (!(flags & 2) && !(noiseOn & bit))
            stopVoice(voice);
    }
}

bool Spu::steadyVoice(const SpuVoice& voice, uint32_t index) const
{
    const uint32_t bit = 1u << index;
    return voice.phase == SpuVoice::sustain && !voice.envelope.active && !voice.volumeLeft.sweep.active &&
           !voice.volumeRight.sweep.active && !(noiseOn & bit) && !((pitchModOn & bit) && index != 0);
}

// Flattened so that the voice's step inlines into the loop over the batch. The voice is
// worked on a copy of its own, which nothing else can reach, so that a store to the sums
// does not make the compiler read the voice's state again.
[[gnu::flatten]] void Spu::renderVoice(uint32_t index, uint32_t count, VoiceSums& sums)
{
    const bool offVoicesRun = controlValue & 0x40;
    if (voices[index].phase == SpuVoice::off && !offVoicesRun) {
        // Keys wait for the batch's end, so an off voice stays off through it.
        voices[index].output = 0;
        std::fill_n(sums.previous, count, int16_t(0));
        return;
    }
    SpuVoice voice = voices[index];
    if (steadyVoice(voice, index))
        renderSteady(voice, index, count, sums);
    else
        renderSamples(voice, index, count, sums);
    voices[index] = voice;
}

// The samples of a block are worked in one run, with the position, level and volumes in
// locals: within a block nothing but the position moves, so only the block's end needs
// the voice's state written back.
void Spu::renderSteady(SpuVoice& voice, uint32_t index, uint32_t count, VoiceSums& sums)
{
    const bool offVoicesRun = controlValue & 0x40;
    const bool toReverb = reverbOn & (1u << index);
    const uint32_t step = std::min<uint32_t>(voice.pitch, 0x3FFF);
    const int64_t left = voice.volumeLeft.level;
    const int64_t right = voice.volumeRight.level;
    uint32_t i = 0;
    while (i < count) {
        if (voice.phase == SpuVoice::off && !offVoicesRun) {
            voice.output = 0;
            std::fill(sums.previous + i, sums.previous + count, int16_t(0));
            return;
        }
        if (!voice.decoded)
            decodeBlock(voice);
        uint32_t counter = voice.counter;
        // The samples before the position passes the block's end; the position is always
        // inside the block on entry, as a step is shorter than a block.
        const uint32_t inBlock = step == 0 ? count - i : (blockCounterEnd - 1 - counter) / step + 1;
        const uint32_t end = i + std::min(count - i, inBlock);
        const int64_t level = voice.level;
        int32_t output = voice.output;
        for (; i < end; ++i) {
            const int32_t r = int32_t((level * interpolated(voice.window, counter >> 12, counter)) >> 15);
            output = clamp16(r);
            counter += step;
            if (r != 0)
                ++sums.sounding[i];
            sums.previous[i] = int16_t(output);
            const int32_t sampleLeft = int32_t((left * r) >> 15);
            const int32_t sampleRight = int32_t((right * r) >> 15);
            sums.dryLeft[i] += sampleLeft;
            sums.dryRight[i] += sampleRight;
            if (toReverb) {
                sums.reverbLeft[i] += sampleLeft;
                sums.reverbRight[i] += sampleRight;
            }
        }
        voice.counter = counter;
        voice.output = int16_t(output);
        if (counter >= blockCounterEnd)
            passBlockEnd(voice, 1u << index);
    }
}

void Spu::renderSamples(SpuVoice& voice, uint32_t index, uint32_t count, VoiceSums& sums)
{
    const bool offVoicesRun = controlValue & 0x40;
    const bool toReverb = reverbOn & (1u << index);
    for (uint32_t i = 0; i < count; ++i) {
        if (voice.phase == SpuVoice::off && !offVoicesRun) {
            voice.output = 0;
            sums.previous[i] = 0;
            continue;
        }
        const VoiceSample sample = stepVoice(voice, index, sums.previous[i], sums.noise[i]);
        if (sample.value != 0)
            ++sums.sounding[i];
        sums.previous[i] = voice.output;
        sums.dryLeft[i] += sample.left;
        sums.dryRight[i] += sample.right;
        if (toReverb) {
            sums.reverbLeft[i] += sample.left;
            sums.reverbRight[i] += sample.right;
        }
    }
}

void keyOn(SpuVoice& voice)
{
    voice.level = 0;
    voice.counter = 0;
    voice.history1 = voice.history2 = 0;
    voice.decoded = false;
    voice.repeatHeld = false;
    voice.firstBlock = true;
    voice.address = uint32_t(voice.startAddress & 0xFFFE) * 8;
    std::fill(std::begin(voice.window), std::end(voice.window), 0);
    setPhase(voice, SpuVoice::attack);
}

void keyOff(SpuVoice& voice)
{
    if (voice.phase != SpuVoice::off && voice.phase != SpuVoice::release)
        setPhase(voice, SpuVoice::release);
}

void stopVoice(SpuVoice& voice)
{
    if (voice.phase != SpuVoice::off) {
        voice.level = 0;
        setPhase(voice, SpuVoice::off);
    }
}

void setPhase(SpuVoice& voice, uint8_t phase)
{
    voice.phase = phase;
    SpuStepper& e = voice.envelope;
    e.count = 0;
    if (phase == SpuVoice::off) {
        e.active = false;
        return;
    }
    const uint32_t adsr1 = voice.adsr & 0xFFFF;
    const uint32_t adsr2 = voice.adsr >> 16;
    e.negative = false;
    switch (phase) {
    case SpuVoice::attack:
        e.exponential = adsr1 & 0x8000;
        e.decreasing = false;
        e.rate = (adsr1 >> 8) & 0x7F;
        e.step = 7 - int32_t((adsr1 >> 8) & 3);
        break;
    case SpuVoice::decay:
        e.exponential = true;
        e.decreasing = true;
        e.rate = ((adsr1 >> 4) & 0xF) * 4;
        e.step = -8;
        break;
    case SpuVoice::sustain:
        e.exponential = adsr2 & 0x8000;
        e.decreasing = adsr2 & 0x4000;
        e.rate = (adsr2 >> 6) & 0x7F;
        e.step = e.decreasing ? -8 + int32_t((adsr2 >> 6) & 3) : 7 - int32_t((adsr2 >> 6) & 3);
        break;
    default:
        e.exponential = adsr2 & 0x20;
        e.decreasing = true;
        e.rate = (adsr2 & 0x1F) * 4;
        e.step = -8;
        break;
    }
    shapeStepper(e, phase == SpuVoice::attack || phase == SpuVoice::sustain);
}

} // namespace qv
