#include "world/city/plan/city_set.h"
#include "world/city/plan/plan_traffic.h"
#include "world/city/plan/unit_hash.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Two carriageways of a motorway are told apart by their width, within this.
constexpr float kWidthMatch = 0.06f;
constexpr float kShortestLaid = 24; // metres
// The roads come from a file: a lane takes at most this many vehicles (some 30 km of lane at
// the densest spacing) and the city at most kMostVehicles, so a road of absurd length or a
// file of endless roads cannot fill memory.
constexpr float kMostLaneVehicles = 1024;
constexpr size_t kMostVehicles = size_t(1) << 20;

bool motorwayWidth(const std::vector<float>& widths, float width)
{
    return std::any_of(widths.begin(), widths.end(), [&](float m) { return std::fabs(width - m) < kWidthMatch; });
}

// The lateral offset of lane l of a motorway carriageway from its median, metres.
float motorwayLaneOffset(const RoadSection& s, uint32_t l)
{
    const uint32_t e = s.express_lanes;
    if (l < e)
        return s.median_m * 0.5f + s.inner_shoulder_m + (float(l) + 0.5f) * s.lane_m;
    return s.median_m * 0.5f + s.inner_shoulder_m + float(e) * s.lane_m + s.express_shoulder_m + s.separator_m +
           s.collector_shoulder_m + (float(l - e) + 0.5f) * s.lane_m;
}

} // namespace

