#pragma once

#include <cstdint>

namespace qv {

// Where the CD-ROM controller sends what it reads for the ear: CD-DA sectors, XA-ADPCM
// sectors chosen for decoding, and the program's volume matrix. The sound side decodes,
// resamples and queues them for the sound unit.
class CdAudioSink {
public:
    virtual ~CdAudioSink() = default;
    // A raw audio sector read or played: 588 stereo pairs of 16-bit samples, left first.
    virtual void cdAudioSector(const uint8_t* raw, bool doubleSpeed) = 0;
    // 2304 bytes of XA-ADPCM sound groups and their coding byte, from the disc or from the
    // program's sound-map upload.
    virtual void xaSector(const uint8_t* data, uint8_t coding) = 0;
    // A seek, Pause or drive reset: the XA decoder's history and the resampler start afresh.
    virtual void restartXa() = 0;
    // Left to left, left to right, right to right, right to left; CD mute; XA mute.
    virtual void setCdVolume(const uint8_t volumes[4], bool mute, bool xaMute) = 0;
};

} // namespace qv
