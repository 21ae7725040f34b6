#include "app/sound/sound_account.h"
#include "app/sound/sound_card.h"

#include <algorithm>

namespace qv {

namespace {

// The element at count / 2 once the samples are partly ordered around it; -1 for none.
double median(std::vector<double>& samples)
{
    if (samples.empty())
        return -1.0;
    const auto middle = samples.begin() + std::ptrdiff_t(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

} // namespace

void SoundAccount::addMade(uint64_t frames)
{
    std::lock_guard guard(lock);
    current.framesMade += frames;
    total.framesMade += frames;
}

void SoundAccount::noteFrame(bool paced)
{
    std::lock_guard guard(lock);
    ++current.vblanks;
    if (paced)
        ++current.paced;
}

void SoundAccount::noteLevel(double nowMs, double levelFrames, bool everWritten)
{
    std::lock_guard guard(lock);
    if (everWritten && levelFrames <= 0.0 && !inSpell) {
        inSpell = true;
        spellStart = previousSeen ? std::min(nowMs, std::max(previousMs, previousMs + previousLevel / soundFramesPerMs))
                                  : nowMs;
        ++current.drySpells;
        ++total.drySpells;
    } else if (inSpell && levelFrames > 0.0) {
        inSpell = false;
        const double length = std::max(0.0, nowMs - spellStart);
        total.dryMs += length;
        current.dryMs += current.startMs < 0.0 ? nowMs - spellStart
                                               : std::max(0.0, nowMs - std::max(spellStart, current.startMs));
        total.longestDryMs = std::max(total.longestDryMs, length);
    }
    previousMs = nowMs;
    previousSeen = true;
    previousLevel = std::max(levelFrames, 0.0);
}

void SoundAccount::noteGap(double nowMs, double playedFrames, double periodFrames)
{
    std::lock_guard guard(lock);
    const double from = nowMs + playedFrames / soundFramesPerMs;
    const double to = nowMs + periodFrames / soundFramesPerMs;
    if (!inGap || from > gapEndMs + 0.5) {
        if (inGap)
            total.longestDryMs = std::max(total.longestDryMs, gapMs);
        inGap = true;
        ++current.drySpells;
        ++total.drySpells;
        gapMs = 0.0;
    }
    gapEndMs = to;
    gapMs += to - from;
    current.dryMs += to - from;
    total.dryMs += to - from;
    total.longestDryMs = std::max(total.longestDryMs, gapMs);
}

void SoundAccount::noteDepth(double, double depthFrames)
{
    std::lock_guard guard(lock);
    depths.push_back(depthFrames * 1000.0 / 44100.0);
}

void SoundAccount::noteHeard(double ms)
{
    std::lock_guard guard(lock);
    heard.push_back(ms);
}

void SoundAccount::noteDiscarded(uint64_t frames)
{
    std::lock_guard guard(lock);
    current.discarded += frames;
    total.discarded += frames;
}

void SoundAccount::noteFailed()
{
    std::lock_guard guard(lock);
    ++current.failed;
    ++total.failed;
}

void SoundAccount::notePass(uint64_t trims, uint64_t framesTrimmed, uint64_t refused, double rate)
{
    std::lock_guard guard(lock);
    current.trims += trims;
    total.trims += trims;
    current.discarded += framesTrimmed;
    total.discarded += framesTrimmed;
    current.failed += refused;
    total.failed += refused;
    correction = rate;
}

void SoundAccount::setDelay(double ms)
{
    std::lock_guard guard(lock);
    delayMs = ms;
}

void SoundAccount::logEvent(const std::string& text)
{
    std::lock_guard guard(lock);
    pending.push_back(text);
    recent.push_back(text);
    if (recent.size() > lastEventCount)
        recent.pop_front();
}

bool SoundAccount::closeSecond(double nowMs, SoundSecond& snapshot, std::vector<std::string>* events)
{
    std::lock_guard guard(lock);
    if (current.startMs < 0.0) {
        current.startMs = nowMs;
        return false;
    }
    if (nowMs - current.startMs < 1000.0)
        return false;
    SoundSecond closed = current;
    if (!depths.empty()) {
        closed.depthLeast = *std::min_element(depths.begin(), depths.end());
        closed.depthMost = *std::max_element(depths.begin(), depths.end());
        closed.depthMedian = median(depths);
    }
    if (inSpell)
        closed.dryMs += nowMs - std::max(current.startMs, spellStart);
    closed.heardMs = median(heard);
    closed.endMs = nowMs;
    closed.ratePpm = correction * 1'000'000.0;
    closed.delayMs = delayMs;
    last = closed;
    lastExists = true;
    ++closedSeconds;
    snapshot = closed;
    if (events) {
        events->insert(events->end(), pending.begin(), pending.end());
        pending.clear();
    }
    current = SoundSecond{};
    current.startMs = nowMs;
    depths.clear();
    heard.clear();
    return true;
}

bool SoundAccount::lastSecond(SoundSecond& out) const
{
    std::lock_guard guard(lock);
    if (lastExists)
        out = last;
    return lastExists;
}

SoundTotals SoundAccount::totals() const
{
    std::lock_guard guard(lock);
    return total;
}

std::vector<std::string> SoundAccount::lastEvents() const
{
    std::lock_guard guard(lock);
    return {recent.begin(), recent.end()};
}

uint64_t SoundAccount::discardedSinceStart() const
{
    std::lock_guard guard(lock);
    return total.discarded;
}

std::vector<double> SoundAccount::depthSamples() const
{
    std::lock_guard guard(lock);
    return depths;
}

std::vector<double> SoundAccount::heardSamples() const
{
    std::lock_guard guard(lock);
    return heard;
}

} // namespace qv
