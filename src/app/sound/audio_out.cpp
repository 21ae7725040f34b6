#include "app/sound/audio_out.h"
#include "app/sound/sound_card.h"

#include <algorithm>
#include <cstdio>

#include "console/spu.h"

namespace qv {

namespace {

// The fixed way keeps at most this many frames waiting in the unit; the rest is dropped.
constexpr size_t fixedBacklog = 0x3000;
constexpr size_t dropPiece = 128;

} // namespace

AudioOut::AudioOut() : cardFactory([] { return plat::makeAlsaCard(); })
{
    buffer.account = &account;
}

AudioOut::~AudioOut()
{
    stop();
}

const char* AudioOut::wayName() const
{
    switch (wayInForce) {
    case 1: return "fixed";
    case 2: return "winmm";
    case 3: return "wasapi";
    default: return "none";
    }
}

ManagedBuffer::Tuning AudioOut::defaultTuning() const
{
    ManagedBuffer::Tuning tuning;
    tuning.asked = settings.bufferMs;
    return tuning;
}

bool AudioOut::open(const AudioSettings& chosen)
{
    settings = chosen;
    settings.bufferMs = std::clamp(settings.bufferMs, 10, 500);
    buffer.account = &account;
    {
        std::lock_guard guard(buffer.lock);
        buffer.control.applyTuning(defaultTuning());
    }
    opening.clear();
    wayInForce = 0;

    bool managed = settings.buffer == "managed";
    if (settings.output == "wasapi") {
        std::string reason;
        if (wasapi.start(buffer, reason)) {
            wayInForce = 3;
            const StreamInfo info = wasapi.streamInfo();
            char text[512];
            std::snprintf(text, sizeof text,
                          "an SDL audio stream on \"%s\" (mixing %s), asked by the card: its buffer %u frames, its "
                          "period %.1f ms, the delay it states %.1f ms; ",
                          info.endpointName.c_str(), info.mixText.c_str(), info.bufferFrames, info.periodMs,
                          info.latencyMs);
            opening = text + buffer.targetText();
            return true;
        }
        // The stream is SDL's and the card ALSA's where the Windows build has WASAPI and WinMM.
        account.logEvent("no SDL audio stream (" + reason + "); ALSA with the managed buffer instead");
        opening = "no SDL audio stream (" + reason + "); ALSA with the managed buffer instead; ";
        managed = true;
    }
    wayInForce = managed ? 2 : 1;
    if (managed) {
        std::lock_guard guard(buffer.lock);
        buffer.control.applyTuning(defaultTuning());
    }
    if (!openWinmm(managed)) {
        wayInForce = 0;
        return false;
    }
    if (managed)
        opening += "; " + buffer.targetText() + ", the card fed by its own thread";
    return true;
}

void AudioOut::takeFrame(Spu& unit, double nowMs, double pacedAtMs)
{
    if (wayInForce == 0)
        return;
    const uint64_t count = unit.stats.samples;
    uint64_t made = 0;
    if (madeSeen) {
        made = count - lastMade;
        if (made != 0)
            account.addMade(made);
    }
    lastMade = count;
    madeSeen = true;
    if (wayInForce == 1)
        feedFixed(unit, nowMs, made, pacedAtMs);
    else
        feedManaged(unit, nowMs, made, pacedAtMs);
}

bool AudioOut::blockDone(int32_t block) const
{
    return framesPlayed.load() >= blockEnd[size_t(block)].load();
}

int32_t AudioOut::blocksInState(int32_t state, bool onlyUndone) const
{
    int32_t found = 0;
    for (int32_t i = 0; i < blockCount; ++i)
        if (blockState[size_t(i)].load() == state && !(onlyUndone && blockDone(i)))
            ++found;
    return found;
}

void AudioOut::feedFixed(Spu& unit, double nowMs, uint64_t made, double pacedAtMs)
{
    size_t queued = unit.samplesQueued();
    if (queued > fixedBacklog) {
        const size_t excess = queued - fixedBacklog;
        int16_t piece[2 * dropPiece];
        size_t left = excess;
        while (left > 0)
            left -= unit.takeSamples(piece, std::min(left, dropPiece));
        discardedFixed += excess;
        account.noteDiscarded(excess);
    }

    if (handedFixed > 0 && blocksInState(blockFilled, false) == 0 && blocksInState(blockWithCard, true) == 0)
        ++runDry;
    ++pumps;

    bool filled = false;
    for (int32_t turn = 0; turn < blockCount; ++turn) {
        std::atomic<int32_t>& state = blockState[size_t(fillIndex)];
        int32_t expected = blockWithCard;
        if (blockDone(fillIndex))
            state.compare_exchange_strong(expected, blockFree);
        if (state.load() != blockFree || unit.samplesQueued() < blockFrames)
            break;
        unit.takeSamples(blocks[size_t(fillIndex)].data(), blockFrames);
        blockLength[size_t(fillIndex)] = blockFrames;
        state.exchange(blockFilled);
        handedFixed += blockFrames;
        fillIndex = (fillIndex + 1) % blockCount;
        filled = true;
    }
    if (filled && wakeEvent)
        wakeEvent->set();

    const uint64_t written = framesWritten.load();
    const double readAt = positionMs.load();
    double playedNow = 0.0;
    if (readAt >= 0.0)
        playedNow = std::min(double(written),
                             double(framesPlayed.load()) + std::max(0.0, nowMs - readAt) * soundFramesPerMs);
    const double depth = double(unit.samplesQueued()) + double(blocksInState(blockFilled, false)) * blockFrames +
                         std::max(0.0, double(written) - playedNow);
    account.noteDepth(nowMs, depth);
    if (made != 0 && pacedAtMs >= 0.0 && nowMs >= pacedAtMs)
        account.noteHeard((nowMs - pacedAtMs) + std::max(0.0, depth - double(made)) * 1000.0 / 44100.0);
}

void AudioOut::feedManaged(Spu& unit, double nowMs, uint64_t made, double pacedAtMs)
{
    const size_t queued = unit.samplesQueued();
    double downstream = 0.0;
    {
        std::lock_guard guard(buffer.lock);
        if (buffer.downstreamMs >= 0.0)
            downstream = std::max(0.0, buffer.downstreamFrames -
                                           std::max(0.0, nowMs - buffer.downstreamMs) * soundFramesPerMs);
    }
    const size_t ringBefore = buffer.pending();

    scratch.resize(2 * queued);
    const size_t taken = unit.takeSamples(scratch.data(), queued);
    const size_t pushed = buffer.push(scratch.data(), taken);
    if (pushed < taken)
        account.noteDiscarded(taken - pushed);
    buffer.notePush(nowMs, taken);

    if (wakeEvent)
        wakeEvent->set();
    double delay = 0.0;
    if (wayInForce == 3) {
        wasapi.wake();
        const double lag = wasapi.lagMs();
        delay = lag > -1e8 ? std::max(0.0, lag) : wasapi.latencyMs();
        if (delay >= 0.0)
            account.setDelay(delay);
    }

    const double old = std::max(0.0, double(queued) - double(made));
    const double depth = double(made) + double(ringBefore) + downstream + old;
    if (made != 0 && pacedAtMs >= 0.0 && nowMs >= pacedAtMs)
        account.noteHeard(std::max(delay, 0.0) + (nowMs - pacedAtMs) +
                          std::max(0.0, depth - double(made)) * 1000.0 / 44100.0);
}

void AudioOut::stop()
{
    wasapi.stop(wasapi.waits.stopMs);
    if (!card)
        return;
    running = false;
    if (wakeEvent)
        wakeEvent->set();
    if (cardThread.joinable() && cardThread.get_id() != std::this_thread::get_id())
        cardThread.join();
    wakeEvent.reset();
    card->close();
    card.reset();
}

uint64_t AudioOut::framesHanded()
{
    if (wayInForce == 1)
        return handedFixed;
    std::lock_guard guard(buffer.lock);
    return buffer.control.framesHanded;
}

} // namespace qv
