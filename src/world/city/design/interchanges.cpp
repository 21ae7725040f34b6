// Diamond interchanges where streets cross the design lines at a good angle.

#include "world/city/design/city_designer.h"
#include "world/city/plan/interchange_ramps.h"
#include "world/city/plan/polyline.h"
#include "world/city/plan/road_section.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

// What a slip road climbs from the street to the line: a crossed road's clearance and a
// street deck, whatever the line's own section says.
const float kRise = RoadSection{}.slipPierClearance + RoadSection{}.streetDeckDepth;
constexpr float kEndRoom = 100; // metres from a line's end within which its near-end ramps serve

struct CrossingSite {
    MotorwayCrossing crossing;
    float grade = 0;
    float taper = 0;
    float landing = 0;
    int side = 0; // 0 a whole diamond; -1 or +1 the half with room
};

// The metres the slip road's centre lies from the line's centre where it leaves the carriageway.
float leavingOffset(const RoadSection& s)
{
    return sectionHalfWidth(s) - (s.collector_lanes > 0 ? s.outer_shoulder_m : s.express_shoulder_m) + s.rampWidth / 2;
}

} // namespace

void CityDesigner::placeInterchanges(uint8_t pass)
{
    CityPlan& p = *plan;
    if (p.designLines.empty())
        return;
    std::vector<MotorwayCrossing> crossings;
    motorwayCrossings(crossings, pass == 0);
    std::vector<uint8_t> served(p.zoneCount + 1, 0);
    const auto islandServed = [&](float x, float z) {
        const int32_t island = zoneAt(x, z);
        return island <= 0 || size_t(island) >= served.size() || served[size_t(island)] != 0;
    };
    if (pass == 1) {
        for (const Interchange& r : interchanges) {
            const int32_t island = zoneAt(r.x, r.z);
            if (island > 0 && size_t(island) < served.size())
                served[size_t(island)] = 1;
        }
        std::erase_if(crossings, [&](const MotorwayCrossing& c) {
            const StreetLine& street = p.streets[c.street];
            return p.designLines[size_t(c.line)].expressway == 0 || (street.kind != 0 && street.kind != 3) ||
                   islandServed(c.x, c.z);
        });
    }
    CrossingTally& tally = p.crossingTally;
    std::vector<CrossingSite> candidates;
    for (const MotorwayCrossing& c : crossings) {
        const DesignLine& line = p.designLines[size_t(c.line)];
        const RoadSection& s = line.section;
        const bool e = line.expressway != 0;
        const auto record = [&](CrossingOutcome outcome, bool shortTaper) {
            if (e)
                p.lineCrossings.push_back(
                    {c.x, c.z, c.lineAlong, line.length, c.line, outcome, pass, uint8_t(shortTaper)});
        };
        tally.examined += e;
        const float leastAngle = (e ? params->expresswayCrossingAngle : params->motorwayCrossingAngle) *
                                 std::numbers::pi_v<float> / 180;
        if (c.sine < std::sin(leastAngle)) {
            tally.tooOblique += e;
            record(CrossingOutcome::tooOblique, false);
            continue;
        }
        const StreetLine& street = p.streets[c.street];
        const float a = (street.width / 2 + s.sidewalkWidth + 0.4f) / c.sine;
        float g = s.rampGrade, taper = s.rampTaper, landing = s.rampLanding;
        float m = a + landing + kRise / g + taper + 40;
        const float at = c.lineAlong;
        int side = 0;
        if (at - m < kEndRoom || at + m > line.length - kEndRoom) {
            if (!e)
                continue;
            g = params->nearEndRampGrade;
            taper = params->nearEndTaper;
            landing = params->nearEndLanding;
            m = a + landing + kRise / g + taper;
            const float margin = params->interchangeEndMargin;
            const bool before = margin <= at - m, after = line.length - margin >= at + m;
            if (!before && !after) {
                ++tally.noRoom;
                record(CrossingOutcome::noRoomNearEnd, true);
                continue;
            }
            side = before && after ? 0 : before ? -1 : 1;
            ++tally.nearEndFits;
        }
        const bool shortTaper = s.rampTaper > taper;
        const float from = side > 0 ? at : at - m, to = side < 0 ? at : at + m;
        DesignLinePoint start, end, middle;
        if (!line.pointAt(units, from, start) || !line.pointAt(units, to, end) || !line.pointAt(units, at, middle))
            continue;
        const float limit = e ? 0.94f : 0.985f;
        if (end.dirX * start.dirX + end.dirZ * start.dirZ < limit ||
            middle.dirX * start.dirX + middle.dirZ * start.dirZ < limit) {
            tally.lineBends += e;
            record(CrossingOutcome::lineBends, shortTaper);
            continue;
        }
        if (!e && size_t(c.line) < raisedStretches.size() &&
            std::any_of(raisedStretches[size_t(c.line)].begin(), raisedStretches[size_t(c.line)].end(),
                        [&](const auto& r) { return r.second > from && r.first < to; }))
            continue;
        if (highestLevelNear(c.line, (from + to) / 2, (to - from) / 2) != 0) {
            tally.notAtGrade += e;
            record(CrossingOutcome::notAtGrade, shortTaper);
            continue;
        }
        const float beside = sectionHalfWidth(s) + s.wall_m + s.rampGap + s.rampWidth / 2;
        const float r = (beside + 20) / c.sine;
        const PlanPoint before = polylinePointAt(street.points, c.streetAlong - r);
        const PlanPoint after = polylinePointAt(street.points, c.streetAlong + r);
        if (planeDistance(before, after) < 1.9f * r) {
            tally.streetBends += e;
            record(CrossingOutcome::streetBends, shortTaper);
            continue;
        }
        bool ground = true;
        for (float d = from - at; ground && d <= to - at; d += 8) {
            DesignLinePoint q;
            if (!line.pointAt(units, at + d, q))
                break;
            for (int i : {-1, 1})
                for (float o = beside - s.rampWidth / 2 - 1; ground && o <= beside + s.rampWidth / 2 + 1.5f; o += 2) {
                    const PlanCell k = cellClassAt(q.x * units - float(i) * o * q.dirZ,
                                                   q.z * units + float(i) * o * q.dirX);
                    ground = k == PlanCell::land || k == PlanCell::titleGround || k == PlanCell::underDeck ||
                             k == PlanCell::corridor || (e && k == PlanCell::park);
                }
        }
        if (!ground) {
            tally.groundUnsuitable += e;
            record(CrossingOutcome::groundUnsuitable, shortTaper);
            continue;
        }
        candidates.push_back({c, g, taper, landing, side});
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const CrossingSite& a, const CrossingSite& b) {
        return a.crossing.line != b.crossing.line ? a.crossing.line < b.crossing.line
                                                  : a.crossing.lineAlong < b.crossing.lineAlong;
    });

    const size_t builtBefore = interchanges.size();
    for (const CrossingSite& cand : candidates) {
        const MotorwayCrossing& c = cand.crossing;
        const DesignLine& line = p.designLines[size_t(c.line)];
        const RoadSection& s = line.section;
        const bool e = line.expressway != 0;
        const float spacing = e ? params->expresswayInterchangeSpacing : params->motorwayInterchangeSpacing;
        const float at = c.lineAlong;
        const bool shortTaper = s.rampTaper > cand.taper;
        const auto record = [&](CrossingOutcome outcome) {
            if (e)
                p.lineCrossings.push_back({c.x, c.z, at, line.length, c.line, outcome, pass, uint8_t(shortTaper)});
        };
        const bool lastTooNear = interchanges.size() > builtBefore && interchanges.back().line == uint32_t(c.line) &&
                                 at - interchanges.back().along < spacing;
        const bool reachTooNear = std::any_of(interchanges.begin(), interchanges.end(), [&](const Interchange& r) {
            return r.line == uint32_t(c.line) && std::fabs(r.along - at) < spacing;
        });
        if (lastTooNear || reachTooNear) {
            record(CrossingOutcome::tooNear);
            continue;
        }
        if (pass == 1) {
            if (islandServed(c.x, c.z)) {
                record(CrossingOutcome::tooNear);
                continue;
            }
            served[size_t(zoneAt(c.x, c.z))] = 1;
        }
        record(CrossingOutcome::built);
        if (cand.side != 0)
            ++p.stats.halfDiamonds;
        ++p.interchangeCount;
        const float beside = sectionHalfWidth(s) + s.wall_m + s.rampGap + s.rampWidth / 2;
        const float leaving = leavingOffset(s);
        interchanges.push_back(
            {uint32_t(c.line), at, c.x, c.z, (s.rampWidth / 2 + beside + 2) / std::max(c.sine, 0.2f)});

        const StreetLine& street = p.streets[c.street];
        const float b = street.width / 2 + s.sidewalkWidth + 0.4f;
        DesignLinePoint middle;
        if (!line.pointAt(units, at, middle))
            continue;
        const float cosine = c.dirX * middle.dirX + c.dirZ * middle.dirZ;
        const float sine = c.dirZ * middle.dirX - c.dirX * middle.dirZ;
        const float climb = kRise / cand.grade;
        for (int i : {-1, 1})
            for (int j : {-1, 1}) {
                if (cand.side != 0 && j != cand.side)
                    continue;
                const float p0 = at + float(i) * beside * cosine / sine;
                const float pq = p0 + float(j) * (b / c.sine + 0.3f);
                const float pr = pq + float(j) * (cand.landing + climb);
                const float pe = pr + float(j) * cand.taper;
                const int n = std::max(1, int(std::ceil(std::fabs(pe - pq) / 10)));
                CitySlipRoad road;
                for (int k = 0; k <= n; ++k) {
                    const float d = pe + (pq - pe) * float(k) / float(n);
                    DesignLinePoint q;
                    if (!line.pointAt(units, d, q))
                        continue;
                    const float tm = std::clamp(std::fabs(d - pe) / cand.taper, 0.0f, 1.0f);
                    const float lateral = leaving + (beside - leaving) * smoothStep(tm);
                    const float th = std::clamp((std::fabs(d - pe) - cand.taper) / std::max(climb, 1.0f), 0.0f, 1.0f);
                    const float x = q.x - float(i) * q.dirZ * lateral / units;
                    const float z = q.z + float(i) * q.dirX * lateral / units;
                    road.points.insert(road.points.end(), {x, z, q.height - smoothStep(th) * kRise / units});
                    const float radius = s.rampWidth / 2 + 2.5f;
                    reserveCorridor({x * units, z * units, x * units, z * units, radius});
                }
                road.lineA = uint32_t(c.line);
                road.sideA = i;
                road.pathSideA = i * j;
                road.sA0 = std::min(pe, pr);
                road.sA1 = std::max(pe, pr);
                road.width = s.rampWidth;
                p.slipRoads.push_back(std::move(road));
            }
    }
}

} // namespace qv
