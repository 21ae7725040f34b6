#pragma once

// The host's one sound output. Once a video frame it takes the sound unit's finished frames
// (44,100 Hz, stereo, signed 16-bit) and hands them to a device by the way the settings
// chose at start-up: "fixed" (eight blocks of 512 frames filled by the main thread and handed
// to the block card by a writer thread), "winmm" (the block card fed through the managed
// buffer by its own thread) or "wasapi" (the shared stream fed through the managed buffer
// by its own thread), or none. It keeps the sound account that the reports read.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/audio_settings.h"
#include "app/sound/managed_buffer.h"
#include "app/sound/sound_account.h"
#include "app/sound/sound_report.h"
#include "app/sound/wasapi_out.h"
#include "platform/events.h"
#include "platform/pcm_card.h"

namespace qv {

class Spu;

class AudioOut final : public SoundReport {
public:
    static constexpr int32_t blockCount = 8;
    static constexpr uint32_t blockFrames = 512;
    // Blocks move free -> filled (for the writer) -> with the card -> free.
    enum BlockState : int32_t { blockFree = 0, blockFilled = 1, blockWithCard = 2 };

    class WinmmCard;

    AudioOut();
    ~AudioOut() override;
    AudioOut(const AudioOut&) = delete;
    AudioOut& operator=(const AudioOut&) = delete;

    // Chooses and opens the way; true when a device is open.
    [[nodiscard]] bool open(const AudioSettings& chosen);
    // Once a video frame: the frames the unit made, then its waiting frames taken. nowMs is
    // the steady clock; pacedAtMs the time the host last paced a frame, negative for none.
    void takeFrame(Spu& unit, double nowMs, double pacedAtMs);
    // Stops every thread and closes every device; again, it does nothing.
    void stop();

    int32_t way() const { return wayInForce; }
    const char* wayName() const;
    const std::string& openingText() const { return opening; }
    // The frames handed to the card: the fixed way's count, else the managed buffer's.
    uint64_t framesHanded();
    uint64_t discardedSinceStart() const { return account.discardedSinceStart(); }
    // The audio command's text.
    std::string describe();

    void noteFrame(bool paced) override { account.noteFrame(paced); }
    bool report(double nowMs, std::string* line, std::vector<std::string>* events) override;

    // The block card's maker; tests give a fake.
    std::function<std::unique_ptr<plat::PcmCard>()> cardFactory;
    WasapiOut wasapi;
    SoundAccount account;
    ManagedBuffer buffer;

private:
    friend class WinmmCard;

    ManagedBuffer::Tuning defaultTuning() const;
    void feedFixed(Spu& unit, double nowMs, uint64_t made, double pacedAtMs);
    void feedManaged(Spu& unit, double nowMs, uint64_t made, double pacedAtMs);
    bool blockDone(int32_t block) const;
    int32_t blocksInState(int32_t state, bool onlyUndone) const;

    // The block card (audio_out_card.cpp).
    bool openWinmm(bool managed);
    bool openCardDevice();
    void writerLoop();
    void feedLoop();
    void readPosition(double nowMs);

    AudioSettings settings;
    int32_t wayInForce = 0;
    std::unique_ptr<plat::PcmCard> card;
    std::array<std::array<int16_t, 2 * blockFrames>, blockCount> blocks{};
    std::array<uint32_t, blockCount> blockLength{};
    // The card's played-frame count at which each block is done.
    std::array<std::atomic<uint64_t>, blockCount> blockEnd{};
    std::array<std::atomic<int32_t>, blockCount> blockState{};
    int32_t fillIndex = 0;
    int32_t writerIndex = 0;
    std::atomic<bool> running{false};
    std::unique_ptr<plat::Event> wakeEvent;
    std::thread cardThread;
    uint64_t handedFixed = 0;
    uint64_t discardedFixed = 0;
    uint64_t runDry = 0;
    uint64_t pumps = 0;
    std::string opening;
    std::atomic<uint64_t> framesWritten{0};
    uint64_t bytesPlayed = 0;
    std::atomic<uint64_t> framesPlayed{0};
    std::atomic<double> positionMs{-1.0};
    uint64_t lastBytes = 0;
    bool positionKnown = false;
    uint64_t lastMade = 0;
    bool madeSeen = false;
    std::vector<int16_t> scratch;
};

} // namespace qv
