#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// An interleaved XA file: Mode 2 Form 2 sectors without sync and header, 2,336 bytes each:
// the subheader (file, channel, submode, coding, written twice), the 2,304-byte audio
// block, 20 zero bytes and the 4-byte EDC (left zero; nothing reads it). Sector i carries
// channel i mod (channel count); the submode marks real-time Form 2 audio, and each
// channel's last sector also the end of the record and of the file.
namespace xa {
constexpr uint32_t sectorSize = 2336;
constexpr uint8_t audioSubmode = 0x64;
constexpr uint8_t endOfRecord = 0x01;
constexpr uint8_t endOfFile = 0x80;
} // namespace xa

struct XaChannel {
    uint8_t coding = 0;
    std::vector<std::vector<uint8_t>> blocks;
};

// Channels shorter than the longest are filled with silent blocks.
std::vector<uint8_t> writeXaFile(const std::vector<XaChannel>& channels, uint8_t fileNumber);

} // namespace qv
