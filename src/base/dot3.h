#pragma once

namespace qv {

// The dot product of two triples.
inline float dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace qv
