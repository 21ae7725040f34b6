#include "platform/fake_sound_stream.h"

#include <algorithm>

namespace qv::plat {

void FakeSoundStream::failOpens(int times, StreamFault fault, std::string reason)
{
    std::lock_guard guard(lock);
    failing = times;
    failFault = fault;
    failReason = std::move(reason);
}

void FakeSoundStream::lose()
{
    std::lock_guard guard(lock);
    lost = true;
}

void FakeSoundStream::setDefaultDevice(std::string name)
{
    std::lock_guard guard(lock);
    defaultName = std::move(name);
}

uint32_t FakeSoundStream::play(uint32_t frames)
{
    uint32_t given = 0;
    {
        std::lock_guard guard(lock);
        if (!opened || lost)
            return 0;
        given = std::min<uint32_t>(frames, uint32_t(buffered.size() / 2));
        taken.insert(taken.end(), buffered.begin(), buffered.begin() + 2 * given);
        buffered.erase(buffered.begin(), buffered.begin() + 2 * given);
        silence += frames - given;
        played += given;
    }
    ready.set();
    return given;
}

std::vector<int16_t> FakeSoundStream::heard() const
{
    std::lock_guard guard(lock);
    return taken;
}

uint64_t FakeSoundStream::silentFrames() const
{
    std::lock_guard guard(lock);
    return silence;
}

int FakeSoundStream::opens() const
{
    std::lock_guard guard(lock);
    return openCount;
}

bool FakeSoundStream::isOpen() const
{
    std::lock_guard guard(lock);
    return opened;
}

bool FakeSoundStream::open(StreamFacts& facts, StreamFault& fault, std::string& reason)
{
    std::lock_guard guard(lock);
    ++openCount;
    opened = false;
    if (failing > 0) {
        --failing;
        fault = failFault;
        reason = failReason;
        return false;
    }
    opened = true;
    lost = false;
    buffered.clear();
    played = 0;
    facts = StreamFacts{};
    facts.deviceName = defaultName;
    facts.mixText = "2 ch 48000 Hz 32-bit float";
    facts.bufferFrames = settings.bufferFrames;
    facts.periodMs = settings.periodMs;
    facts.latencyMs = settings.latencyMs;
    return true;
}

void FakeSoundStream::close()
{
    std::lock_guard guard(lock);
    opened = false;
    buffered.clear();
}

bool FakeSoundStream::usable(StreamFault& fault) const
{
    if (!opened) {
        fault = StreamFault::notOpen;
        return false;
    }
    if (lost) {
        fault = StreamFault::deviceLost;
        return false;
    }
    return true;
}

bool FakeSoundStream::queued(uint32_t& frames, StreamFault& fault)
{
    std::lock_guard guard(lock);
    if (!usable(fault))
        return false;
    frames = uint32_t(buffered.size() / 2);
    return true;
}

bool FakeSoundStream::write(const int16_t* pairs, uint32_t count, StreamFault& fault)
{
    std::lock_guard guard(lock);
    if (!usable(fault))
        return false;
    if (buffered.size() / 2 + count > settings.bufferFrames) {
        fault = StreamFault::refused;
        return false;
    }
    buffered.insert(buffered.end(), pairs, pairs + 2 * size_t(count));
    return true;
}

uint64_t FakeSoundStream::position()
{
    std::lock_guard guard(lock);
    return played;
}

std::string FakeSoundStream::defaultDevice()
{
    std::lock_guard guard(lock);
    return defaultName;
}

} // namespace qv::plat
