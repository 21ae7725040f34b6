#include "formats/adler32.h"

namespace qv {

uint32_t adler32(const uint8_t* data, size_t length)
{
    constexpr uint32_t kMod = 65521;
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits before reducing.
    constexpr size_t kRun = 5552;
    uint32_t a = 1, b = 0;
    while (length > 0) {
        size_t run = length < kRun ? length : kRun;
        length -= run;
        for (size_t i = 0; i < run; ++i) {
            a += *data++;
            b += a;
        }
        a %= kMod;
        b %= kMod;
    }
    return (b << 16) | a;
}

} // namespace qv
