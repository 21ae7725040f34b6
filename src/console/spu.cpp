#include "console/spu.h"

#include <algorithm>

namespace qv {

namespace {

constexpr size_t cdRoomReserved = 8192;

} // namespace

Spu::Spu() : ram(ramSize, 0), ring(ringLength, 0)
{
    cdQueue.reserve(cdRoomReserved);
    reset();
}

void Spu::reset()
{
    std::fill(ram.begin(), ram.end(), 0);
    for (SpuVoice& voice : voices)
        voice = SpuVoice{};
    controlValue = 0;
    transferControl = 4;
    mainLeft = SpuVolume{};
    mainRight = SpuVolume{};
    reverbOutLeft = reverbOutRight = 0;
    cdVolumeLeft = cdVolumeRight = extVolumeLeft = extVolumeRight = 0;
    keyOnMask = keyOffMask = pitchModOn = noiseOn = reverbOn = endFlags = 0;
    irqAddress = transferAddress = reverbBase = 0;
    transferPointer = 0;
    busyCycles = 0;
    register1A0 = register1BC = register1BE = 0;
    std::fill(std::begin(reverbRegisters), std::end(reverbRegisters), 0);
    std::fill(std::begin(upperRegisters), std::end(upperRegisters), 0);
    noiseClock = 0;
    noiseLevel = 1;
    reverb = SpuReverbState{};
    capturePosition = 0;
    samplePhase = 0;
    irqFlag = irqPending = false;
    cdQueue.clear();
    cdRead = 0;
    const uint8_t unity[4] = {0x80, 0, 0x80, 0};
    std::copy(unity, unity + 4, cdVolumes);
    cdMute = false;
    ringWrite = ringRead = 0;
}

uint16_t Spu::readRegister(uint32_t offset)
{
    offset &= 0x3FE;
    ++stats.registerReads[offset >> 1];
    if (offset < 0x180)
        return readVoiceRegister(voices[offset >> 4], offset & 0xE);
    if (offset >= 0x1C0 && offset < 0x200)
        return reverbRegisters[(offset - 0x1C0) >> 1];
    if (offset >= 0x200 && offset < 0x260) {
        const SpuVoice& voice = voices[(offset - 0x200) >> 2];
        return uint16_t((offset & 2) ? voice.volumeRight.level : voice.volumeLeft.level);
    }
    if (offset >= 0x260 && offset < 0x280)
        return upperRegisters[(offset - 0x260) >> 1];
    switch (offset) {
    case 0x180: return mainLeft.value;
    case 0x182: return mainRight.value;
    case 0x184: return uint16_t(reverbOutLeft);
    case 0x186: return uint16_t(reverbOutRight);
    case 0x188: return uint16_t(keyOnMask);
    case 0x18A: return uint16_t(keyOnMask >> 16);
    case 0x18C: return uint16_t(keyOffMask);
    case 0x18E: return uint16_t(keyOffMask >> 16);
    case 0x190: return uint16_t(pitchModOn);
    case 0x192: return uint16_t(pitchModOn >> 16);
    case 0x194: return uint16_t(noiseOn);
    case 0x196: return uint16_t(noiseOn >> 16);
    case 0x198: return uint16_t(reverbOn);
    case 0x19A: return uint16_t(reverbOn >> 16);
    case 0x19C: return uint16_t(endFlags);
    case 0x19E: return uint16_t(endFlags >> 16);
    case 0x1A0: return register1A0;
    case 0x1A2: return reverbBase;
    case 0x1A4: return irqAddress;
    case 0x1A6: return transferAddress;
    case 0x1A8: return 0xFFFF;
    case 0x1AA: return controlValue;
    case 0x1AC: return transferControl;
    case 0x1AE: return statusWord();
    case 0x1B0: return uint16_t(cdVolumeLeft);
    case 0x1B2: return uint16_t(cdVolumeRight);
    case 0x1B4: return uint16_t(extVolumeLeft);
    case 0x1B6: return uint16_t(extVolumeRight);
    case 0x1B8: return uint16_t(mainLeft.level);
    case 0x1BA: return uint16_t(mainRight.level);
    case 0x1BC: return register1BC;
    case 0x1BE: return register1BE;
    default: return 0;
    }
}

namespace {

void setLow(uint32_t& mask, uint16_t value)
{
    mask = (mask & 0xFFFF0000u) | value;
}

void setHigh(uint32_t& mask, uint16_t value)
{
    mask = (mask & 0xFFFFu) | uint32_t(value) << 16;
}

} // namespace

void Spu::writeRegister(uint32_t offset, uint16_t value)
{
    offset &= 0x3FE;
    ++stats.registerWrites[offset >> 1];
    if (offset < 0x180) {
        writeVoiceRegister(voices[offset >> 4], offset & 0xE, value);
        return;
    }
    if (offset >= 0x1C0 && offset < 0x200) {
        reverbRegisters[(offset - 0x1C0) >> 1] = value;
        return;
    }
    if (offset >= 0x260 && offset < 0x280) {
        upperRegisters[(offset - 0x260) >> 1] = value;
        return;
    }
    switch (offset) {
    case 0x180: writeVolume(mainLeft, value); break;
    case 0x182: writeVolume(mainRight, value); break;
    case 0x184: reverbOutLeft = int16_t(value); break;
    case 0x186: reverbOutRight = int16_t(value); break;
    case 0x188: setLow(keyOnMask, value); break;
    case 0x18A: setHigh(keyOnMask, value); break;
    case 0x18C: setLow(keyOffMask, value); break;
    case 0x18E: setHigh(keyOffMask, value); break;
    case 0x190: setLow(pitchModOn, value); break;
    case 0x192: setHigh(pitchModOn, value); break;
    case 0x194: setLow(noiseOn, value); break;
    case 0x196: setHigh(noiseOn, value); break;
    case 0x198: setLow(reverbOn, value); break;
    case 0x19A: setHigh(reverbOn, value); break;
    case 0x1A0: register1A0 = value; break;
    case 0x1A2:
        reverbBase = value;
        reverb.workArea = reverb.current = uint32_t(value) * 4;
        break;
    case 0x1A4: irqAddress = value; break;
    case 0x1A6:
        transferAddress = value;
        transferPointer = uint32_t(value) * 8;
        break;
    case 0x1A8:
        writeRam(transferPointer, value);
        ++stats.manualWrites;
        busyCycles += 16;
        transferPointer = (transferPointer + 2) & (ramSize - 1);
        break;
    case 0x1AA: writeControl(value); break;
    case 0x1AC: transferControl = value; break;
    case 0x1B0: cdVolumeLeft = int16_t(value); break;
    case 0x1B2: cdVolumeRight = int16_t(value); break;
    case 0x1B4: extVolumeLeft = int16_t(value); break;
    case 0x1B6: extVolumeRight = int16_t(value); break;
    case 0x1B8: mainLeft.level = int16_t(value); break;
    case 0x1BA: mainRight.level = int16_t(value); break;
    case 0x1BC: register1BC = value; break;
    case 0x1BE: register1BE = value; break;
    default: break; // end flags, status and the unused window ignore writes
    }
}

void Spu::writeControl(uint16_t value)
{
    const uint16_t old = controlValue;
    controlValue = value;
    if ((old & 0x8000) && !(value & 0x8000)) {
        for (SpuVoice& voice : voices) {
            if (voice.phase != SpuVoice::off) {
                voice.level = 0;
                setPhase(voice, SpuVoice::off);
            }
        }
    }
    if (!(value & 0x40))
        irqFlag = false;
}

uint16_t Spu::statusWord() const
{
    const uint32_t mode = (controlValue >> 4) & 3;
    uint16_t status = controlValue & 0x3F;
    status |= irqFlag ? 0x40 : 0;
    status |= (controlValue & 0x20) ? 0x80 : 0;
    status |= mode == 2 ? 0x100 : 0;
    status |= mode == 3 ? 0x200 : 0;
    status |= busyCycles > 0 ? 0x400 : 0;
    status |= (capturePosition & 0x200) ? 0x800 : 0;
    return status;
}

} // namespace qv
