#include "world/terrain/feature_distance.h"
#include "world/terrain/land_use.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

float maskX(const RasterFrame& frame, float x)
{
    return (x / frame.cellEdge - float(frame.originColumn)) * float(frame.texelsPerCell);
}

float maskZ(const RasterFrame& frame, float z)
{
    return (z / frame.cellEdge - float(frame.originRow)) * float(frame.texelsPerCell);
}

void sizeMask(const RasterFrame& frame, std::vector<uint8_t>& mask)
{
    mask.assign(size_t(frame.width) * frame.height, 0);
}

// The first and last cells of [low, high] on an axis of `count` cells; empty when low > high.
void maskRange(float low, float high, uint32_t count, int64_t& first, int64_t& last)
{
    first = int64_t(std::clamp(std::floor(double(low)), 0.0, double(count)));
    last = int64_t(std::clamp(std::ceil(double(high)), -1.0, double(count) - 1));
}

void strokeRoad(const RasterFrame& frame, const LandRoad& road, std::vector<uint8_t>& mask)
{
    const float h = std::max(0.5f, road.width * 0.5f * float(frame.texelsPerCell) / (frame.units * frame.cellEdge));
    for (size_t k = 0; k + 3 < road.points.size(); k += 2) {
        const float x0 = maskX(frame, road.points[k]), z0 = maskZ(frame, road.points[k + 1]);
        const float x1 = maskX(frame, road.points[k + 2]), z1 = maskZ(frame, road.points[k + 3]);
        int64_t i0, i1, j0, j1;
        maskRange(std::min(x0, x1) - h, std::max(x0, x1) + h, frame.width, i0, i1);
        maskRange(std::min(z0, z1) - h, std::max(z0, z1) + h, frame.height, j0, j1);
        for (int64_t j = j0; j <= j1; ++j)
            for (int64_t i = i0; i <= i1; ++i) {
                const float px = float(i) + 0.5f, pz = float(j) + 0.5f;
                if (SegmentDistanceFrom{px, pz}(x0, z0, x1, z1) <= h)
                    mask[size_t(j) * frame.width + size_t(i)] = 1;
            }
    }
}

} // namespace

void LandUse::rasterise(const RasterFrame& frame, std::vector<uint8_t>* roadsMask, std::vector<uint8_t>* townsMask,
                        std::vector<uint8_t>* waterMask) const
{
    if (roadsMask) {
        sizeMask(frame, *roadsMask);
        for (const LandRoad& road : roads)
            strokeRoad(frame, road, *roadsMask);
    }
    fillPolygonsMask(frame, towns, townsMask);
    fillPolygonsMask(frame, water, waterMask);
}

float LandSite::distanceTo(float x, float z) const
{
    const size_t count = points.size() / 2;
    if (count == 0)
        return 1e30f;
    const float* p = points.data();
    if (count == 1)
        return std::hypot(x - p[0], z - p[1]);
    if (count == 2)
        return SegmentDistanceFrom{x, z}(p[0], p[1], p[2], p[3]);
    bool inside = false;
    const float nearest = edgeDistance(points, x, z, inside);
    return inside ? 0 : nearest;
}

} // namespace qv
