#pragma once

// A CD-ROM controller on a disc of the test's own, driven through its ports one cycle at
// a time, as a program would.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/cdrom.h"
#include "console/disc.h"
#include "temp_folder.h"

namespace qv::test {

// The drive's command codes, and one sector's time at single speed in CPU cycles.
namespace cd {
constexpr uint64_t sectorTime = 451584;
constexpr uint8_t getStat = 0x01, setloc = 0x02, play = 0x03, readN = 0x06, stop = 0x08, pause = 0x09, init = 0x0A,
                  setmode = 0x0E, getlocP = 0x11, getTN = 0x13, getTD = 0x14, seekL = 0x15, test = 0x19, getID = 0x1A;
} // namespace cd

// User byte i of data sector s.
inline uint8_t userByte(uint32_t s, uint32_t i)
{
    return uint8_t(s * 7 + i + (i >> 8));
}

// Raw Mode 2 data sectors with BCD headers; sector 4 holds an American licence text.
inline std::string dataTrack(uint32_t sectors)
{
    std::string bytes(std::size_t(sectors) * 2352, '\0');
    const auto bcd = [](uint32_t v) { return char((v / 10) << 4 | v % 10); };
    for (uint32_t s = 0; s < sectors; ++s) {
        char* raw = &bytes[std::size_t(s) * 2352];
        for (int i = 1; i < 11; ++i)
            raw[i] = char(0xFF);
        const uint32_t a = s + 150;
        raw[12] = bcd(a / 4500);
        raw[13] = bcd(a / 75 % 60);
        raw[14] = bcd(a % 75);
        raw[15] = 2;
        raw[18] = raw[22] = 0x08;
        for (uint32_t i = 0; i < 2048; ++i)
            raw[24 + i] = char(userByte(s, i));
    }
    const std::string licence = "          Licensed  by          Sony Computer Entertainment Amer  ica ";
    if (sectors > 4)
        bytes.replace(4 * 2352 + 24, licence.size(), licence);
    return bytes;
}

class CdHarness {
public:
    // A data track of dataSectors and, when audioSectors is not 0, an audio track after it.
    CdHarness(const TempFolder& temp, uint32_t dataSectors, uint32_t audioSectors = 0)
    {
        temp.write("data.bin", dataTrack(dataSectors));
        std::string sheet = "FILE \"data.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
        if (audioSectors) {
            temp.write("audio.bin", std::string(std::size_t(audioSectors) * 2352, '\x10'));
            sheet += "FILE \"audio.bin\" BINARY\n  TRACK 02 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:02:00\n";
        }
        std::string reason;
        EXPECT_TRUE(disc.open(temp.write("disc.cue", sheet), reason)) << reason;
    }

    // A disc made elsewhere, from its cue sheet.
    explicit CdHarness(const std::filesystem::path& cueSheet)
    {
        std::string reason;
        EXPECT_TRUE(disc.open(cueSheet, reason)) << reason;
    }

    struct Answer {
        uint8_t type = 0;
        std::vector<uint8_t> bytes;
        uint64_t after = 0; // cycles waited for it
    };

    void select(uint8_t bank) { cd.writeRegister(0, bank); }
    void command(uint8_t byte, const std::vector<uint8_t>& parameters = {})
    {
        select(0);
        for (uint8_t p : parameters)
            cd.writeRegister(2, p);
        cd.writeRegister(1, byte);
    }
    // Ticks one cycle at a time until the interrupt rises; 0 when it did not within limit.
    uint64_t untilInterrupt(uint64_t limit)
    {
        for (uint64_t i = 1; i <= limit; ++i) {
            uint16_t bits = 0;
            if (watching)
                (void)cd.readRegister(0);
            cd.tick(1, bits);
            if (bits & 0x04)
                return i;
        }
        return 0;
    }
    // The same, ticking up to the drive's next event at a time, as the console does while
    // nothing reaches the controller.
    uint64_t untilInterruptByEvents(uint64_t limit)
    {
        uint64_t passed = 0;
        while (passed < limit) {
            const uint64_t step = std::max<uint64_t>(1, std::min(cd.cyclesToEvent(), limit - passed));
            uint16_t bits = 0;
            cd.tick(uint32_t(step), bits);
            passed += step;
            if (bits & 0x04)
                return passed;
        }
        return 0;
    }
    void run(uint64_t cycles)
    {
        uint16_t bits = 0;
        for (uint64_t i = 0; i < cycles; ++i)
            cd.tick(1, bits);
    }
    uint8_t type()
    {
        select(1);
        return cd.readRegister(3) & 7;
    }
    std::vector<uint8_t> response()
    {
        std::vector<uint8_t> out;
        while (cd.readRegister(0) & 0x20)
            out.push_back(cd.readRegister(1));
        return out;
    }
    void acknowledge(uint8_t bits = 0x07)
    {
        select(1);
        cd.writeRegister(3, bits);
    }
    // Waits for the next answer, reads it and acknowledges it.
    Answer next(uint64_t limit = 100'000'000)
    {
        Answer answer;
        answer.after = byEvents ? untilInterruptByEvents(limit) : untilInterrupt(limit);
        answer.type = type();
        answer.bytes = response();
        acknowledge();
        return answer;
    }
    // Asks for the sector's data and takes it by DMA.
    std::vector<uint8_t> dmaSector(uint32_t words = 512)
    {
        select(0);
        cd.writeRegister(3, 0x80);
        std::vector<uint8_t> out;
        for (uint32_t w = 0; w < words; ++w) {
            const uint32_t word = cd.dmaRead();
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(word >> (8 * i)));
        }
        return out;
    }

    Disc disc;
    CdRom cd{disc};
    // next() waits by events rather than cycle by cycle.
    bool byEvents = false;
    // Waiting cycle by cycle reads the status port before each, so that the controller runs
    // every cycle rather than only at its events.
    bool watching = false;
};

inline std::vector<uint8_t> userData(uint32_t sector)
{
    std::vector<uint8_t> out(2048);
    for (uint32_t i = 0; i < 2048; ++i)
        out[i] = userByte(sector, i);
    return out;
}

} // namespace qv::test
