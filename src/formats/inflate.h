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
    uint64_t bitBuffer = 0;
    int32_t bitCount = 0;
    bool overrun = false; // a bit was asked for past the end of the input
    uint64_t outputLimit = 0;
};

// One canonical Huffman decoding table: codes per length, then symbols ordered by
// code length and value; and, for the codes of at most fastBits bits, the symbol and
// its length (length << 9 | symbol, 0 where a longer code starts) at every index whose
// low bits are the code as it arrives, first bit lowest.
struct HuffmanTable {
    static constexpr int fastBits = 10;
    uint16_t counts[16];
    uint16_t symbols[288];
    uint16_t fast[1 << fastBits];
};

// Builds a table from `count` code lengths (0: no code). False for an over-subscribed
// code or more lengths than a table holds; an incomplete code is accepted.
bool buildHuffmanTable(HuffmanTable& table, const uint8_t* lengths, int count);

// Room the decoder uses past the bytes it makes, for matches copied in 8-byte steps: a
// caller that reserves this much beyond the size it expects spares a copy of the whole
// output when the last block ends.
inline constexpr uint64_t inflateSlack = 258 + 8;

// Decodes blocks until the final one ends, appending to `out` (whose bytes count as
// history). True when every block decoded within the input and the output limit; the
// stream's position then points at the first byte after the compressed data.
bool inflate(InflateStream& stream, std::vector<uint8_t>& out);

} // namespace qv
