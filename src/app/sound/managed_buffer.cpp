#include "app/sound/managed_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/sound/sound_account.h"
#include "app/sound/sound_card.h"

namespace qv {

namespace {

constexpr double fixedOne = 4294967296.0; // 1.0 in the 32.32 positions and step
constexpr uint64_t wholeOne = uint64_t(1) << 32;

int16_t roundToSample(double value)
{
    return int16_t(std::clamp<long>(std::lround(value), -32768, 32767));
}

uint64_t wholePart(uint64_t position)
{
    return position >> 32;
}

} // namespace

int16_t cubicSample(int32_t p0, int32_t p1, int32_t p2, int32_t p3, double t)
{
    const double value = p1 + t * (0.5 * (p2 - p0) + t * ((p0 - 2.5 * p1 + 2.0 * p2 - 0.5 * p3) +
                                                          t * (1.5 * (p1 - p2) + 0.5 * (p3 - p0))));
    return roundToSample(value);
}

ManagedBuffer::ManagedBuffer() : ring(size_t(ringFrames) * 2, 0) {}

size_t ManagedBuffer::push(const int16_t* frames, size_t count)
{
    const uint64_t written = writeCount.load(std::memory_order_relaxed);
    const uint64_t read = readCount.load(std::memory_order_acquire);
    const size_t room = ringFrames - size_t(written - read);
    const size_t copied = std::min(count, room);
    if (copied == 0)
        return 0; // frames may be null then, and memcpy takes no null even for no bytes
    const size_t at = size_t(written & frameMask);
    const size_t first = std::min(copied, size_t(ringFrames) - at);
    std::memcpy(&ring[2 * at], frames, first * 4);
    std::memcpy(&ring[0], frames + 2 * first, (copied - first) * 4);
    writeCount.store(written + copied, std::memory_order_release);
    return copied;
}

void ManagedBuffer::notePush(double nowMs, size_t frames)
{
    const double previous = previousPushMs.load();
    if (previous >= 0.0 && nowMs > previous) {
        const double interval = pushIntervalMs.load();
        const double between = nowMs - previous;
        pushIntervalMs.store(interval <= 0.0 ? between : interval + 0.05 * (between - interval));
    }
    previousPushMs.store(nowMs);
    lastPushFrames.store(double(frames));
    lastPushMs.store(nowMs);
}

size_t ManagedBuffer::take(int16_t* destination, size_t count)
{
    const uint64_t read = readCount.load(std::memory_order_relaxed);
    const uint64_t written = writeCount.load(std::memory_order_acquire);
    const size_t copied = std::min(count, size_t(written - read));
    const size_t at = size_t(read & frameMask);
    const size_t first = std::min(copied, size_t(ringFrames) - at);
    std::memcpy(destination, &ring[2 * at], first * 4);
    std::memcpy(destination + 2 * first, &ring[0], (copied - first) * 4);
    readCount.store(read + copied, std::memory_order_release);
    return copied;
}

void ManagedBuffer::skip(size_t count)
{
    const uint64_t read = readCount.load(std::memory_order_relaxed);
    const uint64_t written = writeCount.load(std::memory_order_acquire);
    readCount.store(read + std::min<uint64_t>(count, written - read), std::memory_order_release);
}

size_t ManagedBuffer::pending() const
{
    return size_t(writeCount.load(std::memory_order_acquire) - readCount.load(std::memory_order_acquire));
}

void ManagedBuffer::noteDownstream(double nowMs)
{
    downstreamFrames = std::max(0.0, control.depthNow - double(pending()));
    downstreamMs = nowMs;
}

std::string ManagedBuffer::targetText()
{
    std::lock_guard guard(lock);
    const double targetMs = control.targetMs();
    const double asked = control.tuning.asked;
    char text[160];
    if (targetMs > asked + 0.05)
        std::snprintf(text, sizeof text,
                      "the managed buffer's target %.1f ms (%.0f asked: the least this card plays steadily)", targetMs,
                      asked);
    else
        std::snprintf(text, sizeof text, "the managed buffer's target %.0f ms", targetMs);
    return text;
}

double ManagedBuffer::Control::targetMs() const
{
    if (!tuning.steadyMinimum)
        return tuning.asked;
    const double steady = std::max(tuning.devicePeriod, tuning.producerPeriod) + tuning.low +
                          std::max(tuning.fade, 0) * 1000.0 / 44100.0;
    return std::max(tuning.asked, steady);
}

void ManagedBuffer::Control::applyTuning(const Tuning& chosen)
{
    tuning = chosen;
    target = targetMs() * soundFramesPerMs;
    trimMarginFrames = tuning.trimMargin * soundFramesPerMs;
    lowWater = tuning.low * soundFramesPerMs;
    restartLevel = tuning.restart * soundFramesPerMs;
}

void ManagedBuffer::Control::restart()
{
    if (state == FeedState::playing)
        state = FeedState::refilling;
    splice.clear();
    spliceNext = 0;
    drainKnown = false;
}

void ManagedBuffer::Control::readFrame(uint64_t at, int16_t& left, int16_t& right) const
{
    const size_t count = inputFrames();
    const size_t whole = size_t(wholePart(at));
    const uint32_t fraction = uint32_t(at);
    const auto index = [count](size_t i) { return std::min(count - 1, i); };
    if (fraction == 0) {
        left = input[2 * index(whole)];
        right = input[2 * index(whole) + 1];
        return;
    }
    const size_t i0 = index(whole == 0 ? 0 : whole - 1);
    const size_t i1 = index(whole);
    const size_t i2 = index(whole + 1);
    const size_t i3 = index(whole + 2);
    const double t = fraction / fixedOne;
    left = cubicSample(input[2 * i0], input[2 * i1], input[2 * i2], input[2 * i3], t);
    right = cubicSample(input[2 * i0 + 1], input[2 * i1 + 1], input[2 * i2 + 1], input[2 * i3 + 1], t);
}

void ManagedBuffer::Control::readInputUpTo(ManagedBuffer& ring, size_t frames)
{
    const size_t count = inputFrames();
    if (count >= frames)
        return;
    const size_t wanted = std::min(ring.pending(), frames - count);
    input.resize(2 * (count + wanted));
    ring.take(&input[2 * count], wanted);
}

void ManagedBuffer::Control::ensureInput(ManagedBuffer& ring, size_t frames)
{
    const double reserve = catchingUp ? 0.0 : double(std::max(tuning.fade, 0));
    const double need = std::ceil(position / fixedOne + step / fixedOne * double(frames) + reserve + 4.0);
    readInputUpTo(ring, size_t(need));
}

size_t ManagedBuffer::Control::producible(size_t keep, size_t wanted) const
{
    const size_t count = inputFrames();
    if (keep >= count)
        return 0;
    const uint64_t limit = uint64_t(count - keep) * wholeOne - 1;
    if (position > limit)
        return 0;
    return size_t(std::min<uint64_t>(wanted, (limit - position) / step + 1));
}

void ManagedBuffer::Control::dropConsumed()
{
    const uint64_t whole = wholePart(position);
    if (whole < 2)
        return;
    const size_t gone = size_t(std::min<uint64_t>(inputFrames(), whole - 1));
    input.erase(input.begin(), input.begin() + std::ptrdiff_t(2 * gone));
    position -= uint64_t(gone) << 32;
}

void ManagedBuffer::Control::resample(size_t frames)
{
    const size_t start = output.size();
    output.resize(start + 2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        int16_t left = 0;
        int16_t right = 0;
        readFrame(position, left, right);
        if (fadeIn > 0) {
            const double scale = double(tuning.fade - fadeIn + 1) / double(tuning.fade + 1);
            left = roundToSample(left * scale);
            right = roundToSample(right * scale);
            --fadeIn;
        }
        output[start + 2 * i] = left;
        output[start + 2 * i + 1] = right;
        position += step;
    }
    dropConsumed();
}

void ManagedBuffer::Control::crossfade(uint64_t start)
{
    const size_t n = oldContinuation.size() / 2;
    splice.resize(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const double g = double(i + 1) / double(n + 1);
        int16_t left = 0;
        int16_t right = 0;
        readFrame(start + uint64_t(i) * step, left, right);
        splice[2 * i] = roundToSample((1.0 - g) * oldContinuation[2 * i] + g * left);
        splice[2 * i + 1] = roundToSample((1.0 - g) * oldContinuation[2 * i + 1] + g * right);
    }
    spliceNext = 0;
    position = start + uint64_t(n) * step;
    dropConsumed();
}

void ManagedBuffer::Control::trim(double excess, ManagedBuffer& ring)
{
    const size_t n = size_t(std::max(tuning.fade, 1));
    const size_t c = size_t(std::ceil(step / fixedOne * double(n)));
    ensureInput(ring, 0);
    const size_t whole = size_t(wholePart(position));
    const size_t available = ring.pending() + (inputFrames() > whole ? inputFrames() - whole : 0);
    if (available <= 2 * c + 8)
        return;
    const size_t skip = std::min<size_t>(available - (2 * c + 8), size_t(std::max(excess, 0.0)));
    if (skip == 0)
        return;
    readInputUpTo(ring, whole + c + skip + 6);
    oldContinuation.resize(2 * n);
    for (size_t i = 0; i < n; ++i)
        readFrame(position + uint64_t(i) * step, oldContinuation[2 * i], oldContinuation[2 * i + 1]);
    crossfade(position + (uint64_t(skip) << 32));
    ++trims;
    framesTrimmed += skip;
    depthAveraged = target;
    splicePending = true;
}

void ManagedBuffer::Control::extendTrim(ManagedBuffer& ring)
{
    const size_t length = oldContinuation.size() / 2;
    const size_t g = size_t(std::ceil(step / fixedOne * double(length)));
    ensureInput(ring, 0);
    const size_t whole = size_t(wholePart(position));
    const size_t available = ring.pending() + (inputFrames() > whole ? inputFrames() - whole : 0);
    if (g + 4 >= available)
        return;
    const size_t skip = std::min<size_t>(available - (g + 4), size_t(std::max(0.0, depthNow - target)));
    if (skip == 0)
        return;
    readInputUpTo(ring, whole + g + skip + 6);
    crossfade(position + (uint64_t(skip) << 32));
    ++trims;
    framesTrimmed += skip + uint64_t(std::lround(step / fixedOne * double(length)));
    depthAveraged = target;
}

void ManagedBuffer::Control::clearInput()
{
    input.clear();
    position = 0;
}

void ManagedBuffer::Control::drop(double cardLevel, ManagedBuffer& ring)
{
    const size_t whole = size_t(wholePart(position));
    const uint64_t dropped = spliceLeft() + (inputFrames() > whole ? inputFrames() - whole : 0);
    splice.clear();
    spliceNext = 0;
    oldContinuation.clear();
    clearInput();
    const size_t keep = size_t(std::max(0.0, target - cardLevel));
    const size_t pending = ring.pending();
    const size_t skipped = pending > keep ? pending - keep : 0;
    ring.skip(skipped);
    ++trims;
    framesTrimmed += dropped + skipped;
    ++drops;
    fadeIn = tuning.fade;
    splicePending = false;
    depthAveraged = target;
}

void ManagedBuffer::Control::adjustRate(double elapsedMs, double averageDepth)
{
    if (tuning.maxCorrection <= 0.0) {
        correction = 0.0;
        catchingUp = false;
        step = wholeOne;
        return;
    }
    const auto steadyAim = [this] {
        return tuning.maxCorrection *
               std::clamp((depthAveraged - target) / std::max(target, 1.0) / tuning.fullScale, -1.0, 1.0);
    };
    double aim = 0.0;
    double limit = tuning.slew;
    if (catchingUp) {
        const double recoverySlew = std::max(tuning.recoverySlew, 1e-6);
        const double margin = 1.5 * tuning.recoveryRate * tuning.recoveryRate / (2.0 * recoverySlew) * 44100.0;
        aim = averageDepth < target - margin ? -tuning.recoveryRate : 0.0;
        limit = recoverySlew;
        if (aim == 0.0 && correction >= -0.0005) {
            catchingUp = false;
            depthAveraged = averageDepth;
            aim = steadyAim();
        }
    } else {
        aim = steadyAim();
    }
    const double most = limit * elapsedMs / 1000.0;
    correction += std::clamp(aim - correction, -most, most);
    step = uint64_t(std::llround((1.0 + correction) * fixedOne));
}

uint32_t ManagedBuffer::Control::feed(double nowMs, double cardLevel, ManagedBuffer& ring, SoundCard& card)
{
    const double inInput = std::max(0.0, double(inputFrames()) - position / fixedOne);
    const double pending = double(spliceLeft()) + inInput + double(ring.pending());
    depthNow = pending + cardLevel;

    const double elapsed = fed ? std::max(0.0, nowMs - lastFeedMs) : 0.0;
    fed = true;
    lastFeedMs = nowMs;

    const bool levelKnown = card.levelKnown();
    if (!drainKnown) {
        drainKnown = true;
        drainMs = nowMs;
    } else if (levelKnown && (expectedLevel - cardLevel > 0.5 || expectedLevel <= 0.5)) {
        drainMs = nowMs;
    }
    if (levelKnown)
        expectedLevel = cardLevel;

    // The depth on average over the producer's period, not just after or before a push.
    const double lastPushMs = ring.lastPushMs.load();
    const double interval = ring.pushIntervalMs.load();
    const double pushFrames = lastPushMs < 0.0 ? 0.0 : ring.lastPushFrames.load();
    double rhythmDepth = depthNow;
    if (lastPushMs >= 0.0 && interval > 0.0) {
        const double phase = std::clamp(1.0 - (nowMs - lastPushMs) / interval, 0.0, 1.0);
        rhythmDepth = depthNow - pushFrames * phase + pushFrames / 2.0;
    }
    if (!averageStarted) {
        averageStarted = true;
        depthAveraged = rhythmDepth;
    } else {
        depthAveraged += (1.0 - std::exp(-elapsed / tuning.smoothing)) * (rhythmDepth - depthAveraged);
    }

    const double restartAt = !everWritten
                                 ? target
                                 : std::min(target, restartLevel >= 0.0 ? restartLevel : std::max(pushFrames, 1.0));

    if (catchingUp && state == FeedState::playing) {
        if (cardLevel <= 0.0 && pending < restartAt) {
            ++runsShort;
            state = FeedState::refilling;
            clearInput();
        } else if (everWritten && cardLevel <= 0.0 && (!card.hasDeviceClock() || gapSeen)) {
            fadeIn = tuning.fade;
        }
    }
    if (state == FeedState::refilling) {
        if (pending < restartAt || pending <= 0.0)
            return 0;
        state = FeedState::playing;
        if (everWritten) {
            ++refills;
            fadeIn = tuning.fade;
            catchingUp = restartAt < target;
        } else {
            fadeIn = 0;
        }
        depthAveraged = rhythmDepth;
    }

    const uint32_t room = card.room();
    if (depthNow > target + trimMarginFrames) {
        const bool spliceWaiting = spliceLeft() > 0;
        if (!spliceWaiting) {
            trim(depthNow - target, ring);
        } else if (!tuning.dropWhenFull) {
            if (nowMs - drainMs <= target / soundFramesPerMs) {
                if (spliceNext == 0 && !oldContinuation.empty())
                    extendTrim(ring);
            } else {
                drop(cardLevel, ring);
            }
        } else if (room == 0) {
            drop(cardLevel, ring);
        }
    }

    adjustRate(elapsed, rhythmDepth);

    if (room == 0)
        return 0;
    output.clear();
    const size_t fromSplice = std::min<size_t>(room, spliceLeft());
    output.insert(output.end(), splice.begin() + std::ptrdiff_t(2 * spliceNext),
                  splice.begin() + std::ptrdiff_t(2 * (spliceNext + fromSplice)));
    spliceNext += fromSplice;
    if (spliceLeft() == 0) {
        splice.clear();
        spliceNext = 0;
    }
    size_t made = fromSplice;
    if (made < room) {
        ensureInput(ring, room - made);
        const bool interpolating = step != wholeOne || uint32_t(position) != 0;
        const size_t keep = (interpolating ? 2 : 0) + (catchingUp ? 0 : size_t(std::max(tuning.fade, 0)));
        const size_t frames = producible(keep, room - made);
        resample(frames);
        made += frames;
    }
    if (!catchingUp && made < room && double(made) + cardLevel < lowWater) {
        // Run short: play out what there is and fade it, rather than stop with a click.
        const size_t frames = producible(0, room - made);
        resample(frames);
        made += frames;
        const size_t m = std::min<size_t>(size_t(std::max(tuning.fade, 0)), made);
        for (size_t i = 0; i < m; ++i) {
            const double scale = double(m - i) / double(m + 1);
            const size_t at = 2 * (made - m + i);
            output[at] = roundToSample(output[at] * scale);
            output[at + 1] = roundToSample(output[at + 1] * scale);
        }
        ++runsShort;
        state = FeedState::refilling;
        clearInput();
    }
    if (made == 0)
        return 0;
    if (!card.write(output.data(), uint32_t(made))) {
        ++refused;
        return 0;
    }
    framesHanded += made;
    everWritten = true;
    expectedLevel += double(made);
    if (splice.empty() && splicePending) {
        ++splicesFinished;
        splicePending = false;
    }
    return uint32_t(made);
}

uint32_t ManagedBuffer::Control::feedCounted(double nowMs, ManagedBuffer& ring, SoundCard& card, SoundAccount& account,
                                             bool fromCard)
{
    const double level = card.poll();
    double played = 0.0;
    gapSeen = false;
    const bool deviceClock = card.hasDeviceClock();
    if (fromCard) {
        played = card.takePlayed();
        if (deviceClock) {
            const double period = card.periodFrames();
            if (everWritten && period > 0.0 && played < period - 0.5) {
                gapSeen = true;
                account.noteGap(nowMs, played, period);
            }
        } else {
            account.noteLevel(nowMs, played + level, everWritten);
        }
    }
    const uint64_t trimsBefore = trims;
    const uint64_t trimmedBefore = framesTrimmed;
    const uint64_t refusedBefore = refused;
    const uint32_t written = feed(nowMs, level, ring, card);
    if (written != 0 && fromCard && !deviceClock)
        account.noteLevel(nowMs, played + level + written, true);
    account.noteDepth(nowMs, depthNow);
    account.notePass(trims - trimsBefore, framesTrimmed - trimmedBefore, refused - refusedBefore, correction);
    return written;
}

} // namespace qv
