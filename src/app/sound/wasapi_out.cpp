#include "app/sound/wasapi_out.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "app/sound/managed_buffer.h"
#include "app/sound/sound_account.h"
#include "app/sound/sound_card.h"
#include "base/time_units.h"
#include "platform/clock.h"
#include "platform/sound_stream.h"

namespace qv {

namespace {

int64_t nsOf(double ms)
{
    return int64_t(std::max(ms, 1.0) * 1e6);
}

std::chrono::steady_clock::duration durationOf(double ms)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(std::max(ms, 0.0)));
}

// Events go to the attached buffer's account; with no buffer attached they are dropped.
void logEvent(WasapiOut::Shared& shared, const std::string& text)
{
    std::lock_guard guard(shared.secondLock);
    if (shared.buffer && shared.buffer->account)
        shared.buffer->account->logEvent(text);
}

// Fits the buffer's tuning to the stream's period, under the second lock and the buffer's
// lock; false when no buffer is attached. A reset starts the control refilling again.
bool fitTuning(WasapiOut::Shared& shared, bool reset)
{
    std::lock_guard second(shared.secondLock);
    if (!shared.buffer)
        return false;
    ManagedBuffer& buffer = *shared.buffer;
    std::lock_guard guard(buffer.lock);
    ManagedBuffer::Tuning tuning = buffer.control.tuning;
    const double period = shared.device->periodMs();
    tuning.low = std::max(1.5 * period, tuning.low);
    tuning.devicePeriod = period;
    buffer.control.applyTuning(tuning);
    if (reset)
        buffer.control.restart();
    return true;
}

void feedOnce(WasapiOut::Shared& shared, double now, bool fromCard)
{
    std::lock_guard second(shared.secondLock);
    if (!shared.buffer)
        return;
    ManagedBuffer& buffer = *shared.buffer;
    std::lock_guard guard(buffer.lock);
    SoundCard& card = shared.device->card();
    if (buffer.account)
        buffer.control.feedCounted(now, buffer, card, *buffer.account, fromCard);
    else
        buffer.control.feed(now, card.poll(), buffer, card);
    buffer.noteDownstream(now);
}

bool deviceGone(int32_t fault)
{
    return fault == int32_t(plat::StreamFault::deviceLost) || fault == int32_t(plat::StreamFault::noServer);
}

} // namespace

WasapiOut::WasapiOut() : factory([] { return makeWasapiDevice(); }) {}

WasapiOut::~WasapiOut()
{
    stop(waits.stopMs);
}

void WasapiOut::run(std::shared_ptr<Shared> shared)
{
    std::string reason;
    bool ok = false;
    StreamDevice* device = shared->device.get();
    if (device) {
        device->enterThread();
        ok = device->open(true, reason);
        if (ok && !fitTuning(*shared, false)) {
            ok = false;
            reason = "no managed buffer to feed";
        }
    } else {
        reason = "no stream device in this build";
    }
    bool opened = false;
    {
        std::lock_guard guard(shared->lock);
        opened = ok && !shared->abandoned;
        shared->opened = opened;
        shared->message = reason;
        shared->answered = true;
    }
    shared->changed.notify_all();

    if (opened) {
        const Waits& waits = shared->waits;
        shared->streamUp = true;
        double defaultCheck = monotonicMs();
        double lastTry = defaultCheck;
        bool logFailure = true;
        while (shared->running) {
            if (shared->streamUp) {
                const std::array<plat::Event*, 2> events{&device->readyEvent(), &shared->wake};
                const int woke = plat::waitAny(events, nsOf(waits.upMs));
                if (!shared->running)
                    break;
                const bool fromCard = woke != 1;
                const double now = monotonicMs();
                if (now - defaultCheck >= waits.defaultCheckMs) {
                    defaultCheck = now;
                    if (device->defaultChanged()) {
                        logEvent(*shared, "the default device changed; the stream made again");
                        device->close();
                        shared->streamUp = false;
                        lastTry = 0.0;
                        continue;
                    }
                }
                feedOnce(*shared, now, fromCard);
                if (fromCard)
                    device->measureClock();
                const int32_t fault = device->lastError();
                if (deviceGone(fault)) {
                    logEvent(*shared, "the device went away, " + streamFaultName(fault));
                    device->close();
                    shared->streamUp = false;
                    lastTry = 0.0;
                    logFailure = true;
                }
            } else {
                shared->wake.wait(nsOf(waits.downMs));
                if (!shared->running)
                    break;
                const double now = monotonicMs();
                if (now - lastTry < waits.retryMs)
                    continue;
                lastTry = now;
                if (!device->open(false, reason)) {
                    if (logFailure)
                        logEvent(*shared, "no stream: " + reason + "; tried again every second");
                    logFailure = false;
                    continue;
                }
                if (!shared->running)
                    break;
                fitTuning(*shared, true);
                // Said before it is counted: whoever sees the count finds the event told.
                logEvent(*shared, "the stream made again on \"" + device->info().endpointName + "\"");
                ++shared->madeAgain;
                shared->streamUp = true;
                logFailure = true;
            }
        }
    }
    shared->streamUp = false;
    if (device) {
        device->close();
        device->leaveThread();
    }
    {
        std::lock_guard guard(shared->lock);
        shared->finished = true;
    }
    shared->changed.notify_all();
}

