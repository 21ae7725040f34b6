#include "console/spu.h"
#include "console/spu_saturate.h"

#include <algorithm>
#include <cstdlib>

// The sample clock and the per-sample mix: voices, noise, CD input, reverb, main
// volume, capture buffers, the output ring and the key registers.
namespace qv {

namespace {

constexpr uint32_t maxSamplesPerTick = 8192;
constexpr size_t cdQueueLimit = 65536;
constexpr size_t cdCompactAfter = 0x4000;

} // namespace

void Spu::tick(uint32_t cycles, uint16_t& interruptBits)
{
    // A tick short of the next sample, with nothing waiting, only moves the sample clock.
    if (busyCycles == 0 && !irqPending && cycles < uint32_t(cyclesPerSample - samplePhase)) {
        samplePhase += int32_t(cycles);
        return;
    }
    if (busyCycles > 0)
        busyCycles = int32_t(std::max<int64_t>(0, int64_t(busyCycles) - cycles));
    const uint64_t total = uint64_t(samplePhase) + cycles;
    const uint64_t due = total / cyclesPerSample;
    samplePhase = int32_t(total % cyclesPerSample);
    const uint32_t count = uint32_t(std::min<uint64_t>(due, maxSamplesPerTick));
    for (uint32_t i = 0; i < count;) {
        const uint32_t batch = std::min(batchLength, count - i);
        // Keys are taken at the end of a sample, so a sample with keys waiting goes alone,
        // as does a lone sample, which a batch's setting up would only slow.
        if (batch > 1 && (keyOnMask | keyOffMask) == 0 && batchable(batch)) {
            mixBatch(batch);
            i += batch;
        } else {
            mixSample();
            ++i;
        }
    }
    if (irqPending) {
        irqPending = false;
        interruptBits |= 0x200;
    }
}

void Spu::mixSample()
{
    int64_t dryL = 0, dryR = 0, revL = 0, revR = 0;
    uint32_t sounding = 0;
    int32_t previous = 0;
    const bool offVoicesRun = controlValue & 0x40;
    for (uint32_t v = 0; v < voiceCount; ++v) {
        SpuVoice& voice = voices[v];
        if (voice.phase == SpuVoice::off && !offVoicesRun) {
            voice.output = 0;
            previous = 0;
            continue;
        }
        const VoiceSample sample = stepVoice(voice, v, previous, noiseLevel);
        if (sample.value != 0)
            ++sounding;
        previous = voice.output;
        dryL += sample.left;
        dryR += sample.right;
        if (reverbOn & (1u << v)) {
            revL += sample.left;
            revR += sample.right;
        }
    }
    stepNoise();
    finishSample(dryL, dryR, revL, revR, voices[1].output, voices[3].output, sounding);
}

void Spu::mixBatch(uint32_t count)
{
    VoiceSums sums = {};
    for (uint32_t i = 0; i < count; ++i) {
        sums.noise[i] = noiseLevel;
        stepNoise();
    }
    for (uint32_t v = 0; v < voiceCount; ++v) {
        renderVoice(v, count, sums);
        if (v == 1)
            std::copy(sums.previous, sums.previous + count, sums.voice1);
        else if (v == 3)
            std::copy(sums.previous, sums.previous + count, sums.voice3);
    }
    for (uint32_t i = 0; i < count; ++i)
        finishSample(sums.dryLeft[i], sums.dryRight[i], sums.reverbLeft[i], sums.reverbRight[i], sums.voice1[i],
                     sums.voice3[i], sums.sounding[i]);
}

bool Spu::batchable(uint32_t count) const
{
    // The capture buffers' first 4 KiB always; the reverb's work area while it writes,
    // unless its offsets reach past the ring's end and wrap below its start.
    constexpr uint32_t captureEnd = 0x1000;
    uint32_t reverbStart = ramSize;
    if (controlValue & 0x80) {
        uint32_t furthest = 0;
        for (uint32_t r : {mLSAME, mRSAME, mLDIFF, mRDIFF, mLAPF1, mRAPF1, mLAPF2, mRAPF2})
            furthest = std::max(furthest, uint32_t(reverbRegisters[r]) * 4);
        const bool inside = furthest + reverb.workArea <= 0x40000 && reverb.current >= reverb.workArea;
        reverbStart = inside ? reverb.workArea * 2 : 0;
    }
    // The blocks a voice can reach: on from its block, or from its repeat address after
    // a loop (a loop start met on the way lies on one of the two runs).
    const uint32_t reach = (count * 0x4000 / 0x1C000 + 2) * 16;
    auto clear = [&](uint32_t from) {
        const uint32_t last = from + reach;
        return from >= captureEnd && last <= reverbStart;
    };
    const bool offVoicesRun = controlValue & 0x40;
    for (const SpuVoice& voice : voices) {
        if (voice.phase == SpuVoice::off && !offVoicesRun)
            continue;
        if (!clear(voice.address & 0x7FFF0) || !clear(uint32_t(voice.repeatAddress & 0xFFFE) * 8))
            return false;
    }
    return true;
}

void Spu::finishSample(int64_t dryL, int64_t dryR, int64_t revL, int64_t revR, int16_t voice1, int16_t voice3,
                       uint32_t sounding)
{
    // The voices sounding are those whose step gave a value other than 0.
    stats.voiceTotal += sounding;
    stats.voiceSamples += sounding;
    stats.maxVoices = std::max(stats.maxVoices, sounding);
    if (!(controlValue & 0x4000))
        dryL = dryR = 0;

    int32_t cdL = 0, cdR = 0;
    if (cdRead + 1 < cdQueue.size()) {
        const int32_t left = cdQueue[cdRead];
        const int32_t right = cdQueue[cdRead + 1];
        cdRead += 2;
        if (cdRead >= cdCompactAfter) {
            cdQueue.erase(cdQueue.begin(), cdQueue.begin() + std::ptrdiff_t(cdRead));
            cdRead = 0;
        }
        if (!cdMute) {
            cdL = clamp16(((left * cdVolumes[0]) >> 7) + ((right * cdVolumes[3]) >> 7));
            cdR = clamp16(((left * cdVolumes[1]) >> 7) + ((right * cdVolumes[2]) >> 7));
        }
    } else if (controlValue & 0x0001) {
        ++stats.cdStarved;
    }
    if (controlValue & 0x0001) {
        const int32_t cL = (cdVolumeLeft * cdL) >> 15;
        const int32_t cR = (cdVolumeRight * cdR) >> 15;
        dryL += cL;
        dryR += cR;
        if (controlValue & 0x0004) {
            revL += cL;
            revR += cR;
        }
    }

    int32_t wetL = 0, wetR = 0;
    runReverb(int16_t(clamp16(revL)), int16_t(clamp16(revR)), wetL, wetR);

    int64_t outL = (int64_t(mainLeft.level) * (dryL + wetL)) >> 15;
    int64_t outR = (int64_t(mainRight.level) * (dryR + wetR)) >> 15;
    if (mainLeft.sweep.active)
        mainLeft.sweep.active = stepLevel(mainLeft.sweep, mainLeft.level);
    if (mainRight.sweep.active)
        mainRight.sweep.active = stepLevel(mainRight.sweep, mainRight.level);
    if (outL != clamp16(outL) || outR != clamp16(outR))
        ++stats.clipped;
    outL = clamp16(outL);
    outR = clamp16(outR);

    writeRam(capturePosition, uint16_t(cdL));
    writeRam(0x400 + capturePosition, uint16_t(cdR));
    writeRam(0x800 + capturePosition, uint16_t(voice1));
    writeRam(0xC00 + capturePosition, uint16_t(voice3));
    capturePosition = (capturePosition + 2) & 0x3FF;

    stats.peakLeft = std::max(stats.peakLeft, uint32_t(std::abs(outL)));
    stats.peakRight = std::max(stats.peakRight, uint32_t(std::abs(outR)));
    ++stats.samples;

    if (ringOn) {
        uint32_t next = ringWrite + 2;
        if (next == ringLength)
            next = 0;
        if (next == ringRead) {
            ringRead = (ringRead + 2) % ringLength;
            ++stats.ringOverflows;
        }
        ring[ringWrite] = int16_t(outL);
        ring[ringWrite + 1] = int16_t(outR);
        ringWrite = next;
    }

    if (keyOnMask | keyOffMask)
        processKeys();
}

void Spu::processKeys()
{
    const uint32_t on = keyOnMask;
    const uint32_t off = keyOffMask;
    keyOnMask = keyOffMask = 0;
    for (uint32_t v = 0; v < voiceCount; ++v) {
        const uint32_t bit = 1u << v;
        if (off & bit) {
            ++stats.keyOffs;
            keyOff(voices[v]);
        }
        if (on & bit) {
            keyOn(voices[v]);
            ++stats.keyOns;
            endFlags &= ~bit;
            ++stats.voiceKeyOns[v];
        }
    }
}

void Spu::stepNoise()
{
    static constexpr uint32_t clockSteps[4] = {0, 84, 140, 180};
    noiseClock += clockSteps[(controlValue >> 8) & 3];
    noiseClock += (noiseClock & 0xFFFF) < 210 ? 0x10000 : 0x1FF2E;
    const uint32_t limit = (0x8000u >> ((controlValue >> 10) & 0xF)) << 16;
    if (noiseClock >= limit) {
        noiseClock &= limit - 1;
        const uint32_t old = noiseLevel;
        const uint32_t feedback = 1 ^ (old >> 15) ^ (old >> 12) ^ (old >> 11) ^ (old >> 10);
        noiseLevel = uint16_t(((old & 0x7FFF) << 1) | (feedback & 1));
    }
}

void Spu::pushCdSample(int16_t left, int16_t right)
{
    if (cdValuesWaiting() > cdQueueLimit - 1)
        return;
    cdQueue.push_back(left);
    cdQueue.push_back(right);
    ++stats.cdPairsIn;
}

void Spu::setCdVolume(const uint8_t volumes[4], bool mute)
{
    std::copy(volumes, volumes + 4, cdVolumes);
    cdMute = mute;
}

size_t Spu::takeSamples(int16_t* pairs, size_t maximum)
{
    size_t copied = 0;
    while (copied < maximum && ringRead != ringWrite) {
        pairs[2 * copied] = ring[ringRead];
        pairs[2 * copied + 1] = ring[ringRead + 1];
        ringRead = (ringRead + 2) % ringLength;
        ++copied;
    }
    return copied;
}

size_t Spu::samplesQueued() const
{
    return ((ringWrite + ringLength - ringRead) % ringLength) / 2;
}

} // namespace qv
