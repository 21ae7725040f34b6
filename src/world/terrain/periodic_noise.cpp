#include "world/terrain/periodic_noise.h"

#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr uint32_t kStepX = 374761393u;
constexpr uint32_t kStepZ = 668265263u;

int32_t wrap(int32_t k, int32_t period)
{
    return (period + k % period) % period;
}

// Noise at (x, z) on a lattice of the period, the corner hashes given by `hash`.
template <class Hash>
float wrappedNoise(float x, float z, int32_t period, Hash hash)
{
    const float xf = std::floor(x), zf = std::floor(z);
    const int32_t xi = int32_t(xf), zi = int32_t(zf);
    const float fx = x - xf, fz = z - zf;
    const uint32_t x0 = uint32_t(wrap(xi, period)), x1 = uint32_t(wrap(xi + 1, period));
    const uint32_t z0 = uint32_t(wrap(zi, period)), z1 = uint32_t(wrap(zi + 1, period));
    return latticeBlend(latticeValue(hash(x0, z0)), latticeValue(hash(x1, z0)), latticeValue(hash(x0, z1)),
                        latticeValue(hash(x1, z1)), fx, fz);
}

} // namespace

int32_t latticeCells(float size)
{
    constexpr float kMostCells = 65536.0f;
    return int32_t(std::lround(std::clamp(size, 1.0f, kMostCells)));
}

float periodicValueNoise(float x, float z, uint32_t seed, int period)
{
    return wrappedNoise(x, z, period,
                        [seed](uint32_t xw, uint32_t zw) { return xw * kStepX - seed * 2048144777u + zw * kStepZ; });
}

float periodicFbm(float x, float z, float period, uint32_t seed)
{
    const int32_t p = latticeCells(period);
    const int32_t l = latticeCells(0.42f * float(p));
    const float wx = periodicValueNoise(float(l) * x + 3.1f, float(l) * z + 7.7f, seed ^ 0x51u, l);
    const float wz = periodicValueNoise(float(l) * x + 9.3f, float(l) * z + 1.9f, seed ^ 0xA3u, l);
    const float bx = 1.7f * wx + float(p) * x, bz = 1.7f * wz + float(p) * z;
    float sum = 0, total = 0, amplitude = 1;
    for (uint32_t i = 0; i < 4; ++i) {
        const float scale = float(1u << i);
        const uint32_t octave = i;
        sum += amplitude * wrappedNoise(bx * scale, bz * scale, p << i, [seed, octave](uint32_t xw, uint32_t zw) {
                   return xw * kStepX + zw * kStepZ + seed * 2246822519u - octave * 1461979367u;
               });
        total += amplitude;
        amplitude *= 0.5f;
    }
    return 2 * sum / total;
}

float smoothstep(float edge0, float edge1, float x)
{
    if (edge0 >= edge1)
        return x >= edge1 ? 1.0f : 0.0f;
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

} // namespace qv
