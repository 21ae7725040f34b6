// The expressway routes across the islands: direct links between bridge feet that face each
// other or meet at a right angle, routes over the island's cost field between the rest, and
// spurs from the feet left over to the motorway or to a route already laid.

#include "world/city/design/city_designer.h"
#include "world/city/design/foot_cost_field.h"
#include "world/city/design/spur_search.h"
#include "world/city/design/spur_tests.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/plan_cell.h"
#include "world/city/plan/polyline.h"
#include "world/city/plan/road_section.h"
#include "world/grid/distance_field.h"
#include "world/grid/parallel_for.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

namespace qv {

namespace {

constexpr float kEntryReach = 120;   // metres ahead of a foot its route enters the field
constexpr float kNearFoot = 40;      // metres ahead of a foot where the title's ground is passed
constexpr float kFitSkip = 45;       // metres at each end of a shape left to the ramps
constexpr float kRouteConflict = 60; // metres from each end a crossing is allowed
constexpr float kUnderLeast = 150;   // shortest link under the title's buildings
constexpr float kUnderOffset = 3;    // metres two feet may stand off one line for one

struct Candidate {
    int32_t from = -1;
    int32_t to = -1;
    float cost = 0;
    std::vector<float> points;
    uint8_t direct = 0;
};

// The window cell under a point, -1 outside.
int32_t windowCellAt(const CityPlan& plan, const ZoneWindow& w, float size, float x, float z)
{
    const int32_t c = int32_t(std::floor((x - plan.originX) / size)) - w.firstColumn;
    const int32_t r = int32_t(std::floor((z - plan.originZ) / size)) - w.firstRow;
    return c < 0 || r < 0 || c >= w.width || r >= w.height ? -1 : r * w.width + c;
}

// Walks ahead of every foot across its width until the city's land ends: the stub runs to 30 m
// short of that, and a foot on an island with a stub of at least the setback is eligible.
void measureStubs(CityDesigner& d)
{
    const CityDesignParams& p = *d.params;
    for (BridgeFoot& foot : d.plan->bridgeFeet) {
        foot.stubLength = p.stubLength;
        foot.endKind = 0;
        bool met = false;
        for (float along = 0; along <= p.stubLength && !met; along += 5) {
            for (float lateral = -foot.width / 2; lateral <= foot.width / 2 + 0.01f && !met; lateral += 5) {
                const float x = foot.x + along * foot.dirX - lateral * foot.dirZ;
                const float z = foot.z + along * foot.dirZ + lateral * foot.dirX;
                const PlanCell k = d.cellClassAt(x, z);
                if (along < kNearFoot && (k == PlanCell::titleGround || k == PlanCell::underDeck))
                    continue;
                if (isOffCityLand(uint8_t(k))) {
                    foot.endKind = uint8_t(k);
                    foot.stubLength = std::max(along - p.gateSetback, 0.0f);
                    met = true;
                }
            }
        }
        foot.reach = foot.stubLength;
        foot.eligible = foot.zone > 0 && foot.stubLength >= p.gateSetback ? 1 : 0;
    }
}

// One window per zone with eligible feet, over the zone's extent on the coarse grid; a window
// cell costs nothing (closed) unless it touches the zone with room for the road, parks and
// quiet islands costing more and cells near the edge a quarter more again.
std::vector<ZoneWindow> buildWindows(const CityDesigner& d)
{
    const CityPlan& plan = *d.plan;
    const CityDesignParams& p = *d.params;
    const uint32_t b = std::max(p.spurCellMultiple, 1u);
    const float size = plan.cell * float(b);
    std::vector<ZoneWindow> windows;
    for (int32_t zone = 1; zone <= int32_t(plan.zoneCount); ++zone) {
        ZoneWindow w;
        w.zone = zone;
        float widest = 0;
        for (size_t i = 0; i < plan.bridgeFeet.size(); ++i)
            if (plan.bridgeFeet[i].eligible && plan.bridgeFeet[i].zone == zone) {
                w.feet.push_back({int32_t(i), -1, {}, {}});
                widest = std::max(widest, plan.bridgeFeet[i].width / 2);
            }
        if (w.feet.empty())
            continue;
        int32_t c0 = INT32_MAX, r0 = INT32_MAX, c1 = -1, r1 = -1;
        for (uint32_t r = 0; r < plan.rows; ++r)
            for (uint32_t c = 0; c < plan.columns; ++c)
                if (plan.zones[size_t(r) * plan.columns + c] == zone) {
                    c0 = std::min(c0, int32_t(c / b));
                    c1 = std::max(c1, int32_t(c / b));
                    r0 = std::min(r0, int32_t(r / b));
                    r1 = std::max(r1, int32_t(r / b));
                }
        if (c1 < 0)
            continue;
        w.firstColumn = c0;
        w.firstRow = r0;
        w.width = c1 - c0 + 1;
        w.height = r1 - r0 + 1;
        w.halfWidth = widest + p.expresswayMargin;
        w.weights.assign(size_t(w.width) * size_t(w.height), 0);
        for (int32_t wr = 0; wr < w.height; ++wr)
            for (int32_t wc = 0; wc < w.width; ++wc) {
                float least = 1e30f;
                bool inZone = false;
                uint32_t parks = 0, quiet = 0, cells = 0;
                for (uint32_t r = uint32_t(wr + r0) * b; r < uint32_t(wr + r0 + 1) * b && r < plan.rows; ++r)
                    for (uint32_t c = uint32_t(wc + c0) * b; c < uint32_t(wc + c0 + 1) * b && c < plan.columns; ++c) {
                        const size_t i = size_t(r) * plan.columns + c;
                        least = std::min(least, d.clearance[i]);
                        inZone = inZone || plan.zones[i] == zone;
                        parks += plan.cellClass[i] == uint8_t(PlanCell::park) ? 1 : 0;
                        quiet += i < plan.quietMask.size() && plan.quietMask[i] != 0 ? 1 : 0;
                        ++cells;
                    }
                if (!inZone || least < w.halfWidth)
                    continue;
                float weight = parks * 2 > cells ? p.parkBlockCost : quiet * 2 <= cells ? 1.0f : p.quietBlockCost;
                if (least < w.halfWidth + 30)
                    weight *= 1.25f;
                w.weights[size_t(wr) * size_t(w.width) + size_t(wc)] = weight;
            }
        for (ZoneWindow::Foot& f : w.feet) {
            const BridgeFoot& foot = plan.bridgeFeet[size_t(f.foot)];
            const float ahead = std::min(kEntryReach, foot.stubLength);
            f.startCell = windowCellAt(plan, w, size, foot.x + foot.dirX * ahead, foot.z + foot.dirZ * ahead);
        }
        windows.push_back(std::move(w));
    }
    return windows;
}

// A turtle on a foot, heading into its island.
PathTurtle turtleAt(const BridgeFoot& foot)
{
    PathTurtle pt;
    pt.x = foot.x;
    pt.z = foot.z;
    pt.headingX = foot.dirX;
    pt.headingZ = foot.dirZ;
    pt.polyline = {foot.x, foot.z};
    return pt;
}

// The shapes a pair of feet may be joined by without a search, cheapest kind first: a
// straight or an S-bend between facing feet, a corner between feet at right angles.
struct PairShapes {
    std::vector<std::vector<float>> shapes;
    float limit = 0;
    float extra = 0;
    float detour = 0;
    float distance = 0;
    bool pair = false; // false: the pair is not joined at all
};

PairShapes shapesFor(const CityDesignParams& p, const BridgeFoot& a, const BridgeFoot& b, bool aFirst)
{
    PairShapes out;
    const float dot = a.dirX * b.dirX + a.dirZ * b.dirZ;
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float t = dx * a.dirX + dz * a.dirZ;
    const float s = a.dirX * dz - a.dirZ * dx;
    const auto turtle = [&] { return turtleAt(a); };
    if (dot < -0.94f) {
        if (!aFirst || t < 2 * p.gateSetback || std::fabs(s) > 0.6f * t)
            return out;
        if (std::fabs(s) < 1) {
            PathTurtle pt = turtle();
            pt.straight(t, 25);
            out.shapes.push_back(std::move(pt.polyline));
        } else {
            for (const float f : {1.0f, 0.75f, 0.55f}) {
                const float g = (t - 2 * p.gateSetback) * f;
                const float radius = (s * s + g * g) / (4 * std::fabs(s));
                if (radius < 2 * p.minSCurveRadius)
                    continue;
                const float theta = std::copysign(std::asin(std::clamp(g / (2 * radius), -1.0f, 1.0f)), s);
                for (const float q : {0.5f, 0.2f, 0.8f}) {
                    PathTurtle pt = turtle();
                    const float lead = (t - 2 * p.gateSetback - g) * q + p.gateSetback;
                    pt.straight(lead, 25);
                    pt.arc(radius, theta, 12);
                    pt.arc(radius, -theta, 12);
                    const float gone = (pt.x - a.x) * a.dirX + (pt.z - a.z) * a.dirZ;
                    pt.straight(t - gone, 25);
                    out.shapes.push_back(std::move(pt.polyline));
                }
            }
        }
        out = {std::move(out.shapes), 120, 1.5f * std::fabs(s), 1.35f, std::hypot(t, s), true};
        return out;
    }
    if (std::fabs(dot) < 0.2f) {
        // Where the rays from both feet meet: A + u dirA = B + v dirB.
        const float den = a.dirX * b.dirZ - a.dirZ * b.dirX;
        if (std::fabs(den) < 1e-6f)
            return out;
        const float u = (dx * b.dirZ - dz * b.dirX) / den;
        const float v = (dx * a.dirZ - dz * a.dirX) / den;
        if (u < p.gateSetback || v < p.gateSetback)
            return out;
        const float phi = std::copysign(std::acos(std::clamp(-(a.dirX * b.dirX + a.dirZ * b.dirZ), -1.0f, 1.0f)), s);
        const float half = std::tan(std::fabs(phi) / 2);
        for (float r = std::min((std::min(u, v) - p.gateSetback) / half, p.maxLinkRadius); r >= p.minLinkRadius;
             r *= 0.8f) {
            PathTurtle pt = turtle();
            pt.straight(u - r * half, 25);
            pt.arc(r, phi, 12);
            pt.straight(v - r * half, 25);
            out.shapes.push_back(std::move(pt.polyline));
        }
        out = {std::move(out.shapes), 210, p.cornerLinkCost, 1.35f, u + v, true};
        return out;
    }
    if (!aFirst)
        return out;
    const float d = std::hypot(dx, dz);
    if (dot <= 0.5f)
        return {{}, 220, p.sideLinkCost, 2.0f, d, true};
    if (d >= p.backLinkMinDistance)
        return {{}, 250, p.backLinkCost, 2.4f, d, true};
    return out;
}

// Straight links under the title's buildings between facing feet that nothing else joined:
// the corridor between them may cross only open cells, its own island and a short stretch of
// the title's buildings, deep enough for a tunnel that climbs out at both feet's grades.
double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count()) / 1e9;
}