void CitySet::placeCityTraffic()
{
    vehicles.clear();
    const float u = std::max(units, 0.0001f);
    const RoadSection& section = motorway;
    for (CityKind& kind : kinds) {
        kind.firstVehicle = uint32_t(vehicles.size());
        const size_t first = std::min<size_t>(kind.firstRoad, roads.size());
        const size_t last = std::min<size_t>(first + kind.roadCount, roads.size());
        for (int pass = 0; pass < 2; ++pass)
            for (size_t index = first; index < last; ++index) {
                CityRoad& road = roads[index];
                if ((road.deck != 0) != (pass == 0))
                    continue;
                const auto c = uint32_t(index - first);
                const float dx = road.x1 - road.x0, dz = road.z1 - road.z0;
                const float g = std::sqrt(dx * dx + dz * dz);
                const float length = g * u;
                const float w = road.width;
                uint32_t directions = 2;
                if (road.deck != 0) {
                    road.lanes = uint32_t(std::clamp((w - 3) * 0.5f / 3.5f, 1.0f, 6.0f));
                    road.laneWidth = std::max((w * 0.5f - 1.5f) / float(road.lanes), 3.5f);
                    road.singleLane = 0;
                } else {
                    road.lanes = uint32_t(std::clamp(w * 0.5f / 3.3f, 1.0f, 3.0f));
                    road.laneWidth = 3.3f;
                    road.singleLane = w < 5.5f ? 1 : 0;
                    directions = road.singleLane != 0 ? 1 : 2;
                }
                road.motorway = motorwayWidth(motorwayWidths, w) ? 1 : 0;
                if (road.motorway != 0) {
                    road.lanes = section.express_lanes + section.collector_lanes;
                    road.laneWidth = section.lane_m;
                    road.medianOffset = 0;
                    road.side = 0;
                    for (size_t other = first; other < last; ++other) {
                        const CityRoad& partner = roads[other];
                        if (other == index || partner.deck == 0 || !motorwayWidth(motorwayWidths, partner.width))
                            continue;
                        const float ex = partner.x1 - partner.x0, ez = partner.z1 - partner.z0;
                        const float e = std::sqrt(ex * ex + ez * ez);
                        if (!(e >= 1 && g >= 1 && std::fabs(ex * dx + ez * dz) / (e * g) >= 0.98f))
                            continue;
                        const float midX = (partner.x0 + partner.x1) * 0.5f - (road.x0 + road.x1) * 0.5f;
                        const float midZ = (partner.z0 + partner.z1) * 0.5f - (road.z0 + road.z1) * 0.5f;
                        const float f = (midX * -dz + midZ * dx) / g * u;
                        if (std::fabs(f) >= 20 && std::fabs(f) <= 90) {
                            road.medianOffset = -0.5f * f;
                            road.side = road.medianOffset > 0 ? 1 : 2;
                            break;
                        }
                    }
                }
                if (length < kShortestLaid)
                    continue;
                const bool onMotorway = road.motorway != 0;
                const bool deck = road.deck != 0;
                const uint32_t roadSalt = c * 0x85EBCA77u + 0xC1CF3FC3u;
                const uint32_t kindSalt = kind.kindNumber * 0x9E3779B1u;
                for (uint32_t k = 0; k < directions; ++k) {
                    const bool reverse = directions == 2 ? k == 1 : unitHash(kindSalt ^ roadSalt ^ 0x9B05C6D8u) < 0.5f;
                    const float d = reverse ? -1.0f : 1.0f;
                    if (onMotorway && ((road.side == 1 && reverse) || (road.side == 2 && !reverse)))
                        continue;
                    const uint32_t laneCount = road.singleLane != 0 ? 1 : road.lanes;
                    for (uint32_t l = 0; l < laneCount; ++l) {
                        float lateral = 0;
                        if (onMotorway)
                            lateral = motorwayLaneOffset(section, l) - d * road.medianOffset;
                        else if (road.singleLane == 0)
                            lateral = (float(l) + 0.5f) * road.laneWidth + (deck ? 0.75f : 0.0f);
                        const float px = reverse ? road.x1 : road.x0, pz = reverse ? road.z1 : road.z0;
                        float yStart = reverse ? road.y1 : road.y0, yEnd = reverse ? road.y0 : road.y1;
                        if (onMotorway)
                            yStart = yEnd = kind.base - section.fillThreshold / u;
                        const uint32_t laneSalt = (l + (2 * c + k) * 16) * 0x85EBCA77u + 0xC1CF3FC3u;
                        const uint32_t m = kindSalt ^ laneSalt;
                        const float spacing = (deck ? 42.0f : 30.0f) / (unitHash(m ^ 0x0AD5B16Au) * 0.9f + 0.55f) /
                                              std::max(0.001f, trafficDensity);
                        float speed = 0;
                        if (onMotorway)
                            speed = unitHash(m ^ 0xCD885FA7u) * 7 + (l < section.express_lanes ? 28.0f : 21.0f);
                        else if (deck)
                            speed = unitHash(m ^ 0xCD885FA7u) * 9 + 20;
                        else
                            speed = unitHash(m ^ 0x903B0DE4u) * 5 + 8;
                        uint32_t count = 0;
                        if (trafficDensity > 0) {
                            const float extra = trafficDensity < 1 ? unitHash(m ^ 0xD7E16B86u) : 0.0f;
                            const float wanted = length / spacing + extra;
                            count = wanted >= 0 ? uint32_t(std::min(wanted, kMostLaneVehicles)) : 0;
                            count = uint32_t(std::min<size_t>(count, kMostVehicles - vehicles.size()));
                        }
                        if (deck)
                            kind.vehiclesOnDecks += count;
                        const uint32_t r = kindSalt;
                        for (uint32_t n = 0; n < count; ++n) {
                            const uint32_t s = n * 0xC2B2AE3Du;
                            const float jitter = (unitHash((s + 0x55EF1301u) ^ r ^ laneSalt) - 0.5f) * 0.5f * spacing;
                            const float a = unitHash((s + 0xD21BA175u) ^ r ^ laneSalt);
                            CityVehicle v;
                            v.vehicleClass = a < (deck ? 0.12f : 0.05f) ? 2.0f : a < 0.2f ? 1.0f : 0.0f;
                            v.random = unitHash((s + 0xF9FE1A95u) ^ r ^ laneSalt);
                            v.x = px + -dz / g * (lateral / u) * d;
                            v.z = pz + dx / g * (lateral / u) * d;
                            v.dirX = d * dx / g;
                            v.dirZ = d * dz / g;
                            v.length = g;
                            v.phase = wrapPhase(std::fmod(float(n) * spacing + jitter + length, length), length) / u;
                            v.speed = speed / u;
                            v.yStart = yStart;
                            v.yEnd = yEnd;
                            v.mode = onMotorway ? 2.0f : 0.0f;
                            vehicles.push_back(v);
                        }
                    }
                }
            }
        kind.vehicleCount = uint32_t(vehicles.size() - kind.firstVehicle);
    }
}

} // namespace qv
