// The expressway step: every route of the plan becomes a design line with its heights, each
// spur gets a trumpet where it meets its road, and the cells the roads take are reserved.

#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/interchange_ramps.h"
#include "world/city/plan/polyline.h"
#include "world/city/plan/road_section.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

constexpr float kLinePointStep = 25;    // metres between an expressway line's points
constexpr float kUndergroundReach = 80; // metres from a route a plan file's underground point is taken
constexpr float kFootReach = 30;        // metres from a line's end its bridge foot is met
constexpr float kSiteSlack = 10;        // metres a spur runs past its trumpet's far ramps

float sectionMergeOffset(const RoadSection& s, float rampLane)
{
    return sectionHalfWidthWithWall(s) - s.wall_m -
           (s.collector_lanes > 0 ? s.outer_shoulder_m : s.express_shoulder_m) + rampLane;
}

// Where a spur meets the road it crosses: the route, the crossed line, O and the frame there.
// The share of a foot's step taken at a fraction of the blend (1 at the foot): eased both ends.
float footBlend(float f)
{
    return f * f * (3 - 2 * f);
}

struct TrumpetSite {
    size_t route = 0;
    int32_t crossed = -1;
    TrumpetFrame frame;
    float runout = 0;
    bool under = false;
};

} // namespace

void CityDesigner::buildExpressways()
{
    CityPlan& p = *plan;
    const size_t count = p.expresswayRoutes.size();
    linkLine.assign(count, -1);
    linkProfiles.assign(count, {});
    linkTunnelKm.assign(count, 0);
    if (count == 0)
        return;
    const RoadSection& section = city->expressway;
    const TrumpetParams trumpet;
    const float halfWidth = sectionHalfWidthWithWall(section);
    const float merge = sectionMergeOffset(section, trumpet.rampLane);

    const auto groundUnder = [&](float x, float z) {
        if (terrain != nullptr && terrain->cell > 0) {
            const int32_t column = int32_t(std::floor(x / units / terrain->cell)) - terrain->origin_x;
            const int32_t row = int32_t(std::floor(z / units / terrain->cell)) - terrain->origin_z;
            const int32_t kind = cityKindAt(column, row);
            if (kind >= 0 && size_t(kind) < city->kinds.size())
                return -city->kinds[size_t(kind)].base * units;
        }
        return groundHeight ? groundHeight(x, z) : 0.0f;
    };

    // The plan file's underground stretches, matched to the nearest route within 80 m.
    for (const std::vector<float>& under : city->undergrounds) {
        const size_t points = under.size() / 2;
        if (points == 0)
            continue;
        float cx = 0, cz = 0;
        for (size_t k = 0; k < points; ++k) {
            cx += under[2 * k] * units / float(points);
            cz += under[2 * k + 1] * units / float(points);
        }
        std::vector<std::vector<float>> notes(count);
        for (size_t k = 0; k < points; ++k) {
            float best = kUndergroundReach;
            int32_t nearest = -1;
            float along = 0;
            for (size_t i = 0; i < count; ++i) {
                const PolylineNearest q = nearestOnPolyline(p.expresswayRoutes[i].points, under[2 * k] * units,
                                                            under[2 * k + 1] * units);
                if (q.distance < best) {
                    best = q.distance;
                    nearest = int32_t(i);
                    along = q.along;
                }
            }
            if (nearest >= 0)
                notes[size_t(nearest)].push_back(along);
        }
        for (size_t i = 0; i < count; ++i) {
            if (notes[i].empty())
                continue;
            ExpresswayLink& route = p.expresswayRoutes[i];
            std::sort(notes[i].begin(), notes[i].end());
            float from = notes[i].front(), to = notes[i].back();
            if (notes[i].size() == 1) {
                const size_t n = route.points.size();
                if (route.spur && route.targetLine != -1)
                    to = 1e30f;
                else if (n >= 4 && std::hypot(route.points[0] - cx, route.points[1] - cz) >
                                       std::hypot(route.points[n - 2] - cx, route.points[n - 1] - cz))
                    to = polylineLength(route.points);
                else
                    from = 0;
            }
            route.underStretch.insert(route.underStretch.end(), {from, to});
            ++p.stats.undergroundStretches;
        }
    }

    std::vector<TrumpetSite> sites;
    float footStep = 0;
    for (size_t i = 0; i < count; ++i) {
        const ExpresswayLink& route = p.expresswayRoutes[i];
        std::vector<float> path = route.points;
        const TrumpetSite* site = nullptr;
        // A spur onto a route whose line is not built yet gets no site.
        const int32_t crossed = route.targetLine >= 0 ? route.targetLine
                                : size_t(-int64_t(route.targetLine) - 2) < count
                                    ? linkLine[size_t(-int64_t(route.targetLine) - 2)]
                                    : -1;
        if (route.spur && route.targetLine != -1 && route.orientation != 0 && path.size() >= 4 && crossed >= 0 &&
            size_t(crossed) < p.designLines.size()) {
            TrumpetSite s;
            s.route = i;
            s.crossed = crossed;
            const size_t n = path.size();
            s.frame.ox = path[n - 2];
            s.frame.oz = path[n - 1];
            const float dx = path[n - 2] - path[n - 4], dz = path[n - 1] - path[n - 3];
            const float l = std::max(std::hypot(dx, dz), 0.001f);
            const float dirX = dx / l, dirZ = dz / l;
            s.frame.ux = -dirZ;
            s.frame.uz = dirX;
            s.frame.vx = -dirX;
            s.frame.vz = -dirZ;
            const float w = s.crossed >= 0 && size_t(s.crossed) < p.designLines.size()
                                ? sectionHalfWidthWithWall(p.designLines[size_t(s.crossed)].section)
                                : 0;
            s.runout = trumpet.rampGap + w + trumpet.rampLane + trumpet.quarterRadius + trumpet.taperLength +
                       kSiteSlack;
            const int steps = std::max(1, int(std::ceil(s.runout / kLinePointStep)));
            for (int k = 1; k <= steps; ++k) {
                const float a = s.runout * float(k) / float(steps);
                path.insert(path.end(), {s.frame.ox + dirX * a, s.frame.oz + dirZ * a});
            }
            for (size_t u = 1; u < route.underStretch.size(); u += 2)
                s.under = s.under || route.underStretch[u] >= route.length - 1;
            sites.push_back(s);
            site = &sites.back();
        }

        // The line's points every 25 m or less, and one at every underground boundary.
        std::vector<float> pts;
        for (size_t k = 0; k + 3 < path.size(); k += 2) {
            const float l = std::hypot(path[k + 2] - path[k], path[k + 3] - path[k + 1]);
            const int pieces = std::max(1, int(std::ceil(l / kLinePointStep)));
            for (int j = 0; j < pieces; ++j) {
                const float t = float(j) / float(pieces);
                pts.insert(pts.end(),
                           {path[k] + (path[k + 2] - path[k]) * t, path[k + 1] + (path[k + 3] - path[k + 1]) * t});
            }
        }
        if (path.size() >= 2)
            pts.insert(pts.end(), {path[path.size() - 2], path.back()});
        for (const float b : route.underStretch) {
            float at = 0;
            for (size_t k = 0; k + 3 < pts.size(); k += 2) {
                const float l = std::hypot(pts[k + 2] - pts[k], pts[k + 3] - pts[k + 1]);
                if (at + l > b + 0.5f) {
                    if (b - at > 0.5f && at + l - b > 0.5f) {
                        const float t = (b - at) / l;
                        pts.insert(pts.begin() + std::ptrdiff_t(k + 2),
                                   {pts[k] + (pts[k + 2] - pts[k]) * t, pts[k + 1] + (pts[k + 3] - pts[k + 1]) * t});
                    }
                    break;
                }
                at += l;
            }
        }

        const size_t n = pts.size() / 2;
        std::vector<float> ground(n), cum(n, 0), surface(n), raise(n, 0);
        std::vector<uint8_t> kinds(n, 0);
        for (size_t k = 0; k < n; ++k) {
            ground[k] = groundUnder(pts[2 * k], pts[2 * k + 1]);
            if (k > 0)
                cum[k] = cum[k - 1] + std::hypot(pts[2 * k] - pts[2 * k - 2], pts[2 * k + 1] - pts[2 * k - 1]);
        }
        for (size_t k = 0; k < n; ++k) {
            float sum = 0;
            for (int j = -3; j <= 3; ++j)
                sum += ground[size_t(std::clamp(int64_t(k) + j, int64_t(0), int64_t(n) - 1))];
            surface[k] = sum / 7 + section.fillThreshold;
        }
        const std::vector<float> smoothed = surface;

        // The climb over the crossed road, to the rise plus the lift over its surface.
        if (site != nullptr && site->crossed >= 0 && size_t(site->crossed) < p.designLines.size()) {
            const float w = sectionHalfWidthWithWall(p.designLines[size_t(site->crossed)].section);
            const float crossedSurface = -lineHeightAt(uint32_t(site->crossed), site->frame.ox / units,
                                                       site->frame.oz / units) *
                                         units;
            const float rise = section.slipPierClearance + section.deckDepth;
            const float climb = rise / section.maxGrade + 2 * section.verticalCurve;
            const float ease = std::min(climb / 2, 2 * section.verticalCurve);
            for (size_t k = 0; k < n; ++k) {
                const float a = std::fabs(cum[k] - (cum[n - 1] - site->runout));
                float lift = rise;
                if (a > w + 4) {
                    const float q = climb + (w + 4) - a;
                    const float g = q < ease           ? q * q / (2 * ease)
                                    : q < climb - ease ? q - ease / 2
                                                       : (climb - ease) - (climb - q) * (climb - q) / (2 * ease);
                    lift = q <= 0 ? 0 : rise * std::clamp(g / std::max(0.001f, climb - ease), 0.0f, 1.0f);
                }
                surface[k] = std::max(smoothed[k], crossedSurface + section.fillThreshold + lift);
                raise[k] = surface[k] - smoothed[k];
                kinds[k] = a <= w + 2.5f ? 1 : raise[k] > 0.5f ? kLevelRaised : kLevelAtGrade;
            }
        }

        DesignLine line;
        // The ends on their bridge feet: the surface eases to the foot's deck.
        const auto meetFoot = [&](int32_t footIndex, bool atStart) {
            if (footIndex < 0 || size_t(footIndex) >= p.bridgeFeet.size() || n == 0)
                return;
            const BridgeFoot& foot = p.bridgeFeet[size_t(footIndex)];
            const size_t end = atStart ? 0 : n - 1;
            if (std::hypot(pts[2 * end] - foot.x, pts[2 * end + 1] - foot.z) > kFootReach)
                return;
            (atStart ? line.startOnFoot : line.endOnFoot) = true;
            const float step = groundUnder(foot.x, foot.z) + foot.height - surface[end];
            const float blend = std::max(std::fabs(step) / 0.04f, 60.0f);
            for (size_t k = 0; k < n; ++k) {
                const float d = atStart ? cum[k] : cum[n - 1] - cum[k];
                if (d < blend)
                    surface[k] += footBlend(1 - d / blend) * step;
            }
            footStep = std::max(footStep, std::fabs(step));
        };
        meetFoot(route.fromEnd, true);
        if (site == nullptr)
            meetFoot(route.toEnd, false);

        for (size_t k = 0; k < n; ++k)
            line.points.insert(line.points.end(), {pts[2 * k] / units, pts[2 * k + 1] / units, -surface[k] / units});
        line.length = n > 0 ? cum[n - 1] : 0;
        line.expressway = 1;
        line.halfWidth = params->expresswayMargin + halfWidth + 1;
        line.section = section;
        linkLine[i] = int32_t(p.designLines.size());
        linkProfiles[i] = {surface, raise, kinds};
        p.designLines.push_back(std::move(line));
        p.designLines.back().pointFlags = kinds;
        reprofileLink(i);
    }
    p.stats.spurLargestStep = std::max(p.stats.spurLargestStep, footStep);
    p.stats.tunnelKm = 0;
    for (const float km : linkTunnelKm)
        p.stats.tunnelKm += km;
    indexMotorway();

    for (const TrumpetSite& s : sites) {
        if (s.under) {
            ++p.stats.trumpetsUnder;
            continue;
        }
        if (s.crossed < 0 || size_t(s.crossed) >= p.designLines.size())
            continue;
        const RoadSection& crossedSection = p.designLines[size_t(s.crossed)].section;
        const TrumpetWidths widths{sectionHalfWidthWithWall(crossedSection),
                                   sectionMergeOffset(crossedSection, trumpet.rampLane), halfWidth, merge};
        std::vector<RampShape> ramps;
        float runout = 0;
        interchangeRamps(s.frame, widths, p.expresswayRoutes[s.route].orientation, trumpet, ramps, runout);
        const uint32_t own = uint32_t(linkLine[s.route]);
        for (const RampShape& shape : ramps) {
            const size_t m = shape.points.size() / 2;
            std::vector<float> heights(m, 0);
            std::vector<uint8_t> known(m, 0);
            for (size_t k = 0; k < m; ++k) {
                const float x = shape.points[2 * k] / units, z = shape.points[2 * k + 1] / units;
                if (shape.kinds[k] == kRampOnCrossed || shape.kinds[k] == kRampOnLink) {
                    heights[k] = lineHeightAt(shape.kinds[k] == kRampOnCrossed ? uint32_t(s.crossed) : own, x, z);
                    known[k] = 1;
                }
            }
            std::vector<float> along(m, 0);
            for (size_t k = 1; k < m; ++k)
                along[k] = along[k - 1] + std::hypot(shape.points[2 * k] - shape.points[2 * k - 2],
                                                     shape.points[2 * k + 1] - shape.points[2 * k - 1]);
            for (size_t k = 0; k < m; ++k) {
                if (known[k])
                    continue;
                size_t before = k, after = k;
                while (before > 0 && !known[before])
                    --before;
                while (after + 1 < m && !known[after])
                    ++after;
                if (known[before] && known[after]) {
                    const float span = std::max(along[after] - along[before], 0.001f);
                    heights[k] = heights[before] +
                                 (heights[after] - heights[before]) * (along[k] - along[before]) / span;
                }
            }
            InterchangeRamp ramp;
            for (size_t k = 0; k < m; ++k)
                ramp.points.insert(ramp.points.end(),
                                   {shape.points[2 * k] / units, shape.points[2 * k + 1] / units, heights[k]});
            ramp.width = 2 * trumpet.rampLane;
            // Where the ramp runs beside each road: metres along it and the sides.
            const auto measure = [&](uint8_t kind, uint32_t lineIndex, int32_t& lineOut, float& from, float& to,
                                     std::array<int32_t, 2>& sides) {
                lineOut = int32_t(lineIndex);
                from = 1e30f;
                to = -1e30f;
                sides = {1, 1};
                int32_t first = -1, last = -1;
                for (size_t k = 0; k < m; ++k)
                    if (shape.kinds[k] == kind) {
                        const LinePlace place = projectOntoLine(lineIndex, ramp.points[3 * k], ramp.points[3 * k + 1]);
                        from = std::min(from, place.along);
                        to = std::max(to, place.along);
                        first = first < 0 ? int32_t(k) : first;
                        last = int32_t(k);
                    }
                if (first < 0)
                    return;
                sides[0] =
                    projectOntoLine(lineIndex, ramp.points[3 * size_t(last)], ramp.points[3 * size_t(last) + 1]).side >=
                            0
                        ? 1
                        : -1;
                size_t k = size_t(first);
                if (k + 1 >= m)
                    k = m >= 2 ? m - 2 : 0;
                if (k + 1 >= m)
                    return;
                const LinePlace place = projectOntoLine(lineIndex, ramp.points[3 * k], ramp.points[3 * k + 1]);
                DesignLinePoint on;
                if (!p.designLines[lineIndex].pointAt(units, place.along, on))
                    return;
                const float hx = ramp.points[3 * k + 3] - ramp.points[3 * k];
                const float hz = ramp.points[3 * k + 4] - ramp.points[3 * k + 1];
                sides[1] = hx * (on.z - ramp.points[3 * k + 1]) - hz * (on.x - ramp.points[3 * k]) >= 0 ? 1 : -1;
            };
            measure(kRampOnCrossed, uint32_t(s.crossed), ramp.crossedLine, ramp.crossedFrom, ramp.crossedTo,
                    ramp.crossedSides);
            measure(kRampOnLink, own, ramp.linkLine, ramp.linkFrom, ramp.linkTo, ramp.linkSides);
            p.trumpetRamps.push_back(std::move(ramp));
            for (size_t k = 0; k + 1 < m; ++k)
                capsuleRamp({shape.points[2 * k], shape.points[2 * k + 1], shape.points[2 * k + 2],
                             shape.points[2 * k + 3], trumpet.rampLane + 4},
                            p);
            std::vector<float> polygon = shape.points;
            polygon.insert(polygon.end(), {s.frame.ox, s.frame.oz});
            polygonRamp(polygon, p);
        }
        ++p.stats.trumpets;
    }

    // The corridors, but not over a tunnel's inner stretches.
    for (size_t i = 0; i < count; ++i) {
        if (linkLine[i] < 0)
            continue;
        const DesignLine& line = p.designLines[size_t(linkLine[i])];
        const size_t n = line.points.size() / 3;
        const bool flagged = line.pointFlags.size() == n;
        for (size_t k = 0; k + 1 < n; ++k) {
            const auto flag = [&](size_t j) { return line.pointFlags[j]; };
            if (flagged && flag(k) == kLevelTunnel && flag(k + 1) == kLevelTunnel &&
                (k == 0 || flag(k - 1) != kLevelCut) && k + 2 < n && flag(k + 2) != kLevelCut)
                continue;
            capsuleLineCorridor({line.points[3 * k] * units, line.points[3 * k + 1] * units,
                                 line.points[3 * k + 3] * units, line.points[3 * k + 4] * units, line.halfWidth},
                                p);
        }
    }

    // Ramp feet an expressway now serves are dropped.
    std::vector<RampFoot> kept;
    for (const RampFoot& r : rampFeet) {
        bool served = false;
        for (const ExpresswayLink& route : p.expresswayRoutes)
            for (const int32_t f : {route.fromEnd, route.toEnd})
                if (f >= 0 && size_t(f) < p.bridgeFeet.size() &&
                    std::hypot(r.x - p.bridgeFeet[size_t(f)].x, r.z - p.bridgeFeet[size_t(f)].z) < kFootReach)
                    served = true;
        if (served)
            ++p.stats.bridgeFeetOnExpressways;
        else
            kept.push_back(r);
    }
    rampFeet = std::move(kept);

    for (const ExpresswayLink& route : p.expresswayRoutes) {
        p.stats.expresswayKm += route.length / 1000;
        ++(route.spur ? p.stats.expresswaySpurs : p.stats.expresswayLinks);
    }
    p.stats.bridgeFeet = uint32_t(p.bridgeFeet.size());
}

} // namespace qv
