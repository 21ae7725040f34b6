#pragma once
// The game's angles and fixed-point sums as the world's cameras and cars need them: angles
// in 4096ths of a turn, rotations as row-major 3x3 matrices.

#include <array>
#include <cstdint>

namespace qv {

using Matrix3 = std::array<double, 9>;
using Vector3 = std::array<double, 3>;

// Game angle units to the radian.
inline constexpr double angleUnitsPerRadian = 651.8986469044033;

// Rz(roll) · Rx(pitch) · Ry(yaw), angles in game units, stored as floats.
std::array<float, 9> anglesToMatrix(double pitch, double yaw, double roll);
// (Ry(2048 - yaw) · Rx(pitch) · Rz(roll)) · v.
Vector3 rotateByCarAngles(double pitch, double yaw, double roll, const Vector3& v);
// Ry(-yaw) · Rx(-pitch) · Rz(-roll).
Matrix3 carAxes(double pitch, double yaw, double roll);
Matrix3 rotationX(double radians);
Matrix3 rotationY(double radians);
Matrix3 rotationZ(double radians);
Matrix3 multiply(const Matrix3& a, const Matrix3& b);
Matrix3 transposed(const Matrix3& m);
Vector3 applyMatrix(const Matrix3& m, const Vector3& v);
// x, y, z, w by the largest diagonal; all zero when the matrix gives no length.
std::array<float, 4> quatFromMatrix(const Matrix3& m);

// The game's arctangent table: 1025 angles, entry i the angle whose tangent is i / 1024.
using AtanTable = std::array<int16_t, 1025>;
// The table is the game's when it starts at 0, ends at 512 and never falls.
bool isGameAtanTable(const AtanTable& table);
// The game's two-argument arctangent by its table, in game units.
int32_t tableAtan2(const AtanTable& table, int32_t x, int32_t y);

// Nearest integer, halves away from zero.
int32_t roundHalfAway(double value);

} // namespace qv
