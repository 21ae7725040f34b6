#include <algorithm>

#include "app/settings/sound_words.h"
#include "app/sound/audio_out.h"
#include "app/sound/sound_card.h"
#include "base/time_units.h"
#include "platform/clock.h"

namespace qv {

namespace {

constexpr int64_t cardWaitNs = 5'000'000;

// The steady clock in ms, for the card's waits.
} // namespace

// The block card as the managed buffer's card: one block of 512 frames at a time, while the
// card holds no more than its cap.
class AudioOut::WinmmCard final : public SoundCard {
public:
    WinmmCard(AudioOut& owner, double target) : out(owner), cap(std::clamp(target, 1536.0, 4096.0)) {}

    uint32_t room() override
    {
        if (out.blockState[size_t(out.fillIndex)].load() != blockFree)
            return 0;
        return cap >= queued + blockFrames ? blockFrames : 0;
    }
    bool levelKnown() override { return true; }
    double poll() override { return queued; }
    double takePlayed() override { return 0.0; }
    bool hasDeviceClock() override { return false; }
    double periodFrames() override { return 0.0; }

    bool write(const int16_t* frames, uint32_t count) override
    {
        const size_t block = size_t(out.fillIndex);
        std::copy(frames, frames + 2 * size_t(count), out.blocks[block].data());
        out.blockLength[block] = count;
        int32_t code = 0;
        if (!out.card->write(out.blocks[block].data(), count, code))
            return false;
        out.blockEnd[block] = out.framesWritten.load() + count;
        out.blockState[block].exchange(blockWithCard);
        out.fillIndex = (out.fillIndex + 1) % blockCount;
        out.framesWritten += count;
        queued += count;
        return true;
    }

    AudioOut& out;
    double queued = 0.0;
    const double cap;
};

bool AudioOut::openCardDevice()
{
    int32_t code = 0;
    if (card->open(plat::PcmCard::defaultDevice, code)) {
        opening += "opened the default device" + winmmDefaultDevice(*card);
        return true;
    }
    const uint32_t count = card->deviceCount();
    opening += "the default device" + winmmDefaultDevice(*card) + " refused (" + winmmErrorText(*card, code) +
               "); Windows lists " + std::to_string(count) + " output device" + (count == 1 ? "" : "s");
    bool opened = false;
    for (uint32_t device = 0; device < count && !opened; ++device) {
        opened = card->open(int32_t(device), code);
        opening += opened ? "; opened device " + std::to_string(device) + ", " + winmmDeviceName(*card, device)
                          : "; device " + std::to_string(device) + ", " + winmmDeviceName(*card, device) +
                                ", refused (" + winmmErrorText(*card, code) + ")";
    }
    try {
        for (const std::string& line : listEndpoints(*card))
            opening += "\naudio: " + line;
    } catch (const std::exception&) {
        opening += "\naudio: the endpoints could not be described";
    }
    return opened;
}

bool AudioOut::openWinmm(bool managed)
{
    card = cardFactory ? cardFactory() : nullptr;
    if (!card) {
        opening += "no block card in this build";
        return false;
    }
    if (!openCardDevice()) {
        card.reset();
        return false;
    }
    for (int32_t i = 0; i < blockCount; ++i) {
        blockState[size_t(i)] = blockFree;
        blockEnd[size_t(i)] = 0;
    }
    fillIndex = 0;
    writerIndex = 0;
    wakeEvent = std::make_unique<plat::Event>(plat::Event::Reset::automatic);
    running = true;
    cardThread = managed ? std::thread(&AudioOut::feedLoop, this) : std::thread(&AudioOut::writerLoop, this);
    return true;
}

void AudioOut::readPosition(double now)
{
    uint64_t bytes = 0;
    if (card->playedBytes(bytes)) {
        if (bytes >= lastBytes) {
            bytesPlayed += bytes - lastBytes;
            lastBytes = bytes;
        }
        framesPlayed = bytesPlayed / 4;
        positionKnown = true;
    } else {
        uint64_t withCard = 0;
        for (int32_t i = 0; i < blockCount; ++i)
            if (blockState[size_t(i)].load() == blockWithCard && !blockDone(i))
                withCard += blockLength[size_t(i)];
        const uint64_t written = framesWritten.load();
        framesPlayed = written > withCard ? written - withCard : 0;
        positionKnown = false;
    }
    positionMs = now;
}

void AudioOut::writerLoop()
{
    while (running) {
        wakeEvent->wait(cardWaitNs);
        while (running && blockState[size_t(writerIndex)].load() == blockFilled) {
            const size_t block = size_t(writerIndex);
            int32_t code = 0;
            if (card->write(blocks[block].data(), blockLength[block], code)) {
                blockEnd[block] = framesWritten.load() + blockLength[block];
                blockState[block].exchange(blockWithCard);
                framesWritten += blockFrames;
            } else {
                blockState[block].exchange(blockFree);
                account.noteFailed();
            }
            writerIndex = (writerIndex + 1) % blockCount;
        }
        const double now = monotonicMs();
        readPosition(now);
        const uint64_t written = framesWritten.load();
        const uint64_t played = framesPlayed.load();
        account.noteLevel(now, written > played ? double(written - played) : 0.0, written > 0);
    }
}

void AudioOut::feedLoop()
{
    double target = 0.0;
    {
        std::lock_guard guard(buffer.lock);
        target = buffer.control.target;
    }
    WinmmCard feeder(*this, target);
    while (running) {
        wakeEvent->wait(cardWaitNs);
        for (int32_t i = 0; i < blockCount; ++i) {
            int32_t expected = blockWithCard;
            if (blockDone(i))
                blockState[size_t(i)].compare_exchange_strong(expected, blockFree);
        }
        const double now = monotonicMs();
        readPosition(now);
        const uint64_t written = framesWritten.load();
        const uint64_t played = framesPlayed.load();
        feeder.queued = written > played ? double(written - played) : 0.0;
        for (int32_t pass = 0; pass < blockCount && running; ++pass) {
            std::lock_guard guard(buffer.lock);
            const uint32_t wrote = buffer.control.feedCounted(now, buffer, feeder, account, true);
            buffer.noteDownstream(now);
            if (wrote == 0)
                break;
        }
    }
}

} // namespace qv
