#pragma once
// The sound unit's saturation of a sum to a signed 16-bit sample.

#include <algorithm>
#include <cstdint>

namespace qv {

inline int32_t clamp16(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, -32768, 32767));
}

} // namespace qv
