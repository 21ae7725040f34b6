#include "world/bodies/pose_maths.h"

#include <algorithm>
#include <cmath>

namespace qv {

Matrix3 quatToMatrix(const Quaternion& q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    return {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
            2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
            2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
}

namespace {

Quaternion quaternionOfRows(const Matrix3& m)
{
    const double t = m[0] + m[4] + m[8];
    Quaternion q;
    if (t > 0) {
        const double r = 2 * std::sqrt(t + 1);
        q = {(m[7] - m[5]) / r, (m[2] - m[6]) / r, (m[3] - m[1]) / r, r / 4};
    } else if (m[0] > m[4] && m[0] > m[8]) {
        const double r = 2 * std::sqrt(1 + m[0] - m[4] - m[8]);
        q = {r / 4, (m[3] + m[1]) / r, (m[6] + m[2]) / r, (m[7] - m[5]) / r};
    } else if (m[4] > m[8]) {
        const double r = 2 * std::sqrt(1 + m[4] - m[0] - m[8]);
        q = {(m[3] + m[1]) / r, r / 4, (m[7] + m[5]) / r, (m[2] - m[6]) / r};
    } else {
        const double r = 2 * std::sqrt(1 + m[8] - m[0] - m[4]);
        q = {(m[6] + m[2]) / r, (m[7] + m[5]) / r, r / 4, (m[3] - m[1]) / r};
    }
    const double length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A matrix that is no rotation can leave nothing, or NaN, to divide by.
    if (!(length > 0))
        return {};
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

} // namespace

Quaternion quatFromMatrix(const std::array<float, 9>& f)
{
    Matrix3 m;
    std::copy(f.begin(), f.end(), m.begin());
    return quaternionOfRows(m);
}

double rotationVector(const Matrix3& m, Vector3& out)
{
    Quaternion q = quaternionOfRows(m);
    if (q.w < 0)
        q = {-q.x, -q.y, -q.z, -q.w};
    const double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    const double h = std::atan2(s, q.w);
    if (s > 1e-12)
        out = {q.x / s * 2 * h, q.y / s * 2 * h, q.z / s * 2 * h};
    else
        out = {2 * q.x, 2 * q.y, 2 * q.z};
    return h;
}

Matrix3 mat3Multiply(const Matrix3& a, const Matrix3& b)
{
    return multiply(a, b);
}

Matrix3 alignAxis(const Matrix3& m, const Vector3& d, double s, int i, int j, int k)
{
    const Vector3 u = {s * d[0], s * d[1], s * d[2]};
    const Vector3 cj = {m[j], m[3 + j], m[6 + j]};
    const double along = u[0] * cj[0] + u[1] * cj[1] + u[2] * cj[2];
    Vector3 v = {cj[0] - u[0] * along, cj[1] - u[1] * along, cj[2] - u[2] * along};
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length <= 1e-12)
        return m;
    for (double& c : v)
        c /= length;
    Vector3 w = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    if (w[0] * m[k] + w[1] * m[3 + k] + w[2] * m[6 + k] < 0)
        w = {-w[0], -w[1], -w[2]};
    Matrix3 out = m;
    for (int r = 0; r < 3; ++r) {
        out[3 * r + i] = u[r];
        out[3 * r + j] = v[r];
        out[3 * r + k] = w[r];
    }
    return out;
}

bool fitPlane(const double* x, const double* z, const double* y, size_t n, Vector3& c)
{
    if (n < 3)
        return false;
    double mx = 0, mz = 0, my = 0;
    for (size_t p = 0; p < n; ++p) {
        mx += x[p];
        mz += z[p];
        my += y[p];
    }
    mx /= double(n);
    mz /= double(n);
    my /= double(n);
    double sxx = 0, szz = 0, sxz = 0, sxy = 0, szy = 0;
    for (size_t p = 0; p < n; ++p) {
        const double dx = x[p] - mx, dz = z[p] - mz, dy = y[p] - my;
        sxx += dx * dx;
        szz += dz * dz;
        sxz += dx * dz;
        sxy += dx * dy;
        szy += dz * dy;
    }
    const double det = sxx * szz - sxz * sxz;
    if (det <= 1e-9 * sxx * szz || sxx <= 0 || szz <= 0)
        return false;
    c[1] = (sxy * szz - szy * sxz) / det;
    c[2] = (szy * sxx - sxy * sxz) / det;
    c[0] = my - c[1] * mx - c[2] * mz;
    return true;
}

double distanceBetween(const Vector3& a, const Vector3& b)
{
    const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

void orthonormalBasis(const std::array<float, 3>& direction, std::array<float, 3>& first, std::array<float, 3>& second)
{
    const Vector3 d = {direction[0], direction[1], direction[2]};
    const Vector3 reference = std::fabs(d[1]) < 0.9 ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    const auto cross = [](const Vector3& a, const Vector3& b) {
        return Vector3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    Vector3 a = cross(d, reference);
    const double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (length > 0)
        for (double& x : a)
            x /= length;
    const Vector3 b = cross(d, a);
    for (size_t i = 0; i < 3; ++i) {
        first[i] = float(a[i]);
        second[i] = float(b[i]);
    }
}

Quaternion slerp(const Quaternion& p, const Quaternion& qIn, double t)
{
    Quaternion q = qIn;
    double dot = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
    if (dot < 0) {
        q = {-q.x, -q.y, -q.z, -q.w};
        dot = -dot;
    }
    const double angle = std::acos(std::min(dot, 1.0));
    double a = 1 - t, b = t;
    if (angle >= 1e-9) {
        const double sine = std::sin(angle);
        a = std::sin((1 - t) * angle) / sine;
        b = std::sin(t * angle) / sine;
    }
    Quaternion r = {p.x * a + q.x * b, p.y * a + q.y * b, p.z * a + q.z * b, p.w * a + q.w * b};
    const double length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    // Opposite turns blended halfway (or NaN) leave no direction: the turn is none.
    if (!(length > 0))
        return {};
    return {r.x / length, r.y / length, r.z / length, r.w / length};
}

std::array<float, 9> blendAttitude(const std::array<float, 9>& from, const std::array<float, 9>& toward, double t)
{
    const auto determinant = [](const std::array<float, 9>& m) {
        return double(m[0]) * (double(m[4]) * m[8] - double(m[5]) * m[7]) -
               double(m[1]) * (double(m[3]) * m[8] - double(m[5]) * m[6]) +
               double(m[2]) * (double(m[3]) * m[7] - double(m[4]) * m[6]);
    };
    std::array<float, 9> a = from, b = toward;
    const bool mirrored = determinant(a) < 0;
    if (mirrored) {
        for (int c = 6; c < 9; ++c) {
            a[c] = -a[c];
            b[c] = -b[c];
        }
    }
    const Matrix3 m = quatToMatrix(slerp(quatFromMatrix(a), quatFromMatrix(b), t));
    std::array<float, 9> out;
    std::transform(m.begin(), m.end(), out.begin(), [](double v) { return float(v); });
    if (mirrored) {
        for (int c = 6; c < 9; ++c)
            out[c] = -out[c];
    }
    return out;
}

} // namespace qv
