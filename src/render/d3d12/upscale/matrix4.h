#pragma once
// The 4×4 matrix work of the console camera's projection, in doubles: rows of four, element
// (row, column) at row × 4 + column, a point taken as a column on the right (clip = M × p).

#include <array>

namespace qv {

using Matrix4 = std::array<double, 16>;

// a × b.
Matrix4 multiply4x4(const Matrix4& a, const Matrix4& b);
// Gauss-Jordan elimination with partial pivoting; false, leaving inverse as it was, when a
// pivot's magnitude falls below 1e-30.
[[nodiscard]] bool invert4x4(const Matrix4& matrix, Matrix4& inverse);

// The projection of a console camera: its projection distance, its screen centre, its near
// distance (0.0625 when not above 0), the sub-pixel shift and the picture's size. Depth
// comes out as near / z: reversed, with no far plane.
Matrix4 consoleProjectionMatrix(double distance, double centreX, double centreY, double nearDistance, double shiftX,
                                double shiftY, double width, double height);

} // namespace qv
