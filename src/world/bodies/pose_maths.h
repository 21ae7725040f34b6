#pragma once

// The rotation routines the host world shares: unit quaternions, 3 x 3 rotation matrices
// (row after row, rotating column vectors) and rotation vectors, the blend of two attitudes,
// re-aiming one axis of a rotation, and the least-squares plane through contact points.
// Everything works in doubles unless a signature says otherwise.

#include "core/world_math.h"

#include <array>
#include <cstddef>

namespace qv {

// x, y, z, then the scalar part w.
struct Quaternion {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

Matrix3 quatToMatrix(const Quaternion& q);
// A unit quaternion; (0, 0, 0, 1) when the matrix gives no length.
Quaternion quatFromMatrix(const std::array<float, 9>& m);
// Axis times angle in radians into `out`; returns half the angle.
double rotationVector(const Matrix3& m, Vector3& out);
Matrix3 mat3Multiply(const Matrix3& a, const Matrix3& b);
// M with column i made s·d, column j made perpendicular to it and column k their cross
// product, signed to agree with M's; M itself when column j lies along d.
Matrix3 alignAxis(const Matrix3& m, const Vector3& d, double s, int i, int j, int k);
// Least squares y = c0 + c1·x + c2·z through n points; false for fewer than three points
// or points on a line.
[[nodiscard]] bool fitPlane(const double* x, const double* z, const double* y, size_t n, Vector3& c);

double distanceBetween(const Vector3& a, const Vector3& b);

// From p toward q by t along the shorter arc, normalised; (0, 0, 0, 1) when the blend has
// no length.
// Two unit axes across a direction: the first d x (0, 1, 0), or d x (1, 0, 0) when d points
// near the vertical (|d.y| >= 0.9); the second d x the first. Worked in doubles.
void orthonormalBasis(const std::array<float, 3>& direction, std::array<float, 3>& first, std::array<float, 3>& second);
Quaternion slerp(const Quaternion& p, const Quaternion& q, double t);
// The attitude between two rotations by t; a mirrored pair (negative determinant of the
// first) is blended with both third rows negated, and the result negated back.
std::array<float, 9> blendAttitude(const std::array<float, 9>& from, const std::array<float, 9>& toward, double t);

} // namespace qv
