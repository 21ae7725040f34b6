#pragma once

// The shared stream that the "wasapi" way plays the managed buffer through: opened on the
// default playback device by the feeder thread, with its render side as the sound card.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/events.h"

namespace qv {

class SoundCard;

struct StreamInfo {
    std::string endpointName;
    std::string mixText;
    double latencyMs = -1.0;
    double periodMs = 0.0;
    uint32_t bufferFrames = 0;
    // By the stream's clock: written and not yet heard, and past what the buffer holds.
    double writtenNotHeardMs = -1.0;
    double pastBufferMs = -1.0;
    std::string threadText;
};

class StreamDevice {
public:
    virtual ~StreamDevice() = default;
    virtual void enterThread() = 0;
    virtual void leaveThread() = 0;
    // Opens the stream; with prefill its whole buffer starts as silence.
    [[nodiscard]] virtual bool open(bool prefill, std::string& reason) = 0;
    virtual void close() = 0;
    // Whether the default playback device is another than the open one.
    virtual bool defaultChanged() = 0;
    virtual plat::Event& readyEvent() = 0;
    virtual SoundCard& card() = 0;
    // The card's last failure (a plat::StreamFault), 0 for none.
    virtual int32_t lastError() = 0;
    virtual void measureClock() = 0;
    virtual double periodMs() = 0;
    virtual StreamInfo info() = 0;
    virtual double latencyMs() = 0;
    virtual double lagMs() = 0;
};

// The stream device over a platform stream; without one, over SDL2's audio.
namespace plat {
class SoundStream;
}
std::unique_ptr<StreamDevice> makeWasapiDevice();
std::unique_ptr<StreamDevice> makeWasapiDevice(std::unique_ptr<plat::SoundStream> stream);

// A stream fault's name, as the reasons and events give it.
std::string streamFaultName(int32_t fault);

} // namespace qv
