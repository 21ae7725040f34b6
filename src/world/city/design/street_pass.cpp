// The street passes: streamlines of the street grid traced from seeds, kept at their spacing.

#include "world/city/design/city_designer.h"
#include "world/city/plan/polyline.h"
#include "world/terrain/value_noise.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

constexpr int kSweeps = 4;
constexpr size_t kMostTracePoints = 4000;
constexpr float kMostTurn = 1.9f;       // radians a street may turn in all
constexpr float kSeedStep = 10;         // metres between seeds along a street
constexpr float kRampGrace = 150;       // metres a ramp foot's street runs before it keeps its spacing
constexpr float kFootReach = 30;        // metres within which a street's end meets another foot
constexpr float kWidestFootStreet = 32; // metres

// The axis of the street grid at the angle nearest to the direction.
PlanPoint nearestAxis(float theta, float dx, float dz)
{
    PlanPoint best{dx, dz};
    float bestDot = -2;
    for (int k = 0; k < 4; ++k) {
        const float a = theta + float(k) * std::numbers::pi_v<float> / 2;
        const float c = std::cos(a), s = std::sin(a);
        if (c * dx + s * dz > bestDot) {
            bestDot = c * dx + s * dz;
            best = {c, s};
        }
    }
    return best;
}

bool takesStreets(PlanCell k)
{
    return k == PlanCell::land || k == PlanCell::underDeck;
}

uint8_t levelUnder(const CityPlan& p, float x, float z)
{
    const float c = std::floor((x - p.originX) / p.cell), r = std::floor((z - p.originZ) / p.cell);
    if (!(c >= 0 && r >= 0 && c < float(p.columns) && r < float(p.rows)))
        return 0;
    const size_t index = size_t(r) * p.columns + size_t(c);
    return index < p.levelIndex.size() ? p.levelIndex[index] : 0;
}

} // namespace

std::array<StreetPass, 3> streetPasses(const CityDesignParams& params)
{
    // The major passes keep square blocks at one spacing; the local streets lie closer and
    // their blocks squarer where the city is dense.
    return {{
        {0, params.arterialPass, params.arterialPass, 1, 1, params.arterialWidth, 450},
        {3, params.collectorPass, params.collectorPass, 1, 1, params.collectorWidth, 200},
        {4, params.localPass1, params.localPass2, params.localPass3, params.localPass4, params.localWidth, 60},
    }};
}

bool CityDesigner::inWideBlockCell(float x, float z) const
{
    const CityPlan& p = *plan;
    if (p.turnMask.empty())
        return false;
    const float c = std::floor((x - p.originX) / p.cell), r = std::floor((z - p.originZ) / p.cell);
    if (!(c >= 0 && r >= 0 && c < float(p.columns) && r < float(p.rows)))
        return false;
    const size_t index = size_t(r) * p.columns + size_t(c);
    return index < p.turnMask.size() && p.turnMask[index] != 0;
}

float CityDesigner::spacingAt(float x, float z, float dirX, float dirZ) const
{
    const StreetPass pass = layingParams ? *layingParams : StreetPass{};
    const float e = densityAt(x, z);
    float spacing = 0, aspect = 1;
    if (layingKind == 4 && inWideBlockCell(x, z)) {
        spacing = params->wideBlockSpacing;
        aspect = params->wideBlockAspect;
    } else {
        spacing = pass.spacingSparse + (pass.spacingDense - pass.spacingSparse) * e;
        aspect = pass.aspectSparse + (pass.aspectDense - pass.aspectSparse) * e;
    }
    if (aspect > 1.001f) {
        const float theta = gridAngleAt(x, z);
        const bool along = std::fabs(std::cos(theta) * dirX + std::sin(theta) * dirZ) >= 0.7071f;
        const float n = valueNoise(x / params->aspectNoiseScale, z / params->aspectNoiseScale, params->seed ^ 0x10a6u);
        if (along != (n >= 0))
            spacing *= aspect;
    }
    return spacing;
}

