#pragma once

#include "world/atmosphere/atmo_model.h"

namespace qv {

// The bilinear value of a row-major table of cells of stride floats (the first three are
// read) at texel coordinates x, y already clamped into the table; the second texel of each
// pair is held at the last column and row.
Rgb bilinearRgb(const float* table, int columns, int rows, int stride, float x, float y);

// The Henyey-Greenstein phase for a cosine and an asymmetry g, its base held at least floor.
float henyeyGreenstein(float cosine, float g, float floor);

} // namespace qv
