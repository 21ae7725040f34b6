#include "core/sun_record.h"

#include <algorithm>
#include <cmath>

namespace qv {

int32_t SunRecord::finerSine(int32_t index) const
{
    if (turn < 1)
        return 0;
    // In 64 bits: a turn read from a file may lie near the top of the 32-bit range.
    const int64_t k = (int64_t(index) % turn + turn) % turn;
    for (const auto& [lowest, highest] : heldRanges)
        if (k >= lowest && k <= highest)
            return turn - 1;
    const double value = double(turn) * std::sin(6.283185307179586 * double(k) / double(turn));
    return std::min<int32_t>(int32_t(std::lround(value)), 32767);
}

int SunRecord::turnBits() const
{
    for (int n = 12; n <= 15; ++n)
        if (turn == 1 << n)
            return n;
    return 0;
}

void SunRecord::rollMatrix(int32_t x, int32_t y, int32_t z, int16_t m[3][3]) const
{
    const int n = turnBits();
    if (n == 0) {
        for (int i = 0; i < 9; ++i)
            m[i / 3][i % 3] = i % 4 == 0 ? 4096 : 0;
        return;
    }
    const int32_t q = turn / 4;
    const int32_t mask = turn - 1;
    const int64_t sx = finerSine(x & mask), cx = finerSine((x & mask) + q);
    const int64_t sy = finerSine(y & mask), cy = finerSine((y & mask) + q);
    const int64_t sz = finerSine(z & mask), cz = finerSine((z & mask) + q);
    // The products as the geometry unit's multiplier forms them, without a shift; the
    // sums back to 4096ths.
    const int p = n;
    const int r = 2 * n - 12;
    m[0][0] = int16_t((cy * cz + sx * ((sy * sz) >> p)) >> r);
    m[0][1] = int16_t((sx * ((sy * cz) >> p) - cy * sz) >> r);
    m[0][2] = int16_t((cx * sy) >> r);
    m[1][0] = int16_t((cx * sz) >> r);
    m[1][1] = int16_t((cx * cz) >> r);
    m[1][2] = int16_t(-sx >> (n - 12));
    m[2][0] = int16_t((sx * ((cy * sz) >> p) - sy * cz) >> r);
    m[2][1] = int16_t((sx * ((cy * cz) >> p) + sy * sz) >> r);
    m[2][2] = int16_t((cy * cx) >> r);
}

} // namespace qv
