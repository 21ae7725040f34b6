#pragma once
#include <cstdint>

namespace qv {

// The lattice's value for a 32-bit hash, in [0, 1).
float latticeValue(uint32_t h);
// The hash of lattice point (xi, zi) under a seed, as the value noise takes it.
uint32_t latticeHash(uint32_t xi, uint32_t zi, uint32_t seed);
// The four lattice values of a square blended by the smooth ramp t^2 (3 - 2t) along each
// axis, less 0.5.
float latticeBlend(float c00, float c10, float c01, float c11, float fx, float fz);

// Hashed 2D value noise in [-0.5, 0.5). Integer arithmetic wraps at 32 bits, so the values
// are the same on every machine.
float valueNoise(float x, float z, uint32_t seed);
// Four octaves of value noise over a domain warped by two more; roughly -1 to 1.
float warpedNoise(float x, float z, uint32_t seed);

} // namespace qv
