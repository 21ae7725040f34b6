#pragma once
// The models' occlusion (GTAO with its falloff and jitter, and the contact shadow's march)
// done on the CPU in doubles, for the tests that draw the occlusion programs through the
// executor on either backend.

#include "render/model_pass/model_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qv::test::occlusion {

constexpr double kOcclusionPi = 3.14159265358979;

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(V3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline double dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline V3 unit(V3 a)
{
    return a * (1.0 / std::sqrt(dot(a, a)));
}
inline double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// The models' occlusion programs' horizon search and contact march, in doubles, over a
// square depth plane seen by the title's camera (x right, y down, z ahead).
struct Reference {
    const std::vector<float>& depth; // size x size, reversed (larger nearer, 0 none)
    const ModelFrame& f;
    int size = 32; // the plane's size in texels

    V3 pointAt(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= size || y >= size)
            return {};
        const double d = depth[size_t(y) * size + x];
        if (!(d > 0))
            return {};
        const double z = f.mfDepth[1] / d;
        const double nx = (x + 0.5) / size * 2 - 1, ny = 1 - (y + 0.5) / size * 2;
        return {(nx - f.mfProj[2]) / f.mfProj[0] * z, (f.mfProj[3] - ny) / f.mfProj[1] * z, z};
    }
    V3 side(V3 p, int x, int y, int sx, int sy) const
    {
        const V3 a = pointAt(x - sx, y - sy), a2 = pointAt(x - 2 * sx, y - 2 * sy);
        const V3 b = pointAt(x + sx, y + sy), b2 = pointAt(x + 2 * sx, y + 2 * sy);
        const double ea = a.z > 0 && a2.z > 0 ? std::abs(2 * a.z - a2.z - p.z) : a.z > 0 ? 1e30 : 3e38;
        const double eb = b.z > 0 && b2.z > 0 ? std::abs(2 * b.z - b2.z - p.z) : b.z > 0 ? 1e30 : 3e38;
        return ea < eb ? p - a : b - p;
    }
    std::array<double, 2> at(int x, int y) const
    {
        const V3 p = pointAt(x, y);
        if (!(p.z > 0))
            return {1, 1};
        V3 n = unit(cross(side(p, x, y, 1, 0), side(p, x, y, 0, 1)));
        const V3 view = unit(p * -1.0);
        if (dot(n, view) < 0)
            n = n * -1.0;
        static constexpr int kBayer[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
        const double j = (kBayer[(y & 3) * 4 + (x & 3)] + 0.5) / 16;
        const double j2 = 7 * j + 0.3125 - std::floor(7 * j + 0.3125);
        const uint32_t flags = uint32_t(f.mfAo[3]) & 3u;
        double ao = 1;
        const double radius = f.mfAo[0];
        const double radiusPx = std::min(radius * f.mfProj[0] * size * 0.5 / p.z, size * 0.25);
        if ((flags & 1u) && radiusPx >= 1) {
            double visible = 0;
            for (int s = 0; s < 4; ++s) {
                const double phi = (s + j) * kOcclusionPi / 4;
                const double dx = std::cos(phi), dy = std::sin(phi);
                const V3 along = {dx, dy, 0};
                double horizon[2] = {-1, -1};
                for (int k = 0; k < 2; ++k) {
                    const double sign = k == 0 ? 1 : -1;
                    for (int step = 0; step < 8; ++step) {
                        const double t = (step + j2) / 8;
                        const double dist = std::max(t * t * radiusPx, step + 1.0);
                        const V3 sp = pointAt(int(std::floor(x + 0.5 + sign * dx * dist)),
                                              int(std::floor(y + 0.5 + sign * dy * dist)));
                        if (!(sp.z > 0))
                            continue;
                        const V3 d = sp - p;
                        const double len2 = dot(d, d);
                        const V3 u = d * (1 / std::sqrt(len2));
                        const double w = clamp01(1 - len2 / (radius * radius)) * clamp01((dot(u, n) - 0.08) / 0.12);
                        horizon[k] = std::max(horizon[k], -1 + (dot(u, view) + 1) * w);
                    }
                }
                const V3 ortho = along - view * dot(along, view);
                const V3 axis = unit(cross(ortho, view));
                const V3 projected = n - axis * dot(n, axis);
                const double length = std::sqrt(dot(projected, projected));
                const double cosN = clamp01(dot(projected, view) / length);
                const double angle = (dot(ortho, projected) >= 0 ? 1 : -1) * std::acos(cosN);
                double h0 = -std::acos(std::clamp(horizon[1], -1.0, 1.0));
                double h1 = std::acos(std::clamp(horizon[0], -1.0, 1.0));
                h0 = angle + std::clamp(h0 - angle, -kOcclusionPi / 2, kOcclusionPi / 2);
                h1 = angle + std::clamp(h1 - angle, -kOcclusionPi / 2, kOcclusionPi / 2);
                visible += length * ((cosN + 2 * h0 * std::sin(angle) - std::cos(2 * h0 - angle)) / 4 +
                                     (cosN + 2 * h1 * std::sin(angle) - std::cos(2 * h1 - angle)) / 4);
            }
            ao = clamp01(visible / 4);
        }
        double contact = 1;
        const double reach = f.mfAo[1];
        const V3 world{f.mfSun[0], f.mfSun[1], f.mfSun[2]};
        const V3 sun = unit({dot(world, {f.mfR0[0], f.mfR0[1], f.mfR0[2]}),
                             dot(world, {f.mfR1[0], f.mfR1[1], f.mfR1[2]}),
                             dot(world, {f.mfR2[0], f.mfR2[1], f.mfR2[2]})});
        if (flags & 2u) {
            const V3 from = p + n * (0.0005 * p.z);
            for (int k = 0; k < 16; ++k) {
                const V3 a = from + sun * (reach * (k + j) / 16);
                const double px = (a.x / a.z * f.mfProj[0] + f.mfProj[2] + 1) * 0.5 * size;
                const double py = (1 - f.mfProj[3] + a.y / a.z * f.mfProj[1]) * 0.5 * size;
                const V3 seen = pointAt(int(std::floor(px)), int(std::floor(py)));
                const double behind = a.z - seen.z;
                if (seen.z > 0 && behind > 0.0004 * p.z && behind < std::max(2 * reach, 0.002 * p.z)) {
                    contact = 0;
                    break;
                }
            }
        }
        return {ao, contact};
    }
};

} // namespace qv::test::occlusion
