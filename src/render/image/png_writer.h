#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qv {

// Writes 8-bit RGB (3 channels) or RGBA (4) pixels, rows from the top, as a PNG of one
// IHDR, one IDAT and IEND. Compressed: a filter chosen per row and a fixed-code DEFLATE
// block; stored: no filters and uncompressed blocks, for speed. The file is written
// under a temporary name and moved over `path`. False for another channel count or
// when the file cannot be written.
bool writePng(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t channels,
              bool compress);

// Length, type, data and CRC-32 of one chunk.
void writePngChunk(std::FILE* file, const char type[4], const uint8_t* data, uint32_t length);

// The scanlines of the image: each row's filter type byte and the filtered row. Adaptive
// picks, per row, the filter whose bytes have the smallest sum of signed magnitudes.
void filterPngRows(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t channels, bool adaptive,
                   std::vector<uint8_t>& rows);

} // namespace qv
