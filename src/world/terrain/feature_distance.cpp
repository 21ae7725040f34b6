#include "world/terrain/feature_distance.h"

#include "world/terrain/fill_polygon.h"
#include "world/terrain/periodic_noise.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kFarthestSite = 128;
constexpr float kFarthestTrack = 4; // track widths

// The point of segment (x0, z0)-(x1, z1) nearest to (x, z) as a parameter; 0 for a segment
// of squared length up to `shortest`.
float nearestParameter(float x, float z, float x0, float z0, float x1, float z1, float shortest)
{
    const float dx = x1 - x0, dz = z1 - z0;
    const float length2 = dx * dx + dz * dz;
    if (!(length2 > shortest))
        return 0;
    return std::clamp(((x - x0) * dx + (z - z0) * dz) / length2, 0.0f, 1.0f);
}

float distanceAt(float x, float z, float x0, float z0, float x1, float z1, float t)
{
    return std::hypot(x - (x0 + t * (x1 - x0)), z - (z0 + t * (z1 - z0)));
}

} // namespace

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

float SegmentDistanceFrom::operator()(float x0, float z0, float x1, float z1) const
{
    return distanceAt(px, pz, x0, z0, x1, z1, nearestParameter(px, pz, x0, z0, x1, z1, 0));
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
        nearest = std::min(nearest, distanceAt(x, z, xi, zi, xj, zj, nearestParameter(x, z, xi, zi, xj, zj, 1e-6f)));
    }
    return nearest;
}

float siteDistance(std::span<const SiteShape> sites, float x, float z)
{
    float best = -kFarthestSite;
    for (const SiteShape& site : sites) {
        if (!site.box.holds(x, z))
            continue;
        bool inside = false;
        const float least = edgeDistance(site.points, x, z, inside);
        const float signedDistance = site.points.size() >= 6 ? (inside ? least : -least) : site.radius - least;
        best = std::max(best, signedDistance);
    }
    return std::clamp(best, -kFarthestSite, kFarthestSite);
}

void trackDistance(std::span<const Track> tracks, float scale, float x, float z, float& distance, float& fade)
{
    distance = kFarthestTrack;
    fade = 0;
    float blended = 6;
    for (const Track& track : tracks) {
        if (track.shape == nullptr || !track.box.holds(x, z))
            continue;
        const TrackShape& shape = *track.shape;
        const size_t count = shape.points.size() / 2;
        const float* p = shape.points.data();
        float e = 0, along = 0;
        if (shape.ring) {
            if (count == 0)
                continue;
            e = std::fabs(std::hypot(x - p[0], z - p[1]) - shape.ringRadius / scale);
        } else {
            if (count < 2)
                continue;
            e = 1e30f;
            for (size_t k = 0; k + 1 < count; ++k) {
                const float x0 = p[2 * k], z0 = p[2 * k + 1], x1 = p[2 * k + 2], z1 = p[2 * k + 3];
                const float t = nearestParameter(x, z, x0, z0, x1, z1, 1e-6f);
                const float d = distanceAt(x, z, x0, z0, x1, z1, t);
                if (d < e) {
                    e = d;
                    const float start = k < track.along.size() ? track.along[k] : 0.0f;
                    along = start + t * std::hypot(x1 - x0, z1 - z0);
                }
            }
        }
        const float f = e / track.width;
        const float k = std::max(0.0f, 2 - std::fabs(blended - f)) * 0.5f;
        blended = std::min(blended, f) - k * k * 0.5f;
        if (f < distance) {
            distance = f;
            fade = track.fadeLength > 0 ? 1 - smoothstep(track.fadeEnd - track.fadeLength, track.fadeEnd, along) : 1;
        }
    }
    distance = std::clamp(blended, 0.0f, kFarthestTrack);
}

void fillPolygonsMask(const RasterFrame& frame, const std::vector<std::vector<float>>& polygons,
                      std::vector<uint8_t>* mask)
{
    if (mask == nullptr)
        return;
    mask->assign(size_t(frame.width) * frame.height, 0);
    std::vector<float> xs, zs;
    for (const std::vector<float>& polygon : polygons) {
        if (polygon.size() < 6)
            continue;
        xs.clear();
        zs.clear();
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            xs.push_back((polygon[i] / frame.cellEdge - float(frame.originColumn)) * float(frame.texelsPerCell));
            zs.push_back((polygon[i + 1] / frame.cellEdge - float(frame.originRow)) * float(frame.texelsPerCell));
        }
        fillPolygon(*mask, int(frame.width), int(frame.height), xs, zs);
    }
}

} // namespace qv
