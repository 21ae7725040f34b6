#pragma once
// The wave spectrum's programs worked on the processor in 32-bit floats, as they work:
// the spectrum advanced to a time into four planes, then the unnormalised side-point inverse
// transforms along the rows and the columns (the side a power of two up to 256). Both backends' wave tests compare
// against it: the transformed planes, and the slope and fold fields packed from them.

#include "render/image/half_float.h"
#include "world/ground/water_waves.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <vector>

namespace qv::test {

// The programs' arithmetic on the processor, in 32-bit floats as they do it.
struct WaveTwin {
    using Complex = std::complex<float>;

    std::array<std::vector<Complex>, 4> planes;
    uint32_t side = kWaveSide;

    void evaluate(const std::vector<float>& h0, float length, float time, float drift, float chop)
    {
        for (auto& plane : planes)
            plane.assign(size_t(side) * side, {});
        const float dk = 6.28318530718f / std::max(0.0001f, length);
        const uint32_t half = side / 2;
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x) {
                const float kx = (x < half ? float(x) : float(x) - float(side)) * dk;
                const float kz = (y < half ? float(y) : float(y) - float(side)) * dk;
                const float* a = &h0[(size_t((y + half) % side) * side + (x + half) % side) * 4];
                const float k = std::sqrt(kx * kx + kz * kz);
                const float omega = std::sqrt(std::max(1e-6f, 9.80665f * k)) * drift;
                const Complex e(std::cos(omega * time), std::sin(omega * time));
                const Complex h = Complex(a[0], a[1]) * e + Complex(a[2], a[3]) * std::conj(e);
                const float q = chop / std::max(1e-6f, k);
                const size_t at = size_t(y) * side + x;
                planes[0][at] = Complex(-kz, kx) * h;
                planes[1][at] = h * (1.0f + chop * kx / std::max(1e-6f, k));
                planes[2][at] = Complex(0.0f, q * (kx * kx - kz)) * h;
                planes[3][at] = Complex(q * kz * kz, q * kx * kz) * h;
            }
    }

    void transform(Complex* line, size_t step) const
    {
        Complex work[kWaveSide];
        const uint32_t bits = uint32_t(std::bit_width(side)) - 1;
        for (uint32_t i = 0; i < side; ++i) {
            uint32_t reversed = 0;
            for (uint32_t b = 0; b < bits; ++b)
                reversed |= ((i >> b) & 1u) << (bits - 1 - b);
            work[reversed] = line[i * step];
        }
        for (uint32_t s = 1; s <= bits; ++s) {
            const uint32_t m = 1u << s, half = m / 2;
            for (uint32_t t = 0; t < side / 2; ++t) {
                const uint32_t j = t % half;
                const uint32_t i0 = ((t >> (s - 1)) << s) + j, i1 = i0 + half;
                const float angle = 6.28318530718f * float(j) / float(m);
                const Complex u = work[i0], v = work[i1] * Complex(std::cos(angle), std::sin(angle));
                work[i0] = u + v;
                work[i1] = u - v;
            }
        }
        for (uint32_t i = 0; i < side; ++i)
            line[i * step] = work[i];
    }

    void transformAll()
    {
        for (auto& plane : planes) {
            for (uint32_t row = 0; row < side; ++row)
                transform(plane.data() + size_t(row) * side, 1);
            for (uint32_t column = 0; column < side; ++column)
                transform(plane.data() + column, side);
        }
    }

    // How far a device's plane (pairs of floats, real then imaginary) lies from plane `p`:
    // the largest difference, and the largest magnitude the twin's plane holds.
    struct Distance {
        double worst = 0;
        double largest = 0;
    };
    Distance planeDistance(uint32_t p, const float* got) const
    {
        Distance d;
        for (size_t i = 0; i < size_t(side) * side; ++i) {
            const Complex want = planes[p][i];
            d.largest = std::max(d.largest, double(std::abs(want)));
            d.worst = std::max(
                {d.worst, std::abs(double(got[i * 2]) - want.real()), std::abs(double(got[i * 2 + 1]) - want.imag())});
        }
        return d;
    }

    // How far a device's packed fields (half floats, four a texel) lie from the transformed
    // planes: the slope's two channels and the fold's jacobian (its second channel) at every
    // 97th texel, each difference relative to values past one.
    double packedDistance(const uint16_t* slopes, const uint16_t* folds) const
    {
        double worst = 0;
        for (size_t i = 0; i < size_t(side) * side; i += 97) {
            const Complex s = planes[0][i], e = planes[2][i], f = planes[3][i];
            const float jacobian = (1 + e.imag()) * (1 + f.real()) - f.imag() * f.imag();
            const float want[3] = {s.real(), s.imag(), jacobian};
            const float seen[3] = {halfToFloat(slopes[i * 4]), halfToFloat(slopes[i * 4 + 1]),
                                   halfToFloat(folds[i * 4 + 1])};
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(double(seen[k]) - want[k]) / std::max(1.0, double(std::abs(want[k]))));
        }
        return worst;
    }
};

} // namespace qv::test
