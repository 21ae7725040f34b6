#pragma once

#include <cstdint>
#include <vector>

#include "console/cd_audio_sink.h"
#include "console/xa_adpcm.h"
#include "console/xa_resampler.h"

namespace qv {

class Spu;

// The CD-ROM controller's audio side: CD-DA sectors, XA-ADPCM sectors from the disc and
// from the program's sound-map upload, the CD volume matrix and the mutes, all going to
// the sound unit's CD input at 44,100 Hz. The console system connects one to the
// controller through the controller's audio sink.
class CdAudio : public CdAudioSink {
public:
    // The controller's XA filter (Setfilter, and mode bit 3 for on).
    struct XaFilter {
        bool on = false;
        uint8_t file = 0;
        uint8_t channel = 0;
    };
    // The volume bytes in the order the sound unit keeps them.
    enum Volume : uint32_t { leftToLeft, leftToRight, rightToRight, rightToLeft };

    static constexpr uint32_t rawSectorSize = 2352;

    CdAudio();
    // The sound unit to feed; null sends nothing.
    void connect(Spu* unit) { spu = unit; }

    // Volumes and mutes.
    void setPendingVolume(Volume which, uint8_t value) { pendingVolumes[which] = value; }
    // The apply port: bit 0 mutes decoded XA audio, bit 5 makes the pending volumes the
    // applied ones; the applied volumes and the mute then go to the sound unit.
    void applyVolumes(uint8_t value);
    // Mute and Demute, and a drive reset (which demutes).
    void setMute(bool muted);

    // The controller's sink: it keeps the volumes, mutes, XA lock and sound map itself.
    void cdAudioSector(const uint8_t* raw, bool doubleSpeed) override { sendCdAudio(raw, doubleSpeed); }
    void xaSector(const uint8_t* data, uint8_t coding) override { decodeXaSector(data, coding); }
    void restartXa() override { clearXa(); }
    void setCdVolume(const uint8_t volumes[4], bool muted, bool xaMuted) override;

    // One raw audio sector (588 stereo pairs); at double speed every second pair.
    void sendCdAudio(const uint8_t* rawSector, bool doubleSpeed);
    // True for a raw sector of mode 2 whose submode marks real-time audio.
    static bool isXaAudioSector(const uint8_t* rawSector);
    // A raw XA audio sector read with XA-ADPCM decoding on: decodes it when the filter
    // and the locked stream allow; true when it was decoded.
    bool playXaSector(const uint8_t* rawSector, const XaFilter& filter);
    // One 2,304-byte block, decoded and sent.
    void decodeXaSector(const uint8_t* block, uint8_t coding);
    // At seek starts, Pause and drive resets: decoder history, resampler and lock.
    void clearXa();
    // Setfilter releases the lock only.
    void releaseXaLock() { lock.held = false; }

    // The sound-map upload. The request port value (bit 5 with bit 6 starts it, bit 5
    // alone empties and stops it, no bit 5 stops it); the controller raises its
    // interrupt flag bit 4 itself when bit 5 is set.
    void soundMapRequest(uint8_t value);
    void setSoundMapCoding(uint8_t coding) { soundMapCoding = coding; }
    // One data byte; true when it completed the block, which is then decoded and its
    // end countdown started (the controller clears flag bit 3 and sets bit 4).
    bool soundMapByte(uint8_t value);
    // Acknowledging interrupt flag bit 5: the upload stops, empties, and its countdown ends.
    void soundMapAcknowledge();
    bool soundMapWantsData() const { return soundMapOn && soundMapBytes.size() < XaDecoder::blockSize; }

    // Advances the play time and the sound-map countdown; true when the countdown ran out
    // (the controller sets interrupt flag bit 3).
    bool advance(uint32_t cycles);
    // Status bit 2: decoded XA audio still playing.
    bool xaPlaying() const { return xaPlayTime > 0; }
    int32_t playTime() const { return xaPlayTime; }
    uint8_t lastCoding() const { return lastCodingInfo; }
    const uint8_t* appliedVolumeBytes() const { return appliedVolumes; }
    bool muted() const { return mute; }
    bool xaMuted() const { return xaMute; }
    const std::vector<int16_t>& decodedLeft() { return decoder.left(); }
    const std::vector<int16_t>& decodedRight() { return decoder.right(); }

    uint64_t xaSectors = 0;      // XA blocks decoded
    uint64_t xaPairsSent = 0;    // resampled pairs the sound unit took
    uint64_t xaPairsDropped = 0; // resampled pairs refused by a full CD input

private:
    void resampleXa(const std::vector<int16_t>& left, const std::vector<int16_t>& right, uint32_t repeat);
    void sendVolumes();

    Spu* spu = nullptr;
    uint8_t pendingVolumes[4] = {0x80, 0x00, 0x80, 0x00};
    uint8_t appliedVolumes[4] = {0x80, 0x00, 0x80, 0x00};
    bool xaMute = false;
    bool mute = false;
    uint8_t lastCodingInfo = 255;
    XaDecoder decoder;
    int32_t xaPlayTime = 0;
    XaResampler resampler;
    struct {
        bool held = false;
        uint8_t file = 0;
        uint8_t channel = 0;
    } lock;
    bool soundMapOn = false;
    std::vector<uint8_t> soundMapBytes;
    uint8_t soundMapCoding = 0;
    int32_t soundMapCountdown = 0;
};

} // namespace qv
