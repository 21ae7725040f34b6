#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "console/spu_envelope.h"
#include "console/spu_reverb.h"
#include "console/spu_voice.h"

namespace qv {

// What the sound unit has done over the whole run; a reset leaves it alone.
struct SpuStats {
    uint64_t samples = 0;
    uint64_t keyOns = 0;
    uint64_t keyOffs = 0;
    uint64_t voiceSamples = 0; // voice-samples that gave a non-zero value
    uint64_t blocks = 0;       // ADPCM blocks decoded
    uint64_t dmaWords = 0;
    uint64_t manualWrites = 0;
    uint64_t dmaReads = 0;
    uint64_t irqs = 0;
    uint64_t cdPairsIn = 0;
    uint64_t cdStarved = 0;     // samples with CD audio on and no CD pair waiting
    uint64_t reverbSamples = 0; // reverb runs at the half rate
    uint64_t clipped = 0;
    uint64_t ringOverflows = 0;
    uint32_t peakLeft = 0;
    uint32_t peakRight = 0;
    uint64_t noiseSamples = 0;
    uint64_t modulatedSamples = 0;
    uint64_t voiceTotal = 0; // sum over samples of the voices sounding
    uint32_t maxVoices = 0;
    uint64_t registerReads[512] = {};
    uint64_t registerWrites[512] = {};
    uint64_t voiceKeyOns[24] = {};
};

// The sound unit: 512 KiB of sound RAM, 24 ADPCM voices, the reverb, the CD-audio
// input, 16-bit registers at 0x1F801C00..0x1F801FFF, DMA channel 4 and interrupt 9.
// It makes one stereo sample every 768 CPU cycles (44,100 Hz) into an output ring.
class Spu {
public:
    static constexpr uint32_t ramSize = 0x80000;
    static constexpr uint32_t ringLength = 65536; // int16 values, two a pair
    static constexpr uint32_t voiceCount = 24;
    static constexpr uint32_t cyclesPerSample = 768;

    Spu();
    Spu(const Spu&) = delete;
    Spu& operator=(const Spu&) = delete;

    void reset();
    // Offsets are taken with the mask 0x3FE.
    uint16_t readRegister(uint32_t offset);
    void writeRegister(uint32_t offset, uint16_t value);
    // Advances the unit; sets bit 9 of interruptBits when it raises its interrupt.
    void tick(uint32_t cycles, uint16_t& interruptBits);
    void dmaWrite(uint32_t word);
    uint32_t dmaRead();

    // The CD-audio input, fed by the CD-ROM controller.
    void pushCdSample(int16_t left, int16_t right);
    void setCdVolume(const uint8_t volumes[4], bool mute);
    size_t cdValuesWaiting() const { return cdQueue.size() - cdRead; }

    // The output ring, drained by the host's sound output: copies up to maximum stereo
    // pairs (left, right interleaved), oldest first, and returns how many.
    size_t takeSamples(int16_t* pairs, size_t maximum);
    size_t samplesQueued() const;

    // SPUCNT, the control register.
    uint16_t control() const { return controlValue; }
    const uint8_t* soundRam() const { return ram.data(); }

    // The ring is filled only when set (the host's sound output opened).
    bool ringOn = false;
    SpuStats stats;

private:
    uint16_t readVoiceRegister(SpuVoice& voice, uint32_t offset) const;
    void writeVoiceRegister(SpuVoice& voice, uint32_t offset, uint16_t value);
    void writeControl(uint16_t value);
    uint16_t statusWord() const;

    // Raises the interrupt when an access touches the 8-byte unit irqAddress names.
    void irqCheck(uint32_t unit)
    {
        if ((controlValue & 0x8040) == 0x8040 && unit == irqAddress && !irqFlag)
            raiseIrq();
    }
    void raiseIrq();
    void writeRam(uint32_t byteAddress, uint16_t value);
    uint16_t readRamChecked(uint32_t byteAddress);
    int16_t ramHalf(uint32_t byteAddress) const { return int16_t(le16(&ram[byteAddress])); }

