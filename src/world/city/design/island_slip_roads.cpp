// Slip roads at grade from an expressway into an island that no interchange serves.

#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/interchange_ramps.h"
#include "world/city/plan/road_section.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr float kShortestLine = 260;
constexpr float kTurnAngle = 1.2f; // radians the slip road turns away into the island
constexpr float kAtGradeReach = 120;

} // namespace

void CityDesigner::layIslandSlipRoads()
{
    CityPlan& p = *plan;
    if (p.expresswayRoutes.empty())
        return;
    const RoadSection section = city ? city->expressway : expresswaySection();
    const float half = sectionHalfWidth(section);
    const float leaving = half - (section.collector_lanes > 0 ? section.outer_shoulder_m : section.express_shoulder_m) +
                          section.rampWidth / 2;
    const float beside = half + section.wall_m + section.rampGap + section.rampWidth / 2;
    std::vector<uint8_t> served(p.zoneCount + 1, 0);
    for (const Interchange& r : interchanges) {
        const int32_t island = zoneAt(r.x, r.z);
        if (island > 0 && size_t(island) < served.size())
            served[size_t(island)] = 1;
    }
    std::vector<size_t> candidates;
    for (size_t i = 0; i < p.expresswayRoutes.size() && i < linkLine.size(); ++i)
        if (linkLine[i] >= 0 && size_t(linkLine[i]) < p.designLines.size())
            candidates.push_back(i);
    const auto lengthOf = [&](size_t i) { return p.designLines[size_t(linkLine[i])].length; };
    std::stable_sort(candidates.begin(), candidates.end(), [&](size_t a, size_t b) {
        return lengthOf(a) != lengthOf(b) ? lengthOf(a) > lengthOf(b) : a > b;
    });

    for (size_t i : candidates) {
        const int32_t island = p.expresswayRoutes[i].island;
        const auto lineIndex = size_t(linkLine[i]);
        const DesignLine& line = p.designLines[lineIndex];
        if (island <= 0 || size_t(island) >= served.size() || served[size_t(island)] || line.length < kShortestLine)
            continue;
        for (float q : {0.5f, 0.35f, 0.65f}) {
            const float lq = line.length * q;
            if (lq < 110 || lq > line.length - 160)
                continue;
            bool atGrade = lineIndex < motorwayAlong.size() &&
                           motorwayAlong[lineIndex].size() == line.pointFlags.size();
            for (size_t k = 0; atGrade && k < line.pointFlags.size(); ++k) {
                const float along = motorwayAlong[lineIndex][k];
                atGrade = !(along >= lq - kAtGradeReach && along <= lq + kAtGradeReach && line.pointFlags[k] != 0);
            }
            if (!atGrade)
                continue;
            std::vector<CitySlipRoad> roads;
            std::vector<StreetEnd> ends;
            for (int w : {-1, 1})
                for (float radius : {80.0f, 55.0f}) {
                    CitySlipRoad road;
                    DesignLinePoint at;
                    for (float s = lq - 90; s <= lq + 60.01f; s += 10) {
                        if (!line.pointAt(units, s, at))
                            break;
                        const float m = std::clamp((s - (lq - 30)) / 90, 0.0f, 1.0f);
                        const float lateral = leaving + (beside - leaving) * smoothStep(m);
                        road.points.insert(road.points.end(), {at.x - float(w) * lateral * at.dirZ / units,
                                                               at.z + float(w) * lateral * at.dirX / units, at.height});
                    }
                    DesignLinePoint exit;
                    if (road.points.empty() || !line.pointAt(units, lq + 60, exit))
                        break;
                    const float ex = road.points[road.points.size() - 3] * units;
                    const float ez = road.points[road.points.size() - 2] * units;
                    const float cx = ex + float(w) * radius * -exit.dirZ, cz = ez + float(w) * radius * exit.dirX;
                    const float a0 = std::atan2(ez - cz, ex - cx);
                    const int n = std::max(2, int(std::ceil(kTurnAngle * radius / 12)));
                    std::vector<float> tail; // metres
                    for (int k = 1; k <= n; ++k) {
                        const float a = a0 + float(w) * kTurnAngle * float(k) / float(n);
                        tail.insert(tail.end(), {cx + radius * std::cos(a), cz + radius * std::sin(a)});
                    }
                    const float turn = float(w) * kTurnAngle;
                    const float dx = exit.dirX * std::cos(turn) - exit.dirZ * std::sin(turn);
                    const float dz = exit.dirX * std::sin(turn) + exit.dirZ * std::cos(turn);
                    const float lx = tail[tail.size() - 2], lz = tail.back();
                    tail.insert(tail.end(), {lx + 15 * dx, lz + 15 * dz, lx + 30 * dx, lz + 30 * dz});
                    bool fits = true;
                    for (size_t k = 0; fits && k < tail.size(); k += 2) {
                        const float px = tail[k], pz = tail[k + 1];
                        const PlanCell cls = cellClassAt(px, pz);
                        const float reach = line.halfWidth + 8;
                        MotorwayPoint nearest;
                        nearest.distance = reach;
                        nearestMotorwayPoint(px, pz, {px - reach, pz - reach, px + reach, pz + reach}, nearest);
                        const bool near = nearest.found && size_t(nearest.line) == lineIndex;
                        fits = zoneAt(px, pz) == island && (near || ((cls == PlanCell::land || cls == PlanCell::park) &&
                                                                     clearanceAt(px, pz) >= section.rampWidth / 2 + 2));
                    }
                    if (!fits)
                        continue;
                    for (size_t k = 0; k < tail.size(); k += 2)
                        road.points.insert(road.points.end(), {tail[k] / units, tail[k + 1] / units, exit.height});
                    road.lineA = uint32_t(lineIndex);
                    road.sideA = w;
                    road.pathSideA = -w;
                    road.sA0 = lq - 90;
                    road.sA1 = lq + 60;
                    road.width = section.rampWidth;
                    ends.push_back({tail[tail.size() - 2], tail.back(), dx, dz, section.rampWidth, 2,
                                    uint8_t(PlanCell::land), 0, 0});
                    roads.push_back(std::move(road));
                    break;
                }
            if (roads.empty())
                continue;
            for (const CitySlipRoad& road : roads)
                for (size_t k = 0; k + 5 < road.points.size(); k += 3)
                    markRampCells({road.points[k] * units, road.points[k + 1] * units, road.points[k + 3] * units,
                                   road.points[k + 4] * units, section.rampWidth / 2 + 3});
            p.stats.slipRoads += uint32_t(roads.size());
            p.slipRoads.insert(p.slipRoads.end(), roads.begin(), roads.end());
            p.openFeet.insert(p.openFeet.end(), ends.begin(), ends.end());
            served[size_t(island)] = 1;
            break;
        }
    }
}

} // namespace qv
