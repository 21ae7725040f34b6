#pragma once

// Changes of frame of 3 x 3 matrices, as the model placement turns the title's transforms
// into the world's and a model's axes.

#include <array>

namespace qv {

using Rows3 = std::array<std::array<double, 3>, 3>;

// Rᵀ · M · R, for R given as rows of 32-bit floats.
Rows3 frameChangeRows(const float r[9], const Rows3& m);
// P · M · Pᵀ.
Rows3 frameChangeColumns(const Rows3& p, const Rows3& m);
// Each vector := M · vector.
void applyMatrixToThree(const Rows3& m, float vectors[3][3]);
// The scale of the second axis alone: s when the first and third rows are the same length
// and the second's differs from theirs by more than 1 %; else 1.
double verticalStretch(const Rows3& m);

} // namespace qv
