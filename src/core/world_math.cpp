#include "core/world_math.h"

#include <algorithm>
#include <cmath>

namespace qv {

Matrix3 rotationX(double t)
{
    const double c = std::cos(t);
    const double s = std::sin(t);
    return {1, 0, 0, 0, c, -s, 0, s, c};
}

Matrix3 rotationY(double t)
{
    const double c = std::cos(t);
    const double s = std::sin(t);
    return {c, 0, -s, 0, 1, 0, s, 0, c};
}

Matrix3 rotationZ(double t)
{
    const double c = std::cos(t);
    const double s = std::sin(t);
    return {c, -s, 0, s, c, 0, 0, 0, 1};
}

Matrix3 multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            for (int k = 0; k < 3; ++k)
                out[row * 3 + column] += a[row * 3 + k] * b[k * 3 + column];
    return out;
}

Matrix3 transposed(const Matrix3& m)
{
    return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
}

Vector3 applyMatrix(const Matrix3& m, const Vector3& v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

std::array<float, 9> anglesToMatrix(double pitch, double yaw, double roll)
{
    const Matrix3 m = multiply(multiply(rotationZ(roll / angleUnitsPerRadian), rotationX(pitch / angleUnitsPerRadian)),
                               rotationY(yaw / angleUnitsPerRadian));
    std::array<float, 9> out{};
    for (int i = 0; i < 9; ++i)
        out[i] = float(m[i]);
    return out;
}

Vector3 rotateByCarAngles(double pitch, double yaw, double roll, const Vector3& v)
{
    const Matrix3 m = multiply(
        multiply(rotationY((2048.0 - yaw) / angleUnitsPerRadian), rotationX(pitch / angleUnitsPerRadian)),
        rotationZ(roll / angleUnitsPerRadian));
    return applyMatrix(m, v);
}

Matrix3 carAxes(double pitch, double yaw, double roll)
{
    return multiply(multiply(rotationY(-yaw / angleUnitsPerRadian), rotationX(-pitch / angleUnitsPerRadian)),
                    rotationZ(-roll / angleUnitsPerRadian));
}

std::array<float, 4> quatFromMatrix(const Matrix3& m)
{
    const double trace = m[0] + m[4] + m[8];
    double x = 0;
    double y = 0;
    double z = 0;
    double w = 0;
    if (trace > m[0] && trace > m[4] && trace > m[8]) {
        const double s = std::sqrt(std::max(trace + 1.0, 0.0)) * 2;
        w = s / 4;
        x = s != 0 ? (m[7] - m[5]) / s : 0;
        y = s != 0 ? (m[2] - m[6]) / s : 0;
        z = s != 0 ? (m[3] - m[1]) / s : 0;
    } else if (m[0] >= m[4] && m[0] >= m[8]) {
        const double s = std::sqrt(std::max(1.0 + m[0] - m[4] - m[8], 0.0)) * 2;
        x = s / 4;
        w = s != 0 ? (m[7] - m[5]) / s : 0;
        y = s != 0 ? (m[1] + m[3]) / s : 0;
        z = s != 0 ? (m[2] + m[6]) / s : 0;
    } else if (m[4] >= m[8]) {
        const double s = std::sqrt(std::max(1.0 + m[4] - m[0] - m[8], 0.0)) * 2;
        y = s / 4;
        w = s != 0 ? (m[2] - m[6]) / s : 0;
        x = s != 0 ? (m[1] + m[3]) / s : 0;
        z = s != 0 ? (m[5] + m[7]) / s : 0;
    } else {
        const double s = std::sqrt(std::max(1.0 + m[8] - m[0] - m[4], 0.0)) * 2;
        z = s / 4;
        w = s != 0 ? (m[3] - m[1]) / s : 0;
        x = s != 0 ? (m[2] + m[6]) / s : 0;
        y = s != 0 ? (m[5] + m[7]) / s : 0;
    }
    const double length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length == 0)
        return {0, 0, 0, 0};
    return {float(x / length), float(y / length), float(z / length), float(w / length)};
}

bool isGameAtanTable(const AtanTable& table)
{
    if (table.front() != 0 || table.back() != 512)
        return false;
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i] < table[i - 1])
            return false;
    return true;
}

int32_t tableAtan2(const AtanTable& t, int32_t x, int32_t y)
{
    // Ratios are taken in 64 bits so that a large y over a small x cannot overflow; the
    // smaller side is always the numerator, so every index lies in 0..1024.
    const auto at = [&t](int64_t a, int64_t b) { return int32_t(t[std::size_t(1024 * a / b)]); };
    const int64_t ax = x;
    const int64_t ay = y;
    if (x == 0)
        return y == 0 ? 0 : (y > 0 ? 1024 : -1024);
    if (x > 0) {
        if (y >= 0)
            return ax >= ay ? at(ay, ax) : 1024 - at(ax, ay);
        return ax >= -ay ? -at(-ay, ax) : at(ax, -ay) - 1024;
    }
    if (y >= 0)
        return -ax >= ay ? 2048 - at(ay, -ax) : 1024 + at(-ax, ay);
    return -ax >= -ay ? 2048 + at(-ay, -ax) : 3072 - at(-ax, -ay);
}

int32_t roundHalfAway(double value)
{
    return int32_t(std::lround(value));
}

} // namespace qv
