#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// Our movie file: 2048-byte sectors, each a 32-byte header and 2016 bytes of payload words.
// Header (little-endian): magic 0x0160 (16 bits), kind (16: 0x8000 the decoder set-up,
// 0x8001 a frame), the sector's index in its frame and the frame's sector count (16 each),
// the frame number (32), the frame's payload words (32), width and height (16 each), the
// quantisation scale (16), then zeros. Sector 0 holds the set-up words (table commands); each
// frame follows in whole sectors, its run-length halfwords two to a word (the first in the
// low half) padded with end codes to a multiple of 32 words, one DMA block.
namespace movie {
constexpr uint32_t sectorSize = 2048;
constexpr uint32_t headerSize = 32;
constexpr uint32_t payloadSize = sectorSize - headerSize;
constexpr uint16_t magic = 0x0160;
constexpr uint16_t setupKind = 0x8000;
constexpr uint16_t frameKind = 0x8001;
constexpr uint32_t blockWords = 32;
} // namespace movie

struct MovieFrame {
    std::vector<uint16_t> halfwords;
};

// A frame's halfwords as the file holds them and the decoder is sent them: two to a word, the
// first in the low half, padded with end codes to a whole number of DMA blocks.
std::vector<uint32_t> movieFrameWords(const MovieFrame& frame);

// The whole file: the set-up sector, then the frames in order.
std::vector<uint8_t> writeMovieFile(const std::vector<uint32_t>& setupWords, const std::vector<MovieFrame>& frames,
                                    uint32_t width, uint32_t height, uint32_t scale);

} // namespace qv
