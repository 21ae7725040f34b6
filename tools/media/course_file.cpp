#include "course_file.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

void putWord16(std::vector<uint8_t>& bytes, size_t at, int value)
{
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(uint32_t(value) >> 8);
}

} // namespace

std::vector<uint8_t> writeCourseFile(uint32_t points, double zStretch)
{
    std::vector<uint8_t> bytes(courseFileBytes, 0);
    const uint32_t kept = std::min(points, (courseFileBytes - courseHeaderBytes) / 4);
    bytes[0] = 'Q';
    bytes[1] = 'V';
    bytes[2] = 'C';
    bytes[3] = 'R';
    for (int i = 0; i < 4; ++i)
        bytes[4 + size_t(i)] = uint8_t(kept >> (8 * i));
    for (uint32_t p = 0; p < kept; ++p) {
        const double angle = 2 * std::numbers::pi * p / kept;
        const long x = std::lround(4096 * std::cos(angle));
        const long z = std::clamp(std::lround(4096 * zStretch * std::sin(angle)), -32768L, 32767L);
        putWord16(bytes, courseHeaderBytes + 4 * size_t(p), int(x));
        putWord16(bytes, courseHeaderBytes + 4 * size_t(p) + 2, int(z));
    }
    return bytes;
}

} // namespace qv
