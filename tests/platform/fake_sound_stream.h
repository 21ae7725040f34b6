#pragma once
// A stream for tests: a buffer of real frames that the test drains a period at a time, as
// the device would, keeping what was heard; opens that fail, a lost device and a changed
// default device on demand. Safe to drive from the test's thread while a feeder writes.

#include "platform/sound_stream.h"

#include <mutex>
#include <vector>

namespace qv::plat {

class FakeSoundStream final : public SoundStream {
public:
    struct Settings {
        uint32_t bufferFrames = 1536;
        double periodMs = 10.0;
        double latencyMs = 10.0;
        std::string deviceName = "Fake Speakers";
    };

    FakeSoundStream() : FakeSoundStream(Settings{}) {}
    explicit FakeSoundStream(Settings chosen) : settings(std::move(chosen)) {}

    // The next `times` opens fail with this fault and reason.
    void failOpens(int times, StreamFault fault, std::string reason);
    // The device goes away: the stream's calls fail until it is opened again.
    void lose();
    void setDefaultDevice(std::string name);
    // The device takes up to `frames` from the buffer, as one period, and sets the event;
    // what it lacks it plays as silence. Gives the frames taken.
    uint32_t play(uint32_t frames);

    std::vector<int16_t> heard() const;
    uint64_t silentFrames() const;
    int opens() const;
    bool isOpen() const;

    [[nodiscard]] bool open(StreamFacts& facts, StreamFault& fault, std::string& reason) override;
    void close() override;
    Event& readyEvent() override { return ready; }
    [[nodiscard]] bool queued(uint32_t& frames, StreamFault& fault) override;
    [[nodiscard]] bool write(const int16_t* pairs, uint32_t count, StreamFault& fault) override;
    uint64_t position() override;
    std::string defaultDevice() override;

private:
    [[nodiscard]] bool usable(StreamFault& fault) const;

    const Settings settings;
    Event ready{Event::Reset::automatic};
    mutable std::mutex lock;
    std::vector<int16_t> buffered; // frames written and not yet taken
    std::vector<int16_t> taken;
    uint64_t silence = 0;
    uint64_t played = 0;
    int openCount = 0;
    int failing = 0;
    StreamFault failFault = StreamFault::none;
    std::string failReason;
    bool opened = false;
    bool lost = false;
    std::string defaultName = settings.deviceName;
};

} // namespace qv::plat
