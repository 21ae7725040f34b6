#pragma once

#include <cstdint>
#include <vector>

namespace qv {

// A picture to encode: width × height pixels of R, G, B bytes, row by row. Width and
// height are multiples of 16 (whole macroblocks).
struct MoviePicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

// The two quantisation tables the decoder is given, in zig-zag order.
struct MovieTables {
    uint8_t luminance[64] = {};
    uint8_t chrominance[64] = {};
};

// The tables every movie of ours is encoded with.
MovieTables movieTables();

// The picture decoder's set-up for our movies: the quantisation-table command (both tables)
// and the IDCT-table command with their parameter words. With this IDCT table the decoder's
// two passes are the orthonormal 8 × 8 inverse DCT.
std::vector<uint32_t> movieSetupWords(const MovieTables& tables);

// Encodes a picture into the decoder's run-length halfwords: macroblocks column by column
// (top to bottom, then left to right, as they are uploaded in 16-pixel-wide strips), each
// as Cr, Cb, Y1, Y2, Y3, Y4 blocks; every block is its DC word (scale << 10 | value), its
// non-zero AC words (zero run << 10 | value) in zig-zag order and the end code 0xFE00.
// Scale is 1 to 63: larger scales quantise more coarsely.
std::vector<uint16_t> encodeMacroblocks(const MoviePicture& picture, const MovieTables& tables, uint32_t scale);

// One 8 × 8 block of level-shifted samples (row by row) into the run-length halfwords.
void encodeBlock(const double samples[64], const uint8_t table[64], uint32_t scale, std::vector<uint16_t>& out);

} // namespace qv
