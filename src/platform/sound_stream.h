#pragma once
// The shared playback stream: 44,100 Hz stereo frames of two signed 16-bit samples, written
// by a thread of ours into a buffer that the default playback device drains a period at a
// time. The stream's event is set each time the device has taken a period.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/events.h"

namespace qv::plat {

// What went wrong with a stream, in the few kinds the sound output tells apart.
enum class StreamFault : int32_t {
    none,
    noServer,   // no sound server or driver answers
    noDevice,   // no default playback device
    refused,    // the device would not take the stream
    deviceLost, // the device went away while it played
    notOpen,    // no stream is open
};

// What an opened stream is like.
struct StreamFacts {
    std::string deviceName;
    std::string mixText; // the device's own format, as "2 ch 48000 Hz 16-bit"
    uint32_t bufferFrames = 0;
    double periodMs = 0.0;
    double latencyMs = -1.0; // what the device says it adds; -1 when it says nothing
};

class SoundStream {
public:
    virtual ~SoundStream() = default;
    // Opens the stream on the default playback device; its buffer starts empty.
    [[nodiscard]] virtual bool open(StreamFacts& facts, StreamFault& fault, std::string& reason) = 0;
    virtual void close() = 0;
    virtual Event& readyEvent() = 0;
    // The frames written and not yet taken by the device.
    [[nodiscard]] virtual bool queued(uint32_t& frames, StreamFault& fault) = 0;
    // Appends frames to the buffer; fails when they do not fit or the device is gone.
    [[nodiscard]] virtual bool write(const int16_t* pairs, uint32_t count, StreamFault& fault) = 0;
    // The frames the device has taken since the stream opened (its clock, at 44,100 Hz).
    virtual uint64_t position() = 0;
    // The name of the default playback device now; empty when there is none or the driver
    // does not say.
    virtual std::string defaultDevice() = 0;
    // The thread that drove the stream ends: what the stream's library kept for that thread
    // (its error text, for one) is let go.
    virtual void threadEnds() {}
};

// The stream over SDL2's audio: a real device, or whichever driver SDL_AUDIODRIVER names.
std::unique_ptr<SoundStream> makeSdlSoundStream();

// Asks the system to run the calling thread at an audio priority: real-time round robin at
// the lowest real-time level, else a raised nice level. The words say which it gave, or why
// neither was given.
bool raiseAudioPriority(std::string& words);

// The state of the user's sound server ("running", "stopped" when its socket is there and
// nobody answers, "not installed" when no socket is there).
std::string serviceState(const std::string& server);

} // namespace qv::plat
