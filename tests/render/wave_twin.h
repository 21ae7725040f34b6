#pragma once
// The wave spectrum's four programs worked on the processor in 32-bit floats, as they work:
// the spectrum advanced to a time into four planes, then the unnormalised 256-point inverse
// transforms along the rows and the columns. Both backends' wave tests compare against it.

#include "render/ground_build/water_waves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace qv::test {

// The programs' arithmetic on the processor, in 32-bit floats as they do it.
struct WaveTwin {
    using Complex = std::complex<float>;

    std::array<std::vector<Complex>, 4> planes;

    void evaluate(const std::vector<float>& h0, float length, float time, float drift, float chop)
    {
        for (auto& plane : planes)
            plane.assign(kWaveSide * kWaveSide, {});
        const float dk = 6.28318530718f / std::max(0.0001f, length);
        for (uint32_t y = 0; y < kWaveSide; ++y)
            for (uint32_t x = 0; x < kWaveSide; ++x) {
                const float kx = (x < 128 ? float(x) : float(x) - 256.0f) * dk;
                const float kz = (y < 128 ? float(y) : float(y) - 256.0f) * dk;
                const float* a = &h0[(size_t((y + 128) % 256) * 256 + (x + 128) % 256) * 4];
                const float k = std::sqrt(kx * kx + kz * kz);
                const float omega = std::sqrt(std::max(1e-6f, 9.80665f * k)) * drift;
                const Complex e(std::cos(omega * time), std::sin(omega * time));
                const Complex h = Complex(a[0], a[1]) * e + Complex(a[2], a[3]) * std::conj(e);
                const float q = chop / std::max(1e-6f, k);
                const size_t at = size_t(y) * 256 + x;
                planes[0][at] = Complex(-kz, kx) * h;
                planes[1][at] = h * (1.0f + chop * kx / std::max(1e-6f, k));
                planes[2][at] = Complex(0.0f, q * (kx * kx - kz)) * h;
                planes[3][at] = Complex(q * kz * kz, q * kx * kz) * h;
            }
    }

    static void transform(Complex* line, size_t step)
    {
        Complex work[256];
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t reversed = 0;
            for (uint32_t b = 0; b < 8; ++b)
                reversed |= ((i >> b) & 1u) << (7 - b);
            work[reversed] = line[i * step];
        }
        for (uint32_t s = 1; s <= 8; ++s) {
            const uint32_t m = 1u << s, half = m / 2;
            for (uint32_t t = 0; t < 128; ++t) {
                const uint32_t j = t % half;
                const uint32_t i0 = ((t >> (s - 1)) << s) + j, i1 = i0 + half;
                const float angle = 6.28318530718f * float(j) / float(m);
                const Complex u = work[i0], v = work[i1] * Complex(std::cos(angle), std::sin(angle));
                work[i0] = u + v;
                work[i1] = u - v;
            }
        }
        for (uint32_t i = 0; i < 256; ++i)
            line[i * step] = work[i];
    }

    void transformAll()
    {
        for (auto& plane : planes) {
            for (uint32_t row = 0; row < 256; ++row)
                transform(plane.data() + size_t(row) * 256, 1);
            for (uint32_t column = 0; column < 256; ++column)
                transform(plane.data() + column, 256);
        }
    }
};

} // namespace qv::test
