#include "world/city/design/city_designer.h"

#include <cmath>

namespace qv {

namespace {

// Segment k of a street, false when the street has no such segment.
bool streetSegment(const StreetLine& line, uint32_t k, float& x0, float& z0, float& x1, float& z1)
{
    if (size_t(k) + 1 >= line.points.size() / 2)
        return false;
    x0 = line.points[2 * size_t(k)];
    z0 = line.points[2 * size_t(k) + 1];
    x1 = line.points[2 * size_t(k) + 2];
    z1 = line.points[2 * size_t(k) + 3];
    return true;
}

// Cos 30 degrees: samples whose directions lie closer than this to parallel count as parallel.
constexpr float kParallelCos = 0.866f;

} // namespace

float streetKindClearance(uint8_t kind)
{
    switch (kind) {
    case 6: return 1;    // country
    case 7: return 2.5f; // motorway
    case 0:              // arterial
    case 1: return 5;    // quay
    case 4: return 3;    // local
    default: return 4;   // edge, collector, ring
    }
}

bool CityDesigner::parallelSampleNear(float x, float z, float dirX, float dirZ, float r, int64_t except, float rSame2,
                                      float rOther2) const
{
    const std::vector<StreetLine>& streets = plan->streets;
    bool hit = false;
    lineSamples.forEachNear(x, z, r, [&](const PointGrid::Entry& e) {
        if (int64_t(e.id) == except || e.id >= streets.size())
            return false;
        const StreetLine& line = streets[e.id];
        // An arterial keeps the wider spacing only from arterials, a collector from arterials
        // and collectors; every other street is held at the lesser one.
        const bool lesser = (layingKind == 0 && line.kind != 0) ||
                            (layingKind == 3 && line.kind != 0 && line.kind != 3);
        const float dx = e.x - x, dz = e.z - z;
        hit = dx * dx + dz * dz <= (lesser ? rOther2 : rSame2) &&
              std::fabs(dirX * e.dirX + dirZ * e.dirZ) >= kParallelCos && line.live;
        return hit;
    });
    return hit;
}

bool CityDesigner::parallelStreetNear(float x, float z, float dirX, float dirZ, float radius, int64_t except) const
{
    const float least = params->parallelRadius;
    return parallelSampleNear(x, z, dirX, dirZ, std::max(least, radius), except, radius * radius, least * least);
}

void CityDesigner::clearOfLines(float px, float pz, int64_t except, float margin, const SearchBox& box,
                                bool& clear) const
{
    const std::vector<StreetLine>& streets = plan->streets;
    lineSegments.forEachInBox(box.x0, box.z0, box.x1, box.z1, [&](uint32_t id) {
        const uint32_t index = lineSegments.itemFirst[id];
        if (!clear)
            return true;
        if (int64_t(index) == except || index >= streets.size() || !streets[index].live)
            return false;
        float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        if (streetSegment(streets[index], lineSegments.itemSecond[id], x0, z0, x1, z1) &&
            nearestOnSegment(px, pz, x0, z0, x1, z1).distance < streets[index].width * 0.5f + margin)
            clear = false;
        return !clear;
    });
}

void CityDesigner::clearOfLinesByKind(float px, float pz, float margin, const SearchBox& box, bool& clear) const
{
    const std::vector<StreetLine>& streets = plan->streets;
    lineSegments.forEachInBox(box.x0, box.z0, box.x1, box.z1, [&](uint32_t id) {
        const uint32_t index = lineSegments.itemFirst[id];
        if (!clear)
            return true;
        if (index >= streets.size() || !streets[index].live)
            return false;
        const StreetLine& line = streets[index];
        float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        if (streetSegment(line, lineSegments.itemSecond[id], x0, z0, x1, z1) &&
            nearestOnSegment(px, pz, x0, z0, x1, z1).distance <
                line.width * 0.5f + streetKindClearance(line.kind) + margin)
            clear = false;
        return !clear;
    });
}

void CityDesigner::nearestMotorwayPoint(float px, float pz, const SearchBox& box, MotorwayPoint& best) const
{
    motorwayGrid.forEachInBox(box.x0, box.z0, box.x1, box.z1, [&](uint32_t id) {
        const uint32_t index = motorwayGrid.itemSecond[id];
        if (index >= motorwaySegments.size())
            return false;
        const MotorwaySegment& s = motorwaySegments[index];
        const SegmentPoint p = nearestOnSegment(px, pz, s.x0, s.z0, s.x1, s.z1);
        if (p.distance < best.distance) {
            const float dx = s.x1 - s.x0, dz = s.z1 - s.z0;
            const float length = std::sqrt(std::max(dx * dx + dz * dz, 1e-6f));
            best.distance = p.distance;
            best.dirX = dx / length;
            best.dirZ = dz / length;
            best.line = int32_t(s.line);
            best.along = length * p.t + s.along;
            best.found = true;
        }
        return false;
    });
}

void CityDesigner::lineCrossings(float px, float pz, float qx, float qz, int64_t except, float scale, float offset,
                                 const SearchBox& box, std::vector<std::pair<float, uint32_t>>& out) const
{
    const std::vector<StreetLine>& streets = plan->streets;
    lineSegments.forEachInBox(box.x0, box.z0, box.x1, box.z1, [&](uint32_t id) {
        const uint32_t index = lineSegments.itemFirst[id];
        if (int64_t(index) == except || index >= streets.size() || !streets[index].live)
            return false;
        float x0 = 0, z0 = 0, x1 = 0, z1 = 0, t = 0, u = 0;
        if (streetSegment(streets[index], lineSegments.itemSecond[id], x0, z0, x1, z1) &&
            segmentsCross(px, pz, qx, qz, x0, z0, x1, z1, t, u))
            out.emplace_back(t * scale + offset, index);
        return false;
    });
}

void CityDesigner::firstLineCrossing(float ox, float oz, float dirX, float dirZ, float length, int64_t except,
                                     const SearchBox& box, float& best) const
{
    const std::vector<StreetLine>& streets = plan->streets;
    lineSegments.forEachInBox(box.x0, box.z0, box.x1, box.z1, [&](uint32_t id) {
        const uint32_t index = lineSegments.itemFirst[id];
        if (int64_t(index) == except || index >= streets.size())
            return false;
        float x0 = 0, z0 = 0, x1 = 0, z1 = 0, t = 0, u = 0;
        if (streetSegment(streets[index], lineSegments.itemSecond[id], x0, z0, x1, z1) &&
            segmentsCross(ox, oz, ox + length * dirX, oz + length * dirZ, x0, z0, x1, z1, t, u))
            best = std::min(best, length * t);
        return false;
    });
}

void CityDesigner::nearestMidLinePoint(float px, float pz, const SearchBox& box, float& best, float& outX,
                                       float& outZ) const
{
    const std::vector<StreetLine>& streets = plan->streets;
    lineSegments.forEachInBox(box.x0, box.z0, box.x1, box.z1, [&](uint32_t id) {
        const uint32_t index = lineSegments.itemFirst[id];
        if (index >= streets.size())
            return false;
        const StreetLine& line = streets[index];
        if (!line.live || line.kind == 6 || line.kind == 7)
            return false;
        const uint32_t k = lineSegments.itemSecond[id];
        float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
        if (!streetSegment(line, k, x0, z0, x1, z1))
            return false;
        const SegmentPoint p = nearestOnSegment(px, pz, x0, z0, x1, z1);
        if (p.distance < best && lineEndClear(index, k, p.t, line.width * 0.5f + 2)) {
            best = p.distance;
            outX = p.x;
            outZ = p.z;
        }
        return false;
    });
}

void CityDesigner::firstMotorwayHit(float ox, float oz, float dirX, float dirZ, float length, const SearchBox& box,
                                    MotorwayHit& best) const
{
    motorwayGrid.forEachInBox(box.x0, box.z0, box.x1, box.z1, [&](uint32_t id) {
        const uint32_t index = motorwayGrid.itemSecond[id];
        if (index >= motorwaySegments.size())
            return false;
        const MotorwaySegment& s = motorwaySegments[index];
        float t = 0, u = 0;
        if (segmentsCross(ox, oz, ox + length * dirX, oz + length * dirZ, s.x0, s.z0, s.x1, s.z1, t, u) &&
            t * length < best.distance) {
            best.distance = t * length;
            best.line = int32_t(s.line);
        }
        return false;
    });
}

bool CityDesigner::alongMotorway(float x0, float z0, float x1, float z1) const
{
    if (motorwaySegments.empty())
        return false;
    const float reach = plan->motorwayHalfWidth + 20;
    for (const auto& [x, z] : {std::pair{x0, z0}, std::pair{x1, z1}, std::pair{(x0 + x1) * 0.5f, (z0 + z1) * 0.5f}}) {
        MotorwayPoint nearest{reach};
        nearestMotorwayPoint(x, z, {x - reach, z - reach, x + reach, z + reach}, nearest);
        if (!nearest.found)
            return false;
    }
    return true;
}

bool CityDesigner::lineEndClear(uint32_t line, uint32_t k, float t, float margin) const
{
    if (line >= plan->streets.size())
        return false;
    const StreetLine& street = plan->streets[line];
    if (street.noEnds)
        return true;
    float along = 0, total = 0;
    const size_t points = street.points.size() / 2;
    for (size_t i = 0; i + 1 < points; ++i) {
        const float length = std::hypot(street.points[2 * i + 2] - street.points[2 * i],
                                        street.points[2 * i + 3] - street.points[2 * i + 1]);
        if (i < k)
            along += length;
        else if (i == k)
            along += t * length;
        total += length;
    }
    return margin < along && along < total - margin;
}

bool StreetRay::operator()(uint32_t id)
{
    const std::vector<StreetLine>& streets = designer.plan->streets;
    const uint32_t index = designer.lineSegments.itemFirst[id];
    if (index >= streets.size() || !streets[index].live)
        return false;
    const StreetLine& line = streets[index];
    float ax = 0, az = 0, bx = 0, bz = 0;
    if (!streetSegment(line, designer.lineSegments.itemSecond[id], ax, az, bx, bz))
        return false;
    const float half = line.width * 0.5f + streetKindClearance(line.kind);
    const float length = std::hypot(bx - ax, bz - az);
    if (length < 1e-4f)
        return false;
    const float ux = (bx - ax) / length, uz = (bz - az) / length;
    const float side = (px - ax) * -uz + (pz - az) * ux;
    const float along = (px - ax) * ux + (pz - az) * uz;
    if (std::fabs(side) <= half) {
        if (along >= 0 && along <= length)
            best = std::min(best, 0.0f);
    } else {
        const float k = dirX * -uz + dirZ * ux;
        if (std::fabs(k) > 1e-6f) {
            const float s = ((side > 0 ? half : -half) - side) / k;
            const float reached = along + s * (dirX * ux + dirZ * uz);
            if (s >= 0 && s < best && reached >= 0 && reached <= length)
                best = s;
        }
    }
    for (const auto& [ex, ez] : {std::pair{ax, az}, std::pair{bx, bz}}) {
        const float qx = px - ex, qz = pz - ez;
        const float v = qx * dirX + qz * dirZ;
        const float w = qx * qx + qz * qz - half * half;
        const float disc = v * v - w;
        if (disc < 0)
            continue;
        const float s = -v - std::sqrt(disc);
        if (s >= 0 && s < best)
            best = s;
        else if (w <= 0)
            best = std::min(best, 0.0f);
    }
    return false;
}

} // namespace qv
