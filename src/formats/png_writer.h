#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// 8-bit RGB (3 channels) or RGBA (4) pixels, rows from the top, as the bytes of a PNG of
// one IHDR, one IDAT and IEND. Compressed: a filter chosen per row and a fixed-code DEFLATE
// block; stored: no filters and uncompressed blocks, for speed. False for another channel
// count or a picture past PNG's sizes.
bool encodePng(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t channels, bool compress,
               std::string& out);

// Writes one chunk at the end of out: its length, type, data and CRC-32.
void writePngChunk(std::string& out, const char type[4], const uint8_t* data, uint32_t length);

// The scanlines of the image: each row's filter type byte and the filtered row. Adaptive
// picks, per row, the filter whose bytes have the smallest sum of signed magnitudes.
void filterPngRows(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t channels, bool adaptive,
                   std::vector<uint8_t>& rows);

} // namespace qv
