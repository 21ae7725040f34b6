// Where streets cross the design lines and each other, and cutting a stretch out of a street.

#include "world/city/design/city_designer.h"
#include "world/city/plan/polyline.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kSameCrossing = 5; // metres along a street within which a second crossing is a repeat
constexpr float kLeastStump = 25;  // metres of a cut street's stump that stands

} // namespace

void CityDesigner::motorwayCrossings(std::vector<MotorwayCrossing>& out, bool arterialsOnly) const
{
    out.clear();
    if (motorwaySegments.empty())
        return;
    const CityPlan& p = *plan;
    std::vector<float> recorded;
    for (size_t s = 0; s < p.streets.size(); ++s) {
        const StreetLine& street = p.streets[s];
        if (!street.live || (arterialsOnly && street.kind != 0) || street.points.size() < 4)
            continue;
        recorded.clear();
        float running = 0;
        for (size_t k = 0; k + 3 < street.points.size(); k += 2) {
            const float px = street.points[k], pz = street.points[k + 1];
            const float qx = street.points[k + 2], qz = street.points[k + 3];
            const float length = std::hypot(qx - px, qz - pz);
            if (!(length >= 1e-4f))
                continue;
            motorwayGrid.forEachInBox(
                std::min(px, qx), std::min(pz, qz), std::max(px, qx), std::max(pz, qz), [&](uint32_t id) {
                    const uint32_t index = motorwayGrid.itemSecond[id];
                    if (index >= motorwaySegments.size())
                        return false;
                    const MotorwaySegment& m = motorwaySegments[index];
                    float t = 0, u = 0;
                    if (!segmentsCross(px, pz, qx, qz, m.x0, m.z0, m.x1, m.z1, t, u))
                        return false;
                    const float streetAlong = running + t * length;
                    const float lineLength = std::max(std::hypot(m.x1 - m.x0, m.z1 - m.z0), 1e-4f);
                    const auto line = int32_t(m.line);
                    const float lineAlong = m.along + u * lineLength;
                    const float ux = (qx - px) / length, uz = (qz - pz) / length;
                    const float vx = (m.x1 - m.x0) / lineLength, vz = (m.z1 - m.z0) / lineLength;
                    const float sine = std::fabs(vx * uz - vz * ux);
                    const float half = (street.width * 0.5f + 6) / std::max(sine, 0.2f);
                    if (levelAt(line, lineAlong - half) == kLevelTunnel && levelAt(line, lineAlong) == kLevelTunnel &&
                        levelAt(line, lineAlong + half) == kLevelTunnel)
                        return false;
                    if (std::any_of(recorded.begin(), recorded.end(),
                                    [&](float a) { return std::fabs(a - streetAlong) < kSameCrossing; }))
                        return false;
                    recorded.push_back(streetAlong);
                    out.push_back({uint32_t(s), streetAlong, line, lineAlong, px + t * (qx - px), pz + t * (qz - pz),
                                   ux, uz, sine});
                    return false;
                });
            running += length;
        }
    }
}

uint8_t CityDesigner::levelAt(int32_t line, float along) const
{
    if (line < 0 || size_t(line) >= plan->designLines.size() || size_t(line) >= motorwayAlong.size())
        return 0;
    const std::vector<uint8_t>& levels = plan->designLines[size_t(line)].pointFlags;
    const std::vector<float>& alongs = motorwayAlong[size_t(line)];
    if (levels.size() != alongs.size() || levels.empty())
        return 0;
    const size_t n = size_t(std::lower_bound(alongs.begin(), alongs.end(), along) - alongs.begin());
    if (n == 0)
        return levels.front();
    if (n == levels.size())
        return levels.back();
    const uint8_t a = levels[n - 1], b = levels[n];
    if (a == b)
        return a;
    if (a == kLevelCut || b == kLevelCut)
        return kLevelCut;
    return std::max(a, b);
}

void CityDesigner::streetCrossings(uint32_t street, std::vector<std::pair<float, uint32_t>>& out) const
{
    out.clear();
    if (street >= plan->streets.size())
        return;
    const std::vector<float>& pts = plan->streets[street].points;
    float running = 0;
    for (size_t k = 0; k + 3 < pts.size(); k += 2) {
        const float px = pts[k], pz = pts[k + 1], qx = pts[k + 2], qz = pts[k + 3];
        const float length = std::hypot(qx - px, qz - pz);
        lineCrossings(px, pz, qx, qz, street, length, running, {px, pz, qx, qz}, out);
        running += length;
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool CrossingFinder::crossingNear(uint32_t street, uint32_t other, float x, float z, float& along)
{
    designer.streetCrossings(street, crossings);
    if (street >= designer.plan->streets.size())
        return false;
    const std::vector<float>& pts = designer.plan->streets[street].points;
    float best = 1e30f;
    for (const auto& [a, o] : crossings) {
        if (o != other)
            continue;
        PlanPoint at{pts.size() >= 2 ? pts[0] : 0.0f, pts.size() >= 2 ? pts[1] : 0.0f};
        if (pts.size() >= 4) {
            at = {pts[pts.size() - 2], pts[pts.size() - 1]};
            float running = 0;
            for (size_t k = 0; k + 3 < pts.size(); k += 2) {
                const float length = std::hypot(pts[k + 2] - pts[k], pts[k + 3] - pts[k + 1]);
                if (running + length >= a && length > 1e-4f) {
                    const float t = (a - running) / length;
                    at = {pts[k] + t * (pts[k + 2] - pts[k]), pts[k + 1] + t * (pts[k + 3] - pts[k + 1])};
                    break;
                }
                running += length;
            }
        }
        const float d = std::hypot(at.x - x, at.z - z);
        if (d < best) {
            best = d;
            along = a;
        }
    }
    return best < 12;
}

void CityDesigner::cutStreet(uint32_t street, float from, float to)
{
    CityPlan& p = *plan;
    if (street >= p.streets.size())
        return;
    const StreetLine copy = p.streets[street];
    from = std::max(from, 0.0f);
    const float whole = polylineLength(copy.points);
    to = std::min(to, whole);
    if (!(from < to))
        return;
    StreetLine& s = p.streets[street];
    if (copy.noEnds) {
        std::vector<float> points = polylineStretch(copy.points, to, whole);
        const std::vector<float> head = polylineStretch(copy.points, 0, from);
        if (head.size() > 2)
            points.insert(points.end(), head.begin() + 2, head.end());
        s.noEnds = false;
        s.startCut = s.endCut = true;
        if (points.size() < 4 || polylineLength(points) < kLeastStump)
            s.live = false;
        else
            s.points = std::move(points);
        return;
    }
    const bool hasFirst = from >= kLeastStump, hasSecond = whole - to >= kLeastStump;
    if (!hasFirst && !hasSecond) {
        s.live = false;
        return;
    }
    std::vector<float> second = hasSecond ? polylineStretch(copy.points, to, whole) : std::vector<float>{};
    if (!hasFirst) {
        s.points = std::move(second);
        s.startJoined = false;
        s.startCut = true;
        return;
    }
    s.points = polylineStretch(copy.points, 0, from);
    s.endJoined = false;
    s.endCut = true;
    if (hasSecond) {
        StreetLine rest = copy;
        rest.points = std::move(second);
        rest.startJoined = false;
        rest.startCut = true;
        p.streets.push_back(std::move(rest));
    }
}

} // namespace qv
