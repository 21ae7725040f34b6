#pragma once

// The small vector sums of the ground rest: attitudes are three rows of floats, each row the
// world direction of one of the body's own axes.

#include "core/title_world.h"
#include "core/world_math.h"

#include <array>

namespace qv::rest {

inline constexpr double degreesPerRadian = 57.29577951308232;

inline double dot(const Vector3& a, const Vector3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline Vector3 cross(const Vector3& a, const Vector3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline Vector3 add(const Vector3& a, const Vector3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

inline Vector3 sub(const Vector3& a, const Vector3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

inline Vector3 scaled(const Vector3& a, double s)
{
    return {a[0] * s, a[1] * s, a[2] * s};
}

// A body-frame vector in the world: c.x·row0 + c.y·row1 + c.z·row2.
inline Vector3 toWorld(const std::array<float, 9>& rows, const Vector3& c)
{
    Vector3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = c[0] * rows[i] + c[1] * rows[3 + i] + c[2] * rows[6 + i];
    return out;
}

// The attitude as a matrix whose columns are its rows, so that it carries the body frame
// into the world.
inline Matrix3 bodyToWorld(const std::array<float, 9>& rows)
{
    Matrix3 m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            m[3 * r + c] = rows[3 * c + r];
    }
    return m;
}

// Where a part's pose moves a body-frame point: pivot + R·(p − pivot) + offset.
Vector3 carry(const BodyPart& pose, const Vector3& p);

} // namespace qv::rest
