#pragma once

// The small vector arithmetic of the tree models and their bakes.

#include <cmath>

namespace qv {

struct TreeVec {
    float x = 0, y = 0, z = 0;
};

inline TreeVec operator+(TreeVec a, TreeVec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline TreeVec operator-(TreeVec a, TreeVec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline TreeVec operator*(TreeVec a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline float dot(TreeVec a, TreeVec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline TreeVec cross(TreeVec a, TreeVec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(TreeVec a)
{
    return std::sqrt(dot(a, a));
}
// The vector at unit length; a vector too short to have a direction stays as it is.
inline TreeVec normalised(TreeVec a)
{
    const float l = length(a);
    return l > 1e-12f ? a * (1.0f / l) : a;
}

} // namespace qv
