#include "world/city/plan/polyline.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

float segmentLength(const std::vector<float>& p, size_t k)
{
    return std::hypot(p[2 * k + 2] - p[2 * k], p[2 * k + 3] - p[2 * k + 1]);
}

} // namespace

float polylineLength(const std::vector<float>& polyline)
{
    float length = 0;
    for (size_t k = 0; k + 1 < polyline.size() / 2; ++k)
        length += segmentLength(polyline, k);
    return length;
}

PlanPoint polylinePointAt(const std::vector<float>& polyline, float s)
{
    const size_t points = polyline.size() / 2;
    if (points == 0)
        return {};
    PlanPoint at{polyline[0], polyline[1]};
    float covered = 0;
    for (size_t k = 0; k + 1 < points; ++k) {
        const float length = segmentLength(polyline, k);
        const float x0 = polyline[2 * k], z0 = polyline[2 * k + 1];
        const float x1 = polyline[2 * k + 2], z1 = polyline[2 * k + 3];
        if (covered + length >= s && length > 1e-4f) {
            const float t = (s - covered) / length;
            return {x0 + t * (x1 - x0), z0 + t * (z1 - z0)};
        }
        at = {x1, z1};
        covered += length;
    }
    return at;
}

std::vector<float> polylineStretch(const std::vector<float>& polyline, float a, float b)
{
    std::vector<float> stretch;
    float start = 0;
    for (size_t k = 0; k + 1 < polyline.size() / 2; ++k) {
        const float length = segmentLength(polyline, k);
        if (start + length >= a && start <= b && length > 1e-6f) {
            const float x0 = polyline[2 * k], z0 = polyline[2 * k + 1];
            const float dx = polyline[2 * k + 2] - x0, dz = polyline[2 * k + 3] - z0;
            const float ta = std::clamp((a - start) / length, 0.0f, 1.0f);
            const float tb = std::clamp((b - start) / length, 0.0f, 1.0f);
            if (stretch.empty())
                stretch.insert(stretch.end(), {x0 + ta * dx, z0 + ta * dz});
            stretch.insert(stretch.end(), {x0 + tb * dx, z0 + tb * dz});
        }
        start += length;
    }
    return stretch;
}

PolylineNearest nearestOnPolyline(const std::vector<float>& polyline, float x, float z)
{
    PolylineNearest nearest;
    float before = 0;
    for (size_t k = 0; k + 1 < polyline.size() / 2; ++k) {
        const float x0 = polyline[2 * k], z0 = polyline[2 * k + 1];
        const float dx = polyline[2 * k + 2] - x0, dz = polyline[2 * k + 3] - z0;
        const float squared = std::max(dx * dx + dz * dz, 0.000001f);
        const float t = std::clamp(((x - x0) * dx + (z - z0) * dz) / squared, 0.0f, 1.0f);
        const float distance = std::hypot(x0 + t * dx - x, z0 + t * dz - z);
        if (distance < nearest.distance)
            nearest = {distance, before + t * std::sqrt(squared)};
        before += std::sqrt(squared);
    }
    return nearest;
}

float totalTurnDegrees(const std::vector<float>& polyline)
{
    float degrees = 0;
    for (size_t i = 1; i + 1 < polyline.size() / 2; ++i) {
        const float ax = polyline[2 * i] - polyline[2 * i - 2], az = polyline[2 * i + 1] - polyline[2 * i - 1];
        const float bx = polyline[2 * i + 2] - polyline[2 * i], bz = polyline[2 * i + 3] - polyline[2 * i + 1];
        const float a = std::hypot(ax, az), b = std::hypot(bx, bz);
        if (a <= 0.001f || b <= 0.001f)
            continue;
        degrees += std::acos(std::clamp((ax * bx + az * bz) / (a * b), -1.0f, 1.0f)) * 57.29578f;
    }
    return degrees;
}

void PathTurtle::straight(float length, float step)
{
    // A step far too small for the length still ends at the right place, in at most this many
    // points; no step at all (0, negative) makes one.
    constexpr float kMostSteps = 1 << 16;
    if (!(length > 0.01f))
        return;
    const float steps = step > 0 ? std::ceil(length / step) : 1;
    const int n = int(steps >= 1 ? std::min(steps, kMostSteps) : 1);
    const float startX = x, startZ = z;
    for (int i = 1; i <= n; ++i) {
        x = startX + headingX * length * float(i) / float(n);
        z = startZ + headingZ * length * float(i) / float(n);
        polyline.insert(polyline.end(), {x, z});
    }
}

void PathTurtle::arc(float radius, float angle, float step)
{
    // A step far too small for the arc still ends at the right place, in at most this many
    // points.
    constexpr float kMostSteps = 1 << 16;
    if (!(std::fabs(angle) >= 0.00001f))
        return;
    const float side = angle > 0 ? 1.0f : -1.0f;
    const float cx = x - radius * headingZ * side, cz = z + radius * headingX * side;
    const float start = std::atan2(z - cz, x - cx);
    const float wanted = step > 0 ? std::ceil(std::fabs(angle) * radius / step) : 2;
    const int n = wanted > 2 ? int(std::min(wanted, kMostSteps)) : 2;
    for (int i = 1; i <= n; ++i) {
        const float phi = start + float(i) * angle / float(n);
        x = cx + radius * std::cos(phi);
        z = cz + radius * std::sin(phi);
        polyline.insert(polyline.end(), {x, z});
    }
    const float hx = headingX * std::cos(angle) - headingZ * std::sin(angle);
    const float hz = headingX * std::sin(angle) + headingZ * std::cos(angle);
    headingX = hx;
    headingZ = hz;
}

void cutPolylineCorners(std::vector<float>& polyline)
{
    const size_t n = polyline.size() / 2;
    if (n < 2)
        return;
    std::vector<float> out = {polyline[0], polyline[1]};
    for (size_t k = 0; k + 1 < n; ++k) {
        const float* a = &polyline[2 * k];
        out.insert(out.end(), {0.75f * a[0] + 0.25f * a[2], 0.75f * a[1] + 0.25f * a[3], 0.25f * a[0] + 0.75f * a[2],
                               0.25f * a[1] + 0.75f * a[3]});
    }
    out.insert(out.end(), {polyline[2 * n - 2], polyline[2 * n - 1]});
    polyline = std::move(out);
}

} // namespace qv
