#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cpu/io_devices.h"

namespace qv {

class StoreCaptureHooks;

// One store as the write log keeps it: the address as the store was called, the value
// zero-extended from its size.
struct BusWrite {
    uint32_t address = 0;
    uint32_t value = 0;
    uint8_t size = 0;
};

// The console's memory map as the CPU sees it: 2 MiB of RAM mirrored over the first
// 8 MiB, the 1 KiB scratchpad and the device window, which goes to the I/O handlers.
class Bus {
public:
    using WatchCallback = void (*)(void* user, uint32_t address, uint32_t value, uint8_t size);

    static constexpr uint32_t ramSize = 0x200000;
    static constexpr uint32_t scratchpadSize = 1024;
    static constexpr uint32_t scratchpadBase = 0x1F800000;
    // Entries of the word tag and writer maps: the RAM's words, then the scratchpad's.
    static constexpr uint32_t mapWords = 0x80100;
    static constexpr uint32_t ioFirst = 0x1F801000;
    static constexpr uint32_t ioLast = 0x1F802FFF;

    Bus();

    // The KSEG mask of the address's 512 MiB region applied.
    static uint32_t maskAddress(uint32_t address) { return address & ksegMask[address >> 29]; }

    uint32_t read8(uint32_t address)
    {
        const uint32_t masked = maskAddress(address);
        if (masked < 0x800000)
            return ram[masked & 0x1FFFFF];
        return readIo(masked, 1);
    }
    uint32_t read16(uint32_t address)
    {
        const uint32_t masked = maskAddress(address);
        const uint32_t offset = masked & 0x1FFFFF;
        if (masked < 0x800000 && offset <= 0x1FFFFE)
            return uint32_t(ram[offset]) | uint32_t(ram[offset + 1]) << 8;
        return readIo(masked, 2);
    }
    uint32_t read32(uint32_t address)
    {
        const uint32_t masked = maskAddress(address);
        const uint32_t offset = masked & 0x1FFFFF;
        if (masked < 0x800000 && offset <= 0x1FFFFC) {
            uint32_t v;
            std::memcpy(&v, &ram[offset], 4);
            return v;
        }
        return readIo(masked, 4);
    }

    void write8(uint32_t address, uint32_t value) { store<1>(address, value & 0xFF); }
    void write16(uint32_t address, uint32_t value) { store<2>(address, value & 0xFFFF); }
    void write32(uint32_t address, uint32_t value) { store<4>(address, value); }

    // The slow paths: RAM accesses that wrap past its end, the scratchpad, the device
    // window, the cache control register and everything unmapped.
    uint32_t readIo(uint32_t masked, uint32_t size);
    void writeIo(uint32_t masked, uint32_t value, uint32_t size);

    // The device window's accesses go to `devices` (null: reads answer 0, writes are
    // dropped); the bus never owns it.
    void setIoHandlers(IoDevices* devices) { ioDevices = devices; }
    // Points the stores at a scene capture and takes its two maps, or away from it
    // (null); the bus never owns it.
    void attachCapture(StoreCaptureHooks* hooks);
    StoreCaptureHooks* capture() const { return captureHooks; }
    // Grows with every read that left a mark: a device read with an effect, an unmapped or
    // a misaligned access. Reads that leave it unchanged read the same values again.
    uint64_t markedReads() const
    {
        return unmappedReads + misalignedAccesses + (ioDevices ? ioDevices->effectReads : 0);
    }
    // Whether storing the byte would change nothing: a device write the device shows
    // nothing of, with no log or watch to see it.
    bool byteStoreChangesNothing(uint32_t address, uint32_t value) const
    {
        const uint32_t masked = maskAddress(address);
        return ioDevices && !writeLog && !watchLength && masked >= ioFirst && masked <= ioLast &&
               ioDevices->byteWriteChangesNothing(masked, value);
    }
    // A watch of length 0 is off.
    void setWatch(uint32_t start, uint32_t length, WatchCallback callback, void* user);

    // Copies RAM or scratchpad out to the host; false (nothing copied) when the range is
    // not wholly inside one of them.
    bool copyOut(uint32_t address, void* buffer, std::size_t count) const;
    // Copies host bytes into RAM without log, tags or watch; false (nothing copied) when
    // the address is not in RAM or the range would run past its end.
    bool copyIn(uint32_t address, const void* buffer, std::size_t count);

    std::vector<uint8_t> ram;
    std::vector<uint8_t> scratchpad;
    uint64_t unmappedReads = 0;
    uint64_t unmappedWrites = 0;
    uint32_t lastUnmappedAddress = 0;
    // Accesses not aligned to their size that reached the slow paths (RAM's fast path
    // takes the others without counting them).
    uint64_t misalignedAccesses = 0;
    // Not owned: the debug server's log and the attached scene capture's two maps.
    std::vector<BusWrite>* writeLog = nullptr;
    uint32_t* wordTagMap = nullptr;
    uint32_t* writerMap = nullptr;
    // Who makes the store now under way, for the write watch's callback: a writer mark
    // while the host stores on the title's behalf, 0 when not known.
    uint32_t storePc = 0;

private:
    static constexpr uint32_t ksegMask[8] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                             0x7FFFFFFF, 0x1FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

    // A store of a size known where it is called, so that a store into RAM is one move;
    // with the log or a watch on, the whole store goes the noted way.
    template <uint32_t Size>
    void store(uint32_t address, uint32_t value)
    {
        if (writeLog || watchLength)
            storeNoted(address, value, Size);
        else
            place<Size>(address, value);
    }
    // Makes the store; returns where the watch sees it: the offset into RAM, or the
    // masked address outside it.
    template <uint32_t Size>
    uint32_t place(uint32_t address, uint32_t value)
    {
        const uint32_t masked = maskAddress(address);
        const uint32_t offset = masked & 0x1FFFFF;
        if (masked < 0x800000 && offset <= ramSize - Size) {
            std::memcpy(&ram[offset], &value, Size);
            if (wordTagMap)
                wordTagMap[offset >> 2] = 0;
            return offset;
        }
        writeIo(masked, value, Size);
        return masked < 0x800000 ? offset : masked;
    }
    // The store logged, then made, then shown to the watch.
    void storeNoted(uint32_t address, uint32_t value, uint32_t size);
    void checkWatch(uint32_t position, uint32_t address, uint32_t value, uint32_t size);

    IoDevices* ioDevices = nullptr;
    StoreCaptureHooks* captureHooks = nullptr;
    uint32_t watchStart = 0;
    uint32_t watchLength = 0;
    WatchCallback watchCallback = nullptr;
    void* watchUser = nullptr;
};

} // namespace qv
