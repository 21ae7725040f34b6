#include "platform/fake_pcm_card.h"

#include <algorithm>

namespace qv::plat {

void FakePcmCard::playFrames(uint64_t frames)
{
    std::lock_guard guard(lock);
    played = std::min(written, played + frames);
}

void FakePcmCard::refuseWrites(int times, int32_t code)
{
    std::lock_guard guard(lock);
    refusing = times;
    refusalCode = code;
}

void FakePcmCard::losePosition(bool lost)
{
    std::lock_guard guard(lock);
    positionLost = lost;
}

std::vector<std::vector<int16_t>> FakePcmCard::blocks() const
{
    std::lock_guard guard(lock);
    return handed;
}

int32_t FakePcmCard::openedDevice() const
{
    std::lock_guard guard(lock);
    return openDevice;
}

bool FakePcmCard::isOpen() const
{
    std::lock_guard guard(lock);
    return opened;
}

bool FakePcmCard::open(int32_t device, int32_t& code)
{
    std::lock_guard guard(lock);
    const int32_t refusal = device == defaultDevice                          ? defaultRefusal
                            : device >= 0 && size_t(device) < devices.size() ? devices[size_t(device)].refusal
                                                                             : -19;
    if (refusal != 0) {
        code = refusal;
        return false;
    }
    opened = true;
    openDevice = device;
    return true;
}

void FakePcmCard::close()
{
    std::lock_guard guard(lock);
    opened = false;
}

bool FakePcmCard::write(const int16_t* pairs, uint32_t count, int32_t& code)
{
    std::lock_guard guard(lock);
    if (refusing > 0) {
        --refusing;
        code = refusalCode;
        return false;
    }
    handed.emplace_back(pairs, pairs + 2 * size_t(count));
    written += count;
    return true;
}

bool FakePcmCard::playedBytes(uint64_t& bytes)
{
    std::lock_guard guard(lock);
    if (positionLost || !opened)
        return false;
    bytes = played * 4;
    return true;
}

std::string FakePcmCard::errorText(int32_t code)
{
    const auto found = errorTexts.find(code);
    return found == errorTexts.end() ? "" : found->second;
}

} // namespace qv::plat
