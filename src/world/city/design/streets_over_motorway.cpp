// Where the streets meet the motorway or an expressway at grade: a street bridge over the line,
// or a cut; side streets rising with a bridge's approaches or cut off them; and the height
// profiles of the bridges and their side ramps.

#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/polyline.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace qv {

namespace {

constexpr float kLineWindow = 30;      // metres past a street's half width a line's levels are read
constexpr float kInterchangeNear = 25; // a crossing this near an interchange is at it
constexpr float kCutMargin = 6;        // metres past the line's half width a cut street stops
constexpr float kLeastBridgeSine = 0.2f;
constexpr float kSideCutMargin = 5; // past half the crossing street's width
constexpr float kApproachSlack = 4;
constexpr float kSideReach = 8;
constexpr float kProfileStep = 5;
constexpr float kFlatRaise = 0.2f;
constexpr float kSameCut = 1;
constexpr float kSideOffset = 0.4f;
constexpr float kSideLeastSine = 0.3f;

bool countryOrMotorway(uint8_t kind)
{
    return kind == 6 || kind == 7;
}

uint32_t shaderClassOf(uint8_t kind)
{
    switch (kind) {
    case 0: return 2;
    case 1:
    case 3:
    case 5: return 1;
    case 7: return 3;
    case 6: return 4;
    default: return 0;
    }
}

// The height of a bridge's approach of full height h, span t and length u at d from the crossing.
float approachHeight(float d, float h, float t, float u, float verticalCurve)
{
    if (d <= t)
        return h;
    const float x = u + t - d;
    if (x <= 0)
        return 0;
    const float w = std::min(u * 0.5f, verticalCurve);
    float y = 0;
    if (x < w)
        y = x * x / (2 * w);
    else if (x < u - w)
        y = (x - w) + w / 2;
    else
        y = (u - w) - (u - x) * (u - x) / (2 * w);
    return h * std::clamp(y / std::max(u - w, 0.001f), 0.0f, 1.0f);
}

// The unit direction of the street's segment at metres along (its last real segment beyond
// the end; (1, 0) without one).
PlanPoint directionAt(const std::vector<float>& points, float along)
{
    PlanPoint last{1, 0};
    float run = 0;
    for (size_t k = 0; k + 3 < points.size(); k += 2) {
        const float dx = points[k + 2] - points[k], dz = points[k + 3] - points[k + 1];
        const float length = std::hypot(dx, dz);
        if (length <= 1e-6f)
            continue;
        last = {dx / length, dz / length};
        if (run + length >= along)
            return last;
        run += length;
    }
    return last;
}

// A bridge's or side ramp's street, the crossed line and where it stands (map units) facing.
void describeBridge(StreetBridge& b, const StreetLine& street, const MotorwayCrossing& c, PlanPoint at, PlanPoint dir)
{
    b.width = street.width;
    b.shaderClass = shaderClassOf(street.kind);
    b.line = c.line;
    b.along = c.lineAlong;
    b.x = at.x;
    b.z = at.z;
    b.dirX = dir.x;
    b.dirZ = dir.z;
}

struct SideCut {
    uint32_t street = 0;
    float along = 0;
    float half = 0;
};

} // namespace