void layLinksUnder(CityDesigner& d, std::vector<uint8_t>& taken)
{
    CityPlan& p = *d.plan;
    const RoadSection& section = d.city->expressway;
    const float h = sectionHalfWidthWithWall(section);
    for (size_t ia = 0; ia < p.bridgeFeet.size(); ++ia)
        for (size_t ib = ia + 1; ib < p.bridgeFeet.size(); ++ib) {
            const BridgeFoot& a = p.bridgeFeet[ia];
            const BridgeFoot& b = p.bridgeFeet[ib];
            if (taken[ia] || taken[ib] || a.zone <= 0 || a.zone != b.zone || a.bridge == b.bridge ||
                a.dirX * b.dirX + a.dirZ * b.dirZ > -0.999f)
                continue;
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float t = dx * a.dirX + dz * a.dirZ;
            const float s = a.dirX * dz - a.dirZ * dx;
            if (t < kUnderLeast || t > d.params->costReach || std::fabs(s) > kUnderOffset)
                continue;
            float first = 1e30f, last = -1e30f;
            bool blocked = false;
            for (float along = 0; along <= t && !blocked; along += 2)
                for (float across = -h; across <= h + 0.01f && !blocked; across += 4) {
                    const float x = a.x + a.dirX * along - a.dirZ * across;
                    const float z = a.z + a.dirZ * along + a.dirX * across;
                    const PlanCell k = d.cellClassAt(x, z);
                    const bool nearFoot = along < kNearFoot || t - along < kNearFoot;
                    if (nearFoot && (k == PlanCell::titleGround || k == PlanCell::underDeck))
                        continue;
                    if (k == PlanCell::titleGround || k == PlanCell::built || k == PlanCell::landmark) {
                        first = std::min(first, along);
                        last = std::max(last, along);
                        continue;
                    }
                    const bool open = k == PlanCell::outside || k == PlanCell::water || k == PlanCell::underDeck ||
                                      k == PlanCell::pier || k == PlanCell::corridor;
                    const bool ownIsland = d.zoneAt(x, z) == a.zone;
                    blocked = !open && !ownIsland;
                }
            if (blocked || first > last || last - first > d.params->maxUnderLength)
                continue;
            const float from = std::max(first - 2, 0.0f), to = std::min(last + 2, t);
            const float depth = std::min({section.tunnelDepth, from * std::max(a.rise, section.tunnelGrade),
                                          (t - to) * std::max(b.rise, section.tunnelGrade)});
            if (depth < section.tunnelHeight + section.tunnelCover) {
                ++p.stats.linksTooShallow;
                continue;
            }
            PathTurtle pt = turtleAt(a);
            pt.straight(t, 25);
            ExpresswayLink route;
            route.points = std::move(pt.polyline);
            route.fromEnd = int32_t(ia);
            route.toEnd = int32_t(ib);
            route.island = a.zone;
            route.direct = 1;
            route.underStretch = {from, to};
            route.tunnelDepth = depth;
            p.expresswayRoutes.push_back(std::move(route));
            taken[ia] = taken[ib] = 1;
            ++p.stats.linksUnderBuildings;
        }
}

} // namespace

