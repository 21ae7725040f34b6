#include "render/terrain/feature_distance.h"

#include "render/terrain/fill_polygon.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kFarthestSite = 128;
constexpr float kFarthestTrack = 4; // track widths

bool boxHolds(float minX, float minZ, float maxX, float maxZ, float x, float z)
{
    return minX <= x && x <= maxX && minZ <= z && z <= maxZ;
}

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

float smoothstep(float from, float to, float value)
{
    if (value <= from)
        return 0;
    if (value >= to)
        return 1;
    const float u = (value - from) / (to - from);
    return u * u * (3 - 2 * u);
}

} // namespace

float siteDistance(std::span<const SiteShape> sites, float x, float z)
{
    float best = -kFarthestSite;
    for (const SiteShape& site : sites) {
        if (!boxHolds(site.minX, site.minZ, site.maxX, site.maxZ, x, z))
            continue;
        const size_t count = site.points.size() / 2;
        bool inside = false;
        float least = 1e30f;
        for (size_t i = 0, j = count - 1; i < count; j = i++) {
            const float xi = site.points[2 * i], zi = site.points[2 * i + 1];
            const float xj = site.points[2 * j], zj = site.points[2 * j + 1];
            if ((zi > z) != (zj > z) && x < (z - zi) * (xj - xi) / (zj - zi) + xi)
                inside = !inside;
            const float t = nearestParameter(x, z, xi, zi, xj, zj, 1e-6f);
            least = std::min(least, std::hypot(x - (xi + t * (xj - xi)), z - (zi + t * (zj - zi))));
        }
        const float signedDistance = count >= 3 ? (inside ? least : -least) : site.radius - least;
        best = std::max(best, signedDistance);
    }
    return std::clamp(best, -kFarthestSite, kFarthestSite);
}

void TrackDistance::operator()(float x, float z, float& distance, float& fade) const
{
    distance = kFarthestTrack;
    fade = 0;
    float blended = 6;
    for (const Track& track : tracks) {
        if (track.shape == nullptr || !boxHolds(track.minX, track.minZ, track.maxX, track.maxZ, x, z))
            continue;
        const TrackShape& shape = *track.shape;
        const size_t count = shape.points.size() / 2;
        float e = 0, along = 0;
        if (shape.ring) {
            if (count == 0)
                continue;
            e = std::fabs(std::hypot(x - shape.points[0], z - shape.points[1]) - shape.ringRadius / scale);
        } else {
            float nearest = 1e30f;
            for (size_t k = 0; k + 1 < count; ++k) {
                const float x0 = shape.points[2 * k], z0 = shape.points[2 * k + 1];
                const float x1 = shape.points[2 * k + 2], z1 = shape.points[2 * k + 3];
                const float t = nearestParameter(x, z, x0, z0, x1, z1, 1e-6f);
                const float d = std::hypot(x - (x0 + t * (x1 - x0)), z - (z0 + t * (z1 - z0)));
                if (d < nearest) {
                    nearest = d;
                    const float start = k < track.along.size() ? track.along[k] : 0.0f;
                    along = start + t * std::hypot(x1 - x0, z1 - z0);
                }
            }
            if (count < 2)
                continue;
            e = nearest;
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

float SegmentDistanceFrom::operator()(float x0, float z0, float x1, float z1) const
{
    const float t = nearestParameter(px, pz, x0, z0, x1, z1, 0);
    return std::hypot(px - (x0 + t * (x1 - x0)), pz - (z0 + t * (z1 - z0)));
}

void fillPolygonsMask(const RasterFrame& frame, const std::vector<std::vector<float>>& polygons,
                      std::vector<uint8_t>* mask)
{
    if (mask == nullptr)
        return;
    mask->assign(size_t(frame.width) * frame.height, 0);
    std::vector<float> xs, zs;
    for (const std::vector<float>& polygon : polygons) {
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