void CityDesigner::bridgeStreetsOverMotorway()
{
    CityPlan& p = *plan;
    if (p.designLines.empty() || terrain == nullptr || city == nullptr || !(terrain->cell > 0))
        return;
    const RoadSection& m = city->motorway;
    const float rise = m.fillThreshold + m.slipPierClearance + m.streetDeckDepth;
    const float ramp = rise / m.maxGrade + m.verticalCurve;
    const float interchangeGap = (m.streetDeckDepth + m.slipPierClearance) / m.rampGrade + m.rampLanding + 30 +
                                 m.rampTaper + 60;
    const float leastSine = std::sin(params->bridgeMinAngle * std::numbers::pi_v<float> / 180);

    const auto lineLevel = [&](const MotorwayCrossing& c) {
        return highestLevelNear(c.line, c.lineAlong, p.streets[c.street].width * 0.5f + kLineWindow);
    };
    const auto nearInterchange = [&](const MotorwayCrossing& c, float gap) {
        return std::any_of(interchanges.begin(), interchanges.end(), [&](const Interchange& i) {
            return int32_t(i.line) == c.line && std::fabs(i.along - c.lineAlong) < gap;
        });
    };
    const auto priority = [&](const MotorwayCrossing& c) {
        const uint8_t level = lineLevel(c);
        if (level >= 1 && level <= 4)
            return 9;
        if (nearInterchange(c, kInterchangeNear))
            return 0;
        switch (p.streets[c.street].kind) {
        case 0:
        case 5:
        case 6:
        case 7: return 1;
        case 3: return 2;
        default: return 9;
        }
    };
    // The span of the crossed line along the street and the distance at which the approach
    // meets the ground.
    const auto spanOf = [&](const MotorwayCrossing& c, int prio) {
        const DesignLine& line = p.designLines[size_t(c.line)];
        const float extra = prio == 0 ? line.section.rampWidth + line.section.rampGap + 8 : 1.0f;
        return (sectionHalfWidthWithWall(line.section) + extra) / std::max(c.sine, kLeastBridgeSine);
    };

    // Which crossings are bridged; the rest are cut.
    std::vector<MotorwayCrossing> crossings;
    motorwayCrossings(crossings, false);
    std::vector<std::pair<int, size_t>> order;
    for (size_t k = 0; k < crossings.size(); ++k)
        order.emplace_back(priority(crossings[k]), k);
    std::sort(order.begin(), order.end());
    std::vector<uint8_t> bridged(crossings.size(), 0);
    std::vector<size_t> bridges;
    for (const auto& [prio, k] : order) {
        if (prio >= 9)
            continue;
        const MotorwayCrossing& c = crossings[k];
        if (c.sine < leastSine && !countryOrMotorway(p.streets[c.street].kind))
            continue;
        const bool spaced = std::none_of(bridges.begin(), bridges.end(), [&](size_t b) {
            return crossings[b].line == c.line &&
                   std::fabs(crossings[b].lineAlong - c.lineAlong) < params->bridgeSpacing;
        });
        if (!spaced || (prio > 0 && nearInterchange(c, interchangeGap)))
            continue;
        bridged[k] = 1;
        bridges.push_back(k);
    }
    std::vector<size_t> cuts;
    for (size_t k = 0; k < crossings.size(); ++k)
        if (bridged[k] == 0)
            cuts.push_back(k);
    std::sort(cuts.begin(), cuts.end(), [&](size_t a, size_t b) {
        return std::tuple(crossings[a].street, -crossings[a].streetAlong) <
               std::tuple(crossings[b].street, -crossings[b].streetAlong);
    });
    for (size_t k : cuts) {
        const MotorwayCrossing& c = crossings[k];
        const float h = (p.designLines[size_t(c.line)].halfWidth + kCutMargin) / std::max(c.sine, kLeastBridgeSine);
        cutStreet(c.street, c.streetAlong - h, c.streetAlong + h);
        ++p.stats.crossingsCut;
    }
    indexStreetSegments();

    // Side streets at the approaches: they rise with the bridge street or are cut off it.
    CrossingFinder finder{*this, {}};
    std::vector<std::pair<float, uint32_t>> along, sideAlong;
    std::vector<SideCut> sideCuts;
    std::sort(bridges.begin(), bridges.end());
    for (size_t k : bridges) {
        const MotorwayCrossing& c = crossings[k];
        if (c.street >= p.streets.size() || !p.streets[c.street].live || lineLevel(c) >= kLevelCut)
            continue;
        const StreetLine& bridge = p.streets[c.street];
        const float t = spanOf(c, priority(c)), v = ramp + t;
        streetCrossings(c.street, along);
        for (const auto& [a, s] : along) {
            if (std::fabs(a - c.streetAlong) > v + kApproachSlack || countryOrMotorway(p.streets[s].kind))
                continue;
            const float h = approachHeight(std::fabs(a - c.streetAlong), rise, t, ramp, m.verticalCurve);
            if (h < m.sideStreetMinRise)
                continue;
            const PlanPoint at = polylinePointAt(bridge.points, a);
            float b = 0;
            if (!finder.crossingNear(s, c.street, at.x, at.z, b))
                continue;
            if (h > m.sideStreetMaxRise) {
                sideCuts.push_back({s, b, bridge.width * 0.5f + kSideCutMargin});
                continue;
            }
            const float reach = h / m.maxGrade + m.verticalCurve + bridge.width * 0.5f + m.sidewalkWidth + kSideReach;
            streetCrossings(s, sideAlong);
            for (const auto& [a3, s3] : sideAlong) {
                if (s3 == c.street || std::fabs(a3 - b) > reach)
                    continue;
                const PlanPoint on = polylinePointAt(p.streets[s].points, a3);
                float b3 = 0;
                if (finder.crossingNear(s3, s, on.x, on.z, b3))
                    sideCuts.push_back({s3, b3, p.streets[s].width * 0.5f + kSideCutMargin});
            }
        }
    }
    std::stable_sort(sideCuts.begin(), sideCuts.end(), [](const SideCut& a, const SideCut& b) {
        return std::tuple(a.street, -a.along) < std::tuple(b.street, -b.along);
    });
    for (size_t k = 0; k < sideCuts.size(); ++k) {
        const SideCut& cut = sideCuts[k];
        if (k > 0 && sideCuts[k - 1].street == cut.street && std::fabs(sideCuts[k - 1].along - cut.along) < kSameCut)
            continue;
        if (cut.street >= p.streets.size() || !p.streets[cut.street].live)
            continue;
        cutStreet(cut.street, cut.along - cut.half, cut.along + cut.half);
        ++p.stats.sideStreetsCut;
    }

    // The profiles, from the network the cuts and the end pass leave.
    indexStreetSegments();
    extendStreetEnds();
    indexStreetSegments();
    motorwayCrossings(crossings, false);
    const auto profilePoint = [&](const std::vector<float>& points, float s, float raise, std::vector<float>& out) {
        const PlanPoint q = polylinePointAt(points, s);
        float ground = 0;
        const int32_t column = int32_t(std::floor(q.x / units / terrain->cell)) - terrain->origin_x;
        const int32_t row = int32_t(std::floor(q.z / units / terrain->cell)) - terrain->origin_z;
        const int32_t kind = cityKindAt(column, row);
        if (kind >= 0 && size_t(kind) < city->kinds.size())
            ground = city->kinds[size_t(kind)].base;
        else
            ground = groundHeight ? -groundHeight(q.x, q.z) / units : 0.0f;
        out.insert(out.end(), {q.x / units, q.z / units, ground - raise / units});
    };
    for (const MotorwayCrossing& c : crossings) {
        const uint8_t level = lineLevel(c);
        if (level >= 1 && level <= 4)
            continue;
        const StreetLine& street = p.streets[c.street];
        int prio = 0;
        if (!nearInterchange(c, kInterchangeNear)) {
            if (street.kind == 0 || street.kind == 5 || countryOrMotorway(street.kind))
                prio = 1;
            else if (street.kind == 3)
                prio = 2;
            else
                continue;
        }
        const bool overCut = level >= kLevelCut;
        const float t = spanOf(c, prio), reach = ramp + t + kApproachSlack;
        const float length = polylineLength(street.points);
        StreetBridge bridge;
        for (float s = std::max(c.streetAlong - reach, 0.0f); std::min(c.streetAlong + reach, length) + 0.01f >= s;
             s += kProfileStep) {
            const float at = std::min(s, length);
            const float raise = overCut ? kFlatRaise
                                        : approachHeight(std::fabs(at - c.streetAlong), rise, t, ramp, m.verticalCurve);
            profilePoint(street.points, at, raise, bridge.points);
        }
        if (bridge.points.size() < 6)
            continue;
        describeBridge(bridge, street, c, {c.x / units, c.z / units}, {c.dirX, c.dirZ});
        bridge.atInterchange = prio == 0;
        bridge.overCut = overCut;
        p.streetBridges.push_back(std::move(bridge));
        if (overCut) {
            ++p.stats.cutBridges;
            continue;
        }
        streetCrossings(c.street, along);
        for (const auto& [a, s] : along) {
            if (std::fabs(a - c.streetAlong) > reach || countryOrMotorway(p.streets[s].kind))
                continue;
            const float h = approachHeight(std::fabs(a - c.streetAlong), rise, t, ramp, m.verticalCurve);
            if (h < m.sideStreetMinRise || h > m.sideStreetMaxRise)
                continue;
            const PlanPoint q = polylinePointAt(street.points, a);
            float b = 0;
            if (!finder.crossingNear(s, c.street, q.x, q.z, b))
                continue;
            const StreetLine& side = p.streets[s];
            const PlanPoint ds = directionAt(side.points, b), db = directionAt(street.points, a);
            const float sine = std::fabs(db.z * ds.x - db.x * ds.z);
            const float offset = (street.width * 0.5f + m.sidewalkWidth + kSideOffset) / std::max(sine, kSideLeastSine);
            const float sideLength = polylineLength(side.points);
            const float own = h / m.maxGrade + m.verticalCurve;
            for (int j : {-1, 1}) {
                const float s0 = b + float(j) * offset;
                if ((j < 0 && s0 <= 1) || (j > 0 && s0 >= sideLength - 1))
                    continue;
                StreetBridge sideRamp;
                for (float e = 0;; e += kProfileStep) {
                    const float at = std::clamp(s0 + float(j) * e, 0.0f, sideLength);
                    profilePoint(side.points, at, e == 0 ? h : approachHeight(e, h, 0, own, m.verticalCurve),
                                 sideRamp.points);
                    if (own <= e || at <= 0 || at >= sideLength)
                        break;
                }
                if (sideRamp.points.size() < 6)
                    continue;
                describeBridge(sideRamp, side, c, {q.x / units, q.z / units}, ds);
                sideRamp.sideStreet = true;
                p.streetBridges.push_back(std::move(sideRamp));
                ++p.stats.sideStreetRamps;
            }
        }
    }
    p.stats.streetBridges = uint32_t(std::count_if(p.streetBridges.begin(), p.streetBridges.end(),
                                                   [](const StreetBridge& b) { return !b.sideStreet; }));
}

} // namespace qv
