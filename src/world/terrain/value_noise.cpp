#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr uint32_t kStepX = 374761393u;
constexpr uint32_t kStepZ = 668265263u;
constexpr uint32_t kSeedStep = 2048144777u;

// The noise of the square whose first corner hashes to h, the corners along x and z
// being kStepX and kStepZ further on.
float squareNoise(uint32_t h, float fx, float fz)
{
    return latticeBlend(latticeValue(h), latticeValue(h + kStepX), latticeValue(h + kStepZ),
                        latticeValue(h + kStepX + kStepZ), fx, fz);
}

// floor() as a lattice coordinate; the hash only sees its low 32 bits.
uint32_t latticeCoordinate(float floored)
{
    return uint32_t(int64_t(floored));
}

} // namespace

float latticeValue(uint32_t h)
{
    const uint32_t m = (h ^ (h >> 13)) * 1274126177u;
    return float((m ^ (m >> 16)) & 0xFFFFFFu) / 16777216.0f;
}

uint32_t latticeHash(uint32_t xi, uint32_t zi, uint32_t seed)
{
    return xi * kStepX + zi * kStepZ - seed * kSeedStep;
}

float latticeBlend(float c00, float c10, float c01, float c11, float fx, float fz)
{
    const float sx = fx * fx * (3 - 2 * fx), sz = fz * fz * (3 - 2 * fz);
    return ((c10 - c00) * sx + c00) * (1 - sz) + ((c11 - c01) * sx + c01) * sz - 0.5f;
}

float valueNoise(float x, float z, uint32_t seed)
{
    const float xf = std::floor(x), zf = std::floor(z);
    return squareNoise(latticeHash(latticeCoordinate(xf), latticeCoordinate(zf), seed), x - xf, z - zf);
}

float warpedNoise(float x, float z, uint32_t seed)
{
    const float wx = valueNoise(0.42f * x + 3.1f, 0.42f * z + 7.7f, seed ^ 0x51u);
    const float wz = valueNoise(0.42f * x + 9.3f, 0.42f * z + 1.9f, seed ^ 0xA3u);
    float sum = 0, total = 0, frequency = 1, amplitude = 1;
    for (uint32_t i = 0; i < 4; ++i) {
        const float px = frequency * (1.7f * wx + x), pz = frequency * (1.7f * wz + z);
        const float xf = std::floor(px), zf = std::floor(pz);
        const uint32_t h = latticeHash(latticeCoordinate(xf), latticeCoordinate(zf), seed) - i * 1461979367u;
        sum += squareNoise(h, px - xf, pz - zf) * amplitude;
        total += amplitude;
        frequency *= 2.03f;
        amplitude *= 0.5f;
    }
    return 2 * sum / std::max(total, 1e-6f);
}

} // namespace qv
