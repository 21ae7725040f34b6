#pragma once

// The card the managed buffer writes to: frames of interleaved signed 16-bit stereo at
// 44,100 Hz, taken by the card at its own clock.

#include <cstdint>

namespace qv {

// The card's frames in a millisecond of sound.
inline constexpr double soundFramesPerMs = 44.1;

class SoundCard {
public:
    virtual ~SoundCard() = default;
    // The frames that may be written now.
    virtual uint32_t room() = 0;
    // Whether the last level query succeeded.
    virtual bool levelKnown() = 0;
    // The frames queued in the card now.
    virtual double poll() = 0;
    virtual bool write(const int16_t* frames, uint32_t count) = 0;
    // The frames consumed since the last call, at most one period; then starts again.
    virtual double takePlayed() = 0;
    virtual bool hasDeviceClock() = 0;
    virtual double periodFrames() = 0;
};

} // namespace qv
