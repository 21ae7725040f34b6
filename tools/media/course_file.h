#pragma once
// The demo's race course as a file on its disc: one 2,048-byte sector holding "QVCR", the
// count of points as a 32-bit little-endian word, then each point's x and z as 16-bit
// little-endian words (a cosine and sine of 1/4096 round the ring), the rest zero.

#include <cstdint>
#include <vector>

namespace qv {

constexpr uint32_t courseFileBytes = 2048;
constexpr uint32_t courseHeaderBytes = 8;

// A ring of that many points, evenly spaced, starting on the x axis and turning toward z;
// zStretch scales each z (1 for a circle) and is clamped to the word's range.
std::vector<uint8_t> writeCourseFile(uint32_t points, double zStretch);

} // namespace qv
