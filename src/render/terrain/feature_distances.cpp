#include "render/terrain/feature_distances.h"

#include "render/terrain/periodic_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

float segmentDistance(float x, float z, float x0, float z0, float x1, float z1, float* t)
{
    const float dx = x1 - x0, dz = z1 - z0;
    const float lengthSquared = dx * dx + dz * dz;
    float s = 0;
    if (lengthSquared > 1e-6f)
        s = std::clamp(((x - x0) * dx + (z - z0) * dz) / lengthSquared, 0.0f, 1.0f);
    if (t)
        *t = s;
    return std::hypot(x - (x0 + s * dx), z - (z0 + s * dz));
}

PointBox boxOf(std::span<const float> points)
{
    PointBox box;
    if (points.size() < 2)
        return box;
    box = {points[0], points[1], points[0], points[1]};
    for (size_t k = 0; k + 1 < points.size(); k += 2) {
        box.minX = std::min(box.minX, points[k]), box.maxX = std::max(box.maxX, points[k]);
        box.minZ = std::min(box.minZ, points[k + 1]), box.maxZ = std::max(box.maxZ, points[k + 1]);
    }
    return box;
}

float edgeDistance(std::span<const float> points, float x, float z, bool& inside)
{
    const size_t count = points.size() / 2;
    const float* p = points.data();
    inside = false;
    float nearest = 1e30f;
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const float xi = p[2 * i], zi = p[2 * i + 1], xj = p[2 * j], zj = p[2 * j + 1];
        if ((zi > z) != (zj > z) && x < (z - zi) * (xj - xi) / (zj - zi) + xi)
            inside = !inside;
        nearest = std::min(nearest, segmentDistance(x, z, xi, zi, xj, zj));
    }
    return nearest;
}

float siteZoneDistance(std::span<const SiteZone> zones, float x, float z)
{
    float best = -128;
    for (const SiteZone& zone : zones) {
        if (!zone.box.holds(x, z))
            continue;
        bool inside = false;
        const float nearest = edgeDistance(zone.points, x, z, inside);
        const float s = zone.points.size() >= 6 ? (inside ? nearest : -nearest) : zone.core - nearest;
        best = std::max(best, s);
    }
    return std::clamp(best, -128.0f, 128.0f);
}

float trackDistance(std::span<const TrackReach> tracks, float units, float x, float z, float& fade)
{
    float smooth = 6, nearest = 4;
    fade = 0;
    for (const TrackReach& track : tracks) {
        if (!track.box.holds(x, z))
            continue;
        const float* p = track.points.data();
        float e = 0, along = 0;
        if (track.ring) {
            e = std::fabs(std::hypot(x - p[0], z - p[1]) - track.radius / units);
        } else {
            e = 1e30f;
            for (size_t k = 0; k + 1 < track.points.size() / 2; ++k) {
                float t = 0;
                const float d = segmentDistance(x, z, p[2 * k], p[2 * k + 1], p[2 * k + 2], p[2 * k + 3], &t);
                if (d < e) {
                    e = d;
                    along = track.along[k] + t * (track.along[k + 1] - track.along[k]);
                }
            }
        }
        const float d = e / track.halfWidth;
        const float h = std::max(0.0f, 2 - std::fabs(smooth - d)) * 0.5f;
        smooth = std::min(smooth, d) - h * h * 0.5f;
        if (d < nearest) {
            nearest = d;
            fade = track.fade > 0 ? 1 - smoothstep(track.total - track.fade, track.total, along) : 1;
        }
    }
    return std::clamp(smooth, 0.0f, 4.0f);
}

} // namespace qv
