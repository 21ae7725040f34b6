#pragma once

#include <cstdint>

namespace qv {

// What the CPU's stores and tagged loads tell an attached scene capture: the capture tag
// of each RAM and scratchpad word and the pc that last stored to it. The capture
// implements it and is attached with Bus::attachCapture; the bus never owns it.
class StoreCaptureHooks {
public:
    // The per-word maps of tags and writers, Bus::mapWords entries each (the RAM's
    // words, then the scratchpad's). The bus clears a stored word's tag itself, and the
    // devices' transfers name themselves as writers.
    virtual uint32_t* wordTags() = 0;
    virtual uint32_t* wordWriters() = 0;
    // The tag of the word at a guest address; 0 for untagged words and other addresses.
    virtual uint32_t wordTag(uint32_t address) const = 0;
    virtual void setWordTag(uint32_t address, uint32_t tag) = 0;
    // pc stored to the word at address.
    virtual void recordStorePc(uint32_t address, uint32_t pc) = 0;

protected:
    ~StoreCaptureHooks() = default;
};

// The tag of the word at address on capture; 0 without one.
inline uint32_t capturedWordTag(const StoreCaptureHooks* capture, uint32_t address)
{
    return capture ? capture->wordTag(address) : 0;
}

} // namespace qv
