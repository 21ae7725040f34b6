#pragma once
#include <cstdint>
#include <vector>

namespace qv {

// Packs bits least significant first into a byte vector, as DEFLATE stores them.
struct DeflateWriter {
    std::vector<uint8_t>* out = nullptr;
    uint32_t bitBuffer = 0;
    int32_t bitCount = 0;

    void putBits(uint32_t value, int count);
    // A Huffman code goes out most significant bit first.
    void putCode(uint32_t code, int length);
};

// Appends one final fixed-code DEFLATE block of `input` to `out`, with greedy matches
// found over hash chains.
void deflate(const std::vector<uint8_t>& input, std::vector<uint8_t>& out);

} // namespace qv