bool WasapiOut::start(ManagedBuffer& buffer, std::string& reason)
{
    stop(waits.stopMs);
    auto fresh = std::make_shared<Shared>();
    fresh->device = factory ? factory() : nullptr;
    fresh->waits = waits;
    fresh->buffer = &buffer;
    shared = fresh;
    const auto began = std::chrono::steady_clock::now();
    thread = std::thread(&WasapiOut::run, fresh);

    bool answered = false;
    bool opened = false;
    {
        std::unique_lock guard(fresh->lock);
        answered = fresh->changed.wait_until(guard, began + durationOf(waits.startMs),
                                             [&fresh] { return fresh->answered; });
        opened = fresh->opened;
        if (!answered)
            fresh->abandoned = true;
        else if (!opened)
            reason = fresh->message;
    }
    if (answered && opened)
        return true;
    if (answered) {
        stop(waits.stopMs);
        return false;
    }
    char text[96];
    if (waits.startMs < 1000.0)
        std::snprintf(text, sizeof text, "the device did not answer within %.0f ms", waits.startMs);
    else
        std::snprintf(text, sizeof text, "the device did not answer within %.1f s", waits.startMs / 1000.0);
    reason = text;
    stop(0.0);
    return false;
}

void WasapiOut::stop(double waitMs)
{
    if (!shared) {
        if (thread.joinable())
            thread.join();
        return;
    }
    shared->running = false;
    shared->wake.set();
    bool finished = false;
    {
        std::unique_lock guard(shared->lock);
        if (waitMs > 0.0)
            shared->changed.wait_for(guard, durationOf(waitMs), [this] { return shared->finished; });
        finished = shared->finished;
        if (!finished)
            shared->abandoned = true;
    }
    {
        std::lock_guard guard(shared->secondLock);
        shared->buffer = nullptr;
    }
    if (thread.joinable()) {
        if (finished)
            thread.join();
        else
            thread.detach();
    }
    shared.reset();
}

StreamInfo WasapiOut::streamInfo() const
{
    if (shared && shared->device)
        return shared->device->info();
    return {};
}

uint64_t WasapiOut::madeAgain() const
{
    return shared ? shared->madeAgain.load() : 0;
}

void WasapiOut::wake()
{
    if (shared)
        shared->wake.set();
}

double WasapiOut::lagMs() const
{
    return shared && shared->device ? shared->device->lagMs() : -1e9;
}

double WasapiOut::latencyMs() const
{
    return shared && shared->device ? shared->device->latencyMs() : -1.0;
}

} // namespace qv
