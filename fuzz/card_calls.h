#pragma once

// Drives the memory-card calls of the console's BIOS from a byte stream, as a title would
// call them: each call's number, arguments and a card path are taken from the bytes, with
// vertical blanks and running cycles between them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/system.h"

namespace qv::fuzz {

class CardCalls {
public:
    CardCalls(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    void run(System& sys)
    {
        static constexpr uint32_t calls[][2] = {{0xA0, 0x70}, {0xA0, 0xAB}, {0xA0, 0xAC}, {0xA0, 0xAD}, {0xA0, 0xAF},
                                                {0xB0, 0x32}, {0xB0, 0x33}, {0xB0, 0x34}, {0xB0, 0x35}, {0xB0, 0x36},
                                                {0xB0, 0x42}, {0xB0, 0x43}, {0xB0, 0x45}, {0xB0, 0x4A}, {0xB0, 0x4B},
                                                {0xB0, 0x4C}, {0xB0, 0x4D}, {0xB0, 0x4E}, {0xB0, 0x4F}, {0xB0, 0x50},
                                                {0xB0, 0x58}, {0xB0, 0x5C}, {0xB0, 0x5D}};
        constexpr uint32_t callCount = sizeof(calls) / sizeof(calls[0]);
        sys.cpu.regs[29] = 0x801FFF00;
        for (int steps = 0; steps < 256 && at_ < size_; ++steps) {
            const uint8_t op = byte();
            if (op >= 0xF0) {
                sys.bios.cardService().vblank();
                sys.bios.cardService().tick(uint32_t(byte()) << 12);
                continue;
            }
            const uint32_t* call = calls[op % callCount];
            writePath(sys);
            for (uint32_t reg = 4; reg < 8; ++reg)
                sys.cpu.regs[reg] = argument();
            sys.cpu.regs[9] = call[1];
            (void)sys.bios.call(sys.cpu, call[0], call[1]);
        }
    }

private:
    static constexpr uint32_t textAddress = 0x80110000;
    static constexpr uint32_t bufferAddress = 0x80100000;

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(byte()) << (8 * i);
        return value;
    }
    // Mostly the values titles pass: channels, the path, the buffer, small numbers.
    uint32_t argument()
    {
        const uint8_t kind = byte();
        switch (kind & 7) {
        case 0: return kind >> 3 & 0x11;
        case 1: return textAddress;
        case 2: return bufferAddress + (uint32_t(kind >> 3) << 7);
        case 3: return kind >> 3;
        case 4: return uint32_t(byte()) << 7 | (kind >> 3);
        case 5: return 0x200 | uint32_t(byte()) << 16 | (kind & 0x80 ? 0x8000u : 0u) | 3;
        default: return word();
        }
    }
    // "bu", a channel, a colon and a name of up to 21 bytes from the stream.
    void writePath(System& sys)
    {
        const uint8_t head = byte();
        std::string path = head & 0x80 ? "bu10:" : "bu00:";
        for (uint32_t i = 0, n = head % 22; i < n; ++i)
            path += char(byte());
        for (std::size_t i = 0; i <= path.size(); ++i)
            sys.bus.write8(textAddress + uint32_t(i), i < path.size() ? uint8_t(path[i]) : 0);
    }

    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace qv::fuzz
