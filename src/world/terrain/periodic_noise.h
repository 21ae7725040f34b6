#pragma once
#include <cstdint>

namespace qv {

// The cells of a lattice `size` cells across, held to 1 to 65536: a finer lattice than that
// tells nothing more on a picture, and a size from a file may be anything.
int32_t latticeCells(float size);
// Value noise whose lattice repeats every `period` cells, smoothed between lattice values;
// in [-0.5, 0.5). Integer arithmetic wraps at 32 bits, so values are the same everywhere.
float periodicValueNoise(float x, float z, uint32_t seed, int period);
// Four octaves of domain-warped periodic value noise over the unit square, repeating when
// x or z moves by 1; roughly -1 to 1.
float periodicFbm(float x, float z, float period, uint32_t seed);
// 0 to 1 along t^2 (3 - 2t); a step at edge1 when the edges do not rise.
float smoothstep(float edge0, float edge1, float x);

} // namespace qv
