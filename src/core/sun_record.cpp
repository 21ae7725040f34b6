#include "core/sun_record.h"

#include <algorithm>
#include <cmath>

namespace qv {

int32_t SunRecord::sineAt(int32_t index) const
{
    if (turn < 1)
        return 0;
    const int32_t k = ((index % turn) + turn) % turn;
    for (const auto& [lowest, highest] : heldRanges)
        if (k >= lowest && k <= highest)
            return turn - 1;
    const double value = double(turn) * std::sin(6.283185307179586 * double(k) / double(turn));
    return std::min<int32_t>(int32_t(std::lround(value)), 32767);
}

} // namespace qv
