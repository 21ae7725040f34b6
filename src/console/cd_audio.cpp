#include "console/cd_audio.h"

#include <algorithm>

#include "base/bytes.h"
#include "console/spu.h"

namespace qv {

namespace {

constexpr size_t cdInputLimit = 65536; // CD values waiting in the sound unit
constexpr uint32_t pairsPerSector = 588;
constexpr uint64_t cpuClock = 33868800;

} // namespace

CdAudio::CdAudio()
{
    soundMapBytes.reserve(XaDecoder::blockSize);
}

void CdAudio::sendVolumes()
{
    if (spu)
        spu->setCdVolume(appliedVolumes, mute);
}

void CdAudio::applyVolumes(uint8_t value)
{
    xaMute = value & 0x01;
    if (value & 0x20)
        std::copy(pendingVolumes, pendingVolumes + 4, appliedVolumes);
    sendVolumes();
}

void CdAudio::setMute(bool muted)
{
    mute = muted;
    sendVolumes();
}

void CdAudio::setCdVolume(const uint8_t volumes[4], bool muted, bool xaMuted)
{
    std::copy(volumes, volumes + 4, appliedVolumes);
    mute = muted;
    xaMute = xaMuted;
    sendVolumes();
}

void CdAudio::sendCdAudio(const uint8_t* rawSector, bool doubleSpeed)
{
    if (!spu)
        return;
    const uint32_t stride = doubleSpeed ? 2 : 1;
    for (uint32_t i = 0; i < pairsPerSector; i += stride) {
        const uint8_t* pair = rawSector + 4 * i;
        if (spu->cdValuesWaiting() < cdInputLimit)
            spu->pushCdSample(int16_t(le16(pair)), int16_t(le16(pair + 2)));
    }
}

bool CdAudio::isXaAudioSector(const uint8_t* rawSector)
{
    return rawSector[15] == 2 && (rawSector[18] & 0x44) == 0x44;
}

bool CdAudio::playXaSector(const uint8_t* rawSector, const XaFilter& filter)
{
    if (!isXaAudioSector(rawSector))
        return false;
    const uint8_t file = rawSector[16];
    const uint8_t channel = rawSector[17];
    if (filter.on && (file != filter.file || channel != filter.channel))
        return false;
    if (!lock.held) {
        if (channel == 0xFF && !(filter.on && filter.channel == 0xFF))
            return false;
        lock.held = true;
        lock.file = file;
        lock.channel = channel;
    } else if (file != lock.file || channel != lock.channel) {
        return false;
    }
    decodeXaSector(rawSector + 24, rawSector[19]);
    if (rawSector[18] & 0x80)
        lock.held = false;
    return true;
}

void CdAudio::decodeXaSector(const uint8_t* block, uint8_t coding)
{
    lastCodingInfo = coding;
    decoder.decode(block, coding);
    ++xaSectors;
    std::vector<int16_t>& left = decoder.left();
    std::vector<int16_t>& right = decoder.right();
    xaPlayTime = int32_t(left.size() * cpuClock / XaDecoder::sampleRate(coding));
    if (xaMute) {
        std::fill(left.begin(), left.end(), 0);
        std::fill(right.begin(), right.end(), 0);
    }
    if (spu)
        resampleXa(left, right, XaDecoder::sampleRate(coding) == 18900 ? 1 : 0);
}

void CdAudio::resampleXa(const std::vector<int16_t>& left, const std::vector<int16_t>& right, uint32_t repeat)
{
    if (left.empty() || right.size() < left.size())
        return;
    for (size_t i = 0; i < left.size(); ++i) {
        for (uint32_t n = 0; n <= repeat; ++n) {
            if (!resampler.push(left[i], right[i]))
                continue;
            for (uint32_t k = 0; k < 7; ++k) {
                int16_t l, r;
                resampler.output(k, l, r);
                if (spu->cdValuesWaiting() < cdInputLimit) {
                    spu->pushCdSample(l, r);
                    ++xaPairsSent;
                } else {
                    ++xaPairsDropped;
                }
            }
        }
    }
}

void CdAudio::clearXa()
{
    decoder.clearHistory();
    resampler.clear();
    lock.held = false;
}

void CdAudio::soundMapRequest(uint8_t value)
{
    if (value & 0x20) {
        soundMapOn = value & 0x40;
        soundMapBytes.clear();
    } else {
        soundMapOn = false;
    }
}

bool CdAudio::soundMapByte(uint8_t value)
{
    if (!soundMapWantsData())
        return false;
    soundMapBytes.push_back(value);
    if (soundMapBytes.size() < XaDecoder::blockSize)
        return false;
    soundMapOn = false;
    decodeXaSector(soundMapBytes.data(), soundMapCoding);
    soundMapCountdown = std::max(1, xaPlayTime);
    return true;
}

void CdAudio::soundMapAcknowledge()
{
    soundMapOn = false;
    soundMapBytes.clear();
    soundMapCountdown = 0;
}

bool CdAudio::advance(uint32_t cycles)
{
    if (xaPlayTime > 0)
        xaPlayTime = int32_t(std::max<int64_t>(0, int64_t(xaPlayTime) - cycles));
    if (soundMapCountdown <= 0)
        return false;
    soundMapCountdown = int32_t(std::max<int64_t>(0, int64_t(soundMapCountdown) - cycles));
    return soundMapCountdown == 0;
}

} // namespace qv