void CityDesigner::seedsAlongStreet(const StreetLine& street, std::vector<float>& seeds) const
{
    float counter = 1e9f;
    const std::vector<float>& pts = street.points;
    for (size_t k = 0; k + 3 < pts.size(); k += 2) {
        const float length = std::hypot(pts[k + 2] - pts[k], pts[k + 3] - pts[k + 1]);
        if (!(length >= 0.001f))
            continue;
        const float ux = (pts[k + 2] - pts[k]) / length, uz = (pts[k + 3] - pts[k + 1]) / length;
        for (float s = 0; s <= length; s += kSeedStep, counter += kSeedStep) {
            const float x = pts[k] + s * ux, z = pts[k + 1] + s * uz;
            const float across = spacingAt(x, z, -uz, ux);
            if (counter < across / 2)
                continue;
            counter = 0;
            const float along = spacingAt(x, z, ux, uz);
            seeds.insert(seeds.end(), {x, z, -uz, ux, x, z, uz, -ux});
            seeds.insert(seeds.end(), {x - along * uz, z + along * ux, ux, uz, x + along * uz, z - along * ux, ux, uz});
        }
    }
}

void CityDesigner::traceStreet(float x, float z, float dirX, float dirZ, std::vector<float>& points) const
{
    const CityPlan& p = *plan;
    const float h = params->traceStep;
    const uint8_t startLevel = levelUnder(p, x, z);
    const float leastAngle = params->bridgeMinAngle * std::numbers::pi_v<float> / 180;
    float turned = 0, length = 0, run = 0, half = p.motorwayHalfWidth;
    size_t count = 0;
    PlanPoint d{dirX, dirZ};
    while (h > 0) {
        const PlanPoint d1 = nearestAxis(gridAngleAt(x, z), d.x, d.z);
        const PlanPoint d2 = nearestAxis(gridAngleAt(x + d1.x * h / 2, z + d1.z * h / 2), d1.x, d1.z);
        x += d2.x * h;
        z += d2.z * h;
        const PlanCell k = cellClassAt(x, z);
        if (!takesStreets(k) && !(corridorsOpen && k == PlanCell::corridor))
            return;
        if (levelUnder(p, x, z) != startLevel)
            return;
        if (k == PlanCell::corridor) {
            if (run == 0) {
                const float reach = p.motorwayHalfWidth + 80;
                if (motorwaySegments.empty())
                    return;
                MotorwayPoint nearest;
                nearest.distance = 1e30f;
                nearestMotorwayPoint(x, z, {x - reach, z - reach, x + reach, z + reach}, nearest);
                if (!nearest.found || std::fabs(d2.x * nearest.dirX + d2.z * nearest.dirZ) > std::cos(leastAngle))
                    return;
                const uint8_t level = highestLevelNear(nearest.line, nearest.along, 40);
                if (level >= 1 && level <= 4)
                    return;
                half = p.designLines[size_t(nearest.line)].halfWidth;
            }
            run += h;
            if (run > 2 * (half + 20) / std::sin(leastAngle))
                return;
        } else {
            run = 0;
        }
        turned += std::acos(std::clamp(d2.x * d.x + d2.z * d.z, -1.0f, 1.0f));
        if (turned > kMostTurn)
            return;
        length += h;
        if (length > traceGrace) {
            const float r = traceGrace > 0 ? 40.0f : 0.55f * spacingAt(x, z, d2.x, d2.z);
            if (parallelStreetNear(x, z, d2.x, d2.z, r, -1))
                return;
        }
        points.insert(points.end(), {x, z});
        if (++count >= kMostTracePoints)
            return;
        d = d2;
    }
}

