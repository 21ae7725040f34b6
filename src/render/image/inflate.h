#pragma once
#include <cstdint>
#include <vector>

namespace qv {

// Input and bit state of one DEFLATE (RFC 1951) decode. The caller points it at the
// compressed bytes and sets the output limit; everything else starts at zero.
struct InflateStream {
    const uint8_t* input = nullptr;
    uint64_t size = 0;
    uint64_t position = 0; // next input byte not yet taken into the bit buffer
    uint32_t bitBuffer = 0;
    int32_t bitCount = 0;
    bool overrun = false; // a bit was asked for past the end of the input
    uint64_t outputLimit = 0;
};

// One canonical Huffman decoding table: codes per length, then symbols ordered by
// code length and value.
struct HuffmanTable {
    uint16_t counts[16];
    uint16_t symbols[288];
};

// Builds a table from `count` code lengths (0: no code). False for an over-subscribed
// code or more lengths than a table holds; an incomplete code is accepted.
bool buildHuffmanTable(HuffmanTable& table, const uint8_t* lengths, int count);

// Decodes blocks until the final one ends, appending to `out` (whose bytes count as
// history). True when every block decoded within the input and the output limit; the
// stream's position then points at the first byte after the compressed data.
bool inflate(InflateStream& stream, std::vector<uint8_t>& out);

} // namespace qv