void CityDesigner::designExpresswayLinks(unsigned threads)
{
    const auto started = std::chrono::steady_clock::now();
    CityPlan& p = *plan;
    const CityDesignParams& pr = *params;
    p.expresswayRoutes.clear();
    if (p.bridgeFeet.empty())
        return;

    std::vector<uint8_t> blocked(p.cellClass.size());
    for (size_t i = 0; i < blocked.size(); ++i)
        blocked[i] = isOffCityLand(p.cellClass[i]) ? 1 : 0;
    distanceField(blocked, p.columns, p.rows, clearance, threads);
    for (float& c : clearance)
        c *= p.cell;
    measureStubs(*this);

    std::vector<ZoneWindow> windows = buildWindows(*this);
    std::vector<std::pair<size_t, size_t>> work;
    for (size_t w = 0; w < windows.size(); ++w)
        for (size_t f = 0; f < windows[w].feet.size(); ++f)
            if (windows[w].feet[f].startCell >= 0)
                work.emplace_back(w, f);
    parallelFor(
        work.size(),
        [&](size_t i) {
            ZoneWindow& w = windows[work[i].first];
            ZoneWindow::Foot& f = w.feet[work[i].second];
            static_cast<void>(footCostField(*this, w, f.startCell, f.cost, f.predecessor));
        },
        threads);
    const auto prepared = std::chrono::steady_clock::now();
    p.stats.linkPrepSeconds = secondsBetween(started, prepared);

    const PathRefiner refine = [this](std::vector<float>& path, float halfWidth, bool keepEnd) {
        smoothLink(path, halfWidth, keepEnd);
    };

    // Candidate links between the feet of each window.
    const std::vector<std::pair<int32_t, float>> noFeet;
    std::vector<std::pair<int32_t, float>> laidSpurs;
    const SpurTests tests{*this, laidSpurs, noFeet};
    std::vector<Candidate> candidates;
    for (const ZoneWindow& w : windows) {
        for (size_t ia = 0; ia < w.feet.size(); ++ia)
            for (size_t ib = 0; ib < w.feet.size(); ++ib) {
                const BridgeFoot& a = p.bridgeFeet[size_t(w.feet[ia].foot)];
                const BridgeFoot& b = p.bridgeFeet[size_t(w.feet[ib].foot)];
                if (ia == ib || a.bridge == b.bridge)
                    continue;
                const PairShapes ps = shapesFor(pr, a, b, w.feet[ia].foot < w.feet[ib].foot);
                if (!ps.pair || ps.distance + ps.extra > pr.costReach)
                    continue;
                const float clear = w.halfWidth - pr.expresswayMargin + 1;
                bool shaped = false;
                for (const std::vector<float>& shape : ps.shapes)
                    if (tests.corridorClear(shape, w.zone, clear, kFitSkip, kFitSkip)) {
                        Candidate c{w.feet[ia].foot, w.feet[ib].foot, 0, shape, 1};
                        c.points[c.points.size() - 2] = b.x;
                        c.points.back() = b.z;
                        c.cost = polylineLength(c.points) + ps.extra;
                        candidates.push_back(std::move(c));
                        shaped = true;
                        break;
                    }
                if (shaped)
                    continue;
                const ZoneWindow::Foot& fa = w.feet[ia];
                const ZoneWindow::Foot& fb = w.feet[ib];
                if (fa.startCell < 0 || fb.startCell < 0 || size_t(fb.startCell) >= fa.cost.size() ||
                    fa.cost[size_t(fb.startCell)] > 400 + 1.05f * ps.detour * ps.distance)
                    continue;
                std::vector<float> path = footPath(*this, w, ia, fb.startCell, &fb, refine);
                const float length = polylineLength(path);
                if (length > 400 + ps.detour * ps.distance || length > pr.costReach ||
                    totalTurnDegrees(path) > ps.limit)
                    continue;
                candidates.push_back({fa.foot, fb.foot, ps.extra + 1.15f * length, std::move(path), 0});
            }
    }

    // The cheapest candidates first, each taken when its feet are free and it keeps clear of
    // the links already laid.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& x, const Candidate& y) { return x.cost < y.cost; });
    std::vector<uint8_t> taken(p.bridgeFeet.size(), 0);
    for (Candidate& c : candidates) {
        if (taken[size_t(c.from)] || taken[size_t(c.to)])
            continue;
        const BridgeFoot& a = p.bridgeFeet[size_t(c.from)];
        if (tests.runsAlongRoutes(c.points, (kRouteConflict + a.width / 2 + pr.expresswayMargin) * 2, 0) ||
            tests.crossesRoutes(c.points, kRouteConflict))
            continue;
        taken[size_t(c.from)] = taken[size_t(c.to)] = 1;
        ExpresswayLink route;
        route.points = std::move(c.points);
        route.fromEnd = c.from;
        route.toEnd = c.to;
        route.island = a.zone;
        route.direct = c.direct;
        p.expresswayRoutes.push_back(std::move(route));
    }
    p.stats.linkChoiceSeconds = secondsBetween(prepared, std::chrono::steady_clock::now());

    // Spurs, one at a time: the cheapest found among the waiting feet is laid, and the feet of
    // its zone search again with it in place.
    const SpurSearch search{*this, windows, tests, refine};
    std::vector<SpurResult> results(p.bridgeFeet.size());
    std::vector<uint8_t> searched(p.bridgeFeet.size(), 0);
    std::vector<SpurCounters> counters(p.bridgeFeet.size());
    for (;;) {
        std::vector<int32_t> waiting;
        for (size_t i = 0; i < p.bridgeFeet.size(); ++i)
            if (p.bridgeFeet[i].eligible && !taken[i] && !searched[i])
                waiting.push_back(int32_t(i));
        parallelFor(
            waiting.size(),
            [&](size_t k) {
                const size_t i = size_t(waiting[k]);
                counters[i] = {};
                results[i] = search.searchFoot(int32_t(i), counters[i]);
            },
            threads);
        for (const int32_t i : waiting)
            searched[size_t(i)] = 1;
        int32_t best = -1;
        for (size_t i = 0; i < p.bridgeFeet.size(); ++i)
            if (p.bridgeFeet[i].eligible && !taken[i] && results[i].found &&
                (best < 0 || results[i].cost < results[size_t(best)].cost))
                best = int32_t(i);
        if (best < 0)
            break;
        SpurResult& r = results[size_t(best)];
        taken[size_t(best)] = 1;
        ExpresswayLink route;
        route.points = std::move(r.polyline);
        route.fromEnd = best;
        route.island = p.bridgeFeet[size_t(best)].zone;
        route.targetLine = r.target;
        route.spur = 1;
        route.direct = 1;
        route.targetAlong = r.along;
        route.orientation = r.orientation;
        p.expresswayRoutes.push_back(std::move(route));
        laidSpurs.emplace_back(r.target, r.along);
        for (size_t i = 0; i < p.bridgeFeet.size(); ++i)
            if (p.bridgeFeet[i].zone == p.bridgeFeet[size_t(best)].zone)
                searched[i] = 0;
    }

    layLinksUnder(*this, taken);

    for (ExpresswayLink& route : p.expresswayRoutes) {
        route.length = polylineLength(route.points);
        route.turnDegrees = totalTurnDegrees(route.points);
    }
}

} // namespace qv