void CityDesigner::meetRampFeet()
{
    CityPlan& p = *plan;
    std::vector<uint8_t> done(rampFeet.size(), 0);
    p.stats.rampFeet = uint32_t(rampFeet.size());
    const auto end = [&](const RampFoot& f, uint8_t kind, PlanCell cell) {
        p.openFeet.push_back({f.x, f.z, f.dirX, f.dirZ, f.width, kind, uint8_t(cell), 0, 0});
    };
    for (size_t i = 0; i < rampFeet.size(); ++i) {
        if (done[i])
            continue;
        const RampFoot& foot = rampFeet[i];
        const float qx = foot.x + 2 * foot.dirX, qz = foot.z + 2 * foot.dirZ;
        const PlanCell kq = cellClassAt(qx, qz);
        if (!takesStreets(kq) && !(kq == PlanCell::corridor && corridorsOpen)) {
            end(foot, 1, kq);
            continue;
        }
        StreetLine street;
        street.points = {foot.x, foot.z};
        traceGrace = kRampGrace;
        traceStreet(qx, qz, foot.dirX, foot.dirZ, street.points);
        traceGrace = 0;
        if (polylineLength(street.points) < 20) {
            end(foot, 2, kq);
            continue;
        }
        simplifyPolyline(street.points, 1);
        street.kind = 0;
        street.width = std::clamp(foot.width, params->arterialWidth,
                                  std::max(params->arterialWidth, kWidestFootStreet));
        street.startJoined = true; // it comes from a ramp foot (fromRampFoot)
        street.live = true;
        done[i] = 1;
        const size_t last = street.points.size() - 2;
        for (size_t j = 0; j < rampFeet.size(); ++j) {
            if (done[j])
                continue;
            const RampFoot& other = rampFeet[j];
            if (std::hypot(street.points[last] - other.x, street.points[last + 1] - other.z) <= kFootReach) {
                done[j] = 1;
                street.endJoined = true; // it met another foot (metRampFoot)
                street.points[last] = other.x;
                street.points[last + 1] = other.z;
                end(other, 3, kq);
            }
        }
        end(foot, 0, kq);
        addLine(std::move(street));
        ++p.stats.rampFeetMet;
    }
}

void CityDesigner::layStreetPass(const StreetPass& pass)
{
    CityPlan& p = *plan;
    layingParams = &pass;
    layingKind = pass.kind;
    std::vector<float> seeds;
    const size_t standing = p.streets.size();
    for (size_t s = 0; s < standing; ++s)
        if (p.streets[s].live)
            seedsAlongStreet(p.streets[s], seeds);
    if (pass.kind == 0) {
        const size_t before = p.streets.size();
        meetRampFeet();
        for (size_t s = before; s < p.streets.size(); ++s)
            seedsAlongStreet(p.streets[s], seeds);
        townSeeds(seeds);
    }
    std::vector<float> forward, backward;
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
        for (size_t i = 0; i + 3 < seeds.size(); i += 4) {
            const float x = seeds[i], z = seeds[i + 1];
            if (!takesStreets(cellClassAt(x, z)))
                continue;
            const PlanPoint d = nearestAxis(gridAngleAt(x, z), seeds[i + 2], seeds[i + 3]);
            if (parallelStreetNear(x, z, d.x, d.z, 0.92f * spacingAt(x, z, d.x, d.z), -1))
                continue;
            forward.clear();
            backward.clear();
            traceStreet(x, z, d.x, d.z, forward);
            traceStreet(x, z, -d.x, -d.z, backward);
            StreetLine street;
            for (size_t k = backward.size(); k >= 2; k -= 2)
                street.points.insert(street.points.end(), {backward[k - 2], backward[k - 1]});
            street.points.insert(street.points.end(), {x, z});
            street.points.insert(street.points.end(), forward.begin(), forward.end());
            if (street.points.size() < 4 || polylineLength(street.points) < pass.minLength)
                continue;
            simplifyPolyline(street.points, 1);
            street.kind = pass.kind;
            street.width = pass.width;
            street.live = true;
            addLine(std::move(street));
            seedsAlongStreet(p.streets.back(), seeds);
        }
        seeds.clear();
        if (sweep + 1 == kSweeps)
            break;
        const float g = pass.spacingDense / 2;
        if (!(g > 0))
            break;
        for (float z = p.originZ + g / 2; z < p.originZ + float(p.rows) * p.cell; z += g)
            for (float x = p.originX + g / 2; x < p.originX + float(p.columns) * p.cell; x += g) {
                if (!takesStreets(cellClassAt(x, z)))
                    continue;
                const PlanPoint c = nearestAxis(gridAngleAt(x, z), 1, 0);
                for (const PlanPoint d : {c, PlanPoint{-c.z, c.x}})
                    if (!parallelStreetNear(x, z, d.x, d.z, spacingAt(x, z, d.x, d.z), -1))
                        seeds.insert(seeds.end(), {x, z, d.x, d.z});
            }
        if (seeds.empty())
            break;
    }
    layingParams = nullptr;
}

} // namespace qv
