#include "cpu/bus.h"

#include "cpu/io_devices.h"
#include "cpu/store_capture_hooks.h"

namespace qv {

namespace {

constexpr uint32_t cacheControl = 0xFFFE0130;

} // namespace

Bus::Bus() : ram(ramSize, 0), scratchpad(scratchpadSize, 0) {}

// The device window is tested first: its registers are what the slow paths mostly serve.
uint32_t Bus::readIo(uint32_t masked, uint32_t size)
{
    if (masked & (size - 1))
        ++misalignedAccesses;
    if (masked >= ioFirst && masked <= ioLast)
        return ioDevices ? ioDevices->readDevice(masked, size) : 0;
    if (masked < 0x800000) {
        // The last bytes of RAM: the access wraps to its start.
        uint32_t value = 0;
        for (uint32_t i = 0; i < size; ++i)
            value |= uint32_t(ram[(masked + i) & 0x1FFFFF]) << (8 * i);
        return value;
    }
    if (masked >= scratchpadBase && masked - scratchpadBase <= scratchpadSize - size) {
        uint32_t value = 0;
        std::memcpy(&value, &scratchpad[masked - scratchpadBase], size);
        return value;
    }
    if (masked == cacheControl)
        return 0;
    ++unmappedReads;
    lastUnmappedAddress = masked;
    return 0;
}

void Bus::writeIo(uint32_t masked, uint32_t value, uint32_t size)
{
    if (masked & (size - 1))
        ++misalignedAccesses;
    if (masked >= ioFirst && masked <= ioLast) {
        if (ioDevices)
            ioDevices->writeDevice(masked, value, size);
        return;
    }
    if (masked < 0x800000) {
        for (uint32_t i = 0; i < size; ++i) {
            const uint32_t offset = (masked + i) & 0x1FFFFF;
            ram[offset] = uint8_t(value >> (8 * i));
            if (wordTagMap)
                wordTagMap[offset >> 2] = 0;
        }
        return;
    }
    if (masked >= scratchpadBase && masked - scratchpadBase <= scratchpadSize - size) {
        const uint32_t c = masked - scratchpadBase;
        std::memcpy(&scratchpad[c], &value, size);
        if (wordTagMap)
            wordTagMap[0x80000 + (c >> 2)] = 0;
        return;
    }
    if (masked == cacheControl)
        return;
    ++unmappedWrites;
    lastUnmappedAddress = masked;
}

void Bus::storeNoted(uint32_t address, uint32_t value, uint32_t size)
{
    if (writeLog)
        writeLog->push_back({address, value, uint8_t(size)});
    const uint32_t position = size == 1   ? place<1>(address, value)
                              : size == 2 ? place<2>(address, value)
                                          : place<4>(address, value);
    if (watchLength)
        checkWatch(position, address, value, size);
}

void Bus::attachCapture(StoreCaptureHooks* hooks)
{
    captureHooks = hooks;
    wordTagMap = hooks ? hooks->wordTags() : nullptr;
    writerMap = hooks ? hooks->wordWriters() : nullptr;
}

void Bus::setWatch(uint32_t start, uint32_t length, WatchCallback callback, void* user)
{
    watchStart = start;
    watchLength = length;
    watchCallback = callback;
    watchUser = user;
}

void Bus::checkWatch(uint32_t position, uint32_t address, uint32_t value, uint32_t size)
{
    if (position - watchStart < watchLength && watchCallback)
        watchCallback(watchUser, address, value, uint8_t(size));
}

bool Bus::copyOut(uint32_t address, void* buffer, std::size_t count) const
{
    const uint32_t masked = maskAddress(address);
    if (masked < 0x800000) {
        const uint32_t offset = masked & 0x1FFFFF;
        if (count > ramSize - offset)
            return false;
        std::memcpy(buffer, &ram[offset], count);
        return true;
    }
    if (masked >= scratchpadBase && masked - scratchpadBase < scratchpadSize) {
        const uint32_t offset = masked - scratchpadBase;
        if (count > scratchpadSize - offset)
            return false;
        std::memcpy(buffer, &scratchpad[offset], count);
        return true;
    }
    return false;
}

bool Bus::copyIn(uint32_t address, const void* buffer, std::size_t count)
{
    const uint32_t masked = maskAddress(address);
    if (masked >= 0x800000)
        return false;
    const uint32_t offset = masked & 0x1FFFFF;
    if (count > ramSize - offset)
        return false;
    std::memcpy(&ram[offset], buffer, count);
    return true;
}

} // namespace qv
