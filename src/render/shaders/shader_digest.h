#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// Adds raw bytes to both lanes of a 128-bit digest: lane 0 is 64-bit FNV-1a, lane 1 a
// multiply-and-shift mix of the same bytes.
void hash128Update(uint64_t lanes[2], const void* data, size_t size);

// The 128-bit key of a compiled program, built from its fields.
struct ShaderDigest {
    uint64_t lanes[2] = {0xcbf29ce484222325ull, 0x9e3779b97f4a7c15ull};

    // Adds one field: its size as eight little-endian bytes, then its bytes.
    void addWord(const void* data, size_t size);
    void addBytes(const void* data, size_t size) { hash128Update(lanes, data, size); }
};

} // namespace qv