    // The most samples mixed voice by voice in one batch.
    static constexpr uint32_t batchLength = 32;
    // The voices' part of a batch of samples, sample by sample.
    struct VoiceSums {
        int32_t dryLeft[batchLength];
        int32_t dryRight[batchLength];
        int32_t reverbLeft[batchLength];
        int32_t reverbRight[batchLength];
        uint32_t sounding[batchLength];
        // The noise level each sample's voices hear.
        uint16_t noise[batchLength];
        // The output of the voice last rendered (0 where it was off), which modulates the
        // pitch of the next.
        int16_t previous[batchLength];
        // Voices 1 and 3's outputs, for the capture buffers.
        int16_t voice1[batchLength];
        int16_t voice3[batchLength];
    };

    void mixSample();
    // Mixes count samples (at most batchLength) one voice at a time; the same results as
    // count calls of mixSample when no keys are waiting and batchable(count) holds.
    void mixBatch(uint32_t count);
    // No voice can read sound RAM that the capture buffers or the reverb write during
    // the next count samples, so the voices may run ahead of the rest of the mix.
    bool batchable(uint32_t count) const;
    void renderVoice(uint32_t index, uint32_t count, VoiceSums& sums);
    void renderSamples(SpuVoice& voice, uint32_t index, uint32_t count, VoiceSums& sums);
    // The same samples as renderSamples, for a voice steadyVoice holds.
    void renderSteady(SpuVoice& voice, uint32_t index, uint32_t count, VoiceSums& sums);
    // Holding its sustain with the envelope and both volumes still, its pitch its own and
    // no noise: nothing of the voice's step but its sample and its position can change
    // until the batch ends (a key waits for that; the end of its sample only stops it).
    bool steadyVoice(const SpuVoice& voice, uint32_t index) const;
    // The rest of a sample once its voices are summed: CD input, reverb, main volume,
    // capture buffers, the output ring and the keys.
    void finishSample(int64_t dryL, int64_t dryR, int64_t revL, int64_t revR, int16_t voice1, int16_t voice3,
                      uint32_t sounding);
    void stepNoise();
    void processKeys();
    void decodeBlock(SpuVoice& voice);
    // Past the 28th sample of a block: the next block, or at a block marked as the end the
    // repeat address, the end flag and, unless it loops, the voice stopped.
    void passBlockEnd(SpuVoice& voice, uint32_t bit);
    // One output sample of a voice: its value after the envelope, and that value at the
    // voice's left and right volumes.
    struct VoiceSample {
        int32_t value = 0;
        int32_t left = 0;
        int32_t right = 0;
    };
    VoiceSample stepVoice(SpuVoice& voice, uint32_t index, int32_t previousOutput, uint16_t noise);
    void runReverb(int16_t inLeft, int16_t inRight, int32_t& wetLeft, int32_t& wetRight);
    uint32_t reverbByteAddress(uint32_t offset) const;
    void reverbWrite(uint32_t offset, int32_t value);

    std::vector<uint8_t> ram;
    SpuVoice voices[voiceCount];
    uint16_t controlValue = 0;
    uint16_t transferControl = 4;
    SpuVolume mainLeft;
    SpuVolume mainRight;
    int16_t reverbOutLeft = 0;
    int16_t reverbOutRight = 0;
    int16_t cdVolumeLeft = 0;
    int16_t cdVolumeRight = 0;
    int16_t extVolumeLeft = 0;
    int16_t extVolumeRight = 0;
    uint32_t keyOnMask = 0;
    uint32_t keyOffMask = 0;
    uint32_t pitchModOn = 0;
    uint32_t noiseOn = 0;
    uint32_t reverbOn = 0;
    uint32_t endFlags = 0;
    uint16_t irqAddress = 0;
    uint16_t transferAddress = 0;
    uint16_t reverbBase = 0;
    uint32_t transferPointer = 0;
    int32_t busyCycles = 0;
    uint16_t register1A0 = 0;
    uint16_t register1BC = 0;
    uint16_t register1BE = 0;
    uint16_t reverbRegisters[32] = {};
    uint16_t upperRegisters[16] = {}; // 0x260..0x27E, kept as written
    uint32_t noiseClock = 0;
    uint16_t noiseLevel = 1;
    SpuReverbState reverb;
    uint32_t capturePosition = 0;
    int32_t samplePhase = 0;
    bool irqFlag = false;
    bool irqPending = false;
    std::vector<int16_t> cdQueue;
    size_t cdRead = 0;
    uint8_t cdVolumes[4] = {0x80, 0, 0x80, 0};
    bool cdMute = false;
    std::vector<int16_t> ring;
    uint32_t ringWrite = 0;
    uint32_t ringRead = 0;
};

} // namespace qv
