// Stadiums on their candidate sites: shape, facing, car parks, the built site and its roads.

#include "world/city/design/city_designer.h"
#include "world/city/plan/polyline.h"
#include "world/city/plan/segment_geometry.h"
#include "world/city/plan/stadium_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

constexpr float kBandDepth = 16.5f; // a car-park row's band across the axis
constexpr float kBandStart = 10;    // metres from the axis to the first band
constexpr float kSlot = 2.5f;       // a parking slot along the axis: two bays
constexpr uint32_t kDistinctStyles = 3;
constexpr float kStadiumRoadWidth = 14;

// A value in [0, 1) from a point's nearest whole metres and a salt.
float siteHash(float x, float z, uint32_t salt)
{
    const auto ix = uint32_t(int64_t(std::llround(std::clamp(x, -2e9f, 2e9f))));
    const auto iz = uint32_t(int64_t(std::llround(std::clamp(z, -2e9f, 2e9f))));
    uint32_t h = salt ^ ((iz + 0x7F4A7C15u) * 0x85EBCA77u) ^ (ix * 0x9E3779B1u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return float(h & 0xFFFFFFu) / 16777216.0f;
}

// The style the seed's shape is told apart by: its roof.
int32_t stadiumStyle(float seed)
{
    return stadiumShape(seed).roofKind;
}

// Where a point of the stadium's frame lies against its outline grown by a margin: 1 or less
// on or inside.
float outlineMeasure(float a, float c, const StadiumShape& s, float grow)
{
    return std::pow(std::fabs(a) / (s.halfLength + grow), s.exponent) +
           std::pow(std::fabs(c) / (s.halfWidth + grow), s.exponent);
}

bool parkingGround(PlanCell cls)
{
    return cls == PlanCell::land || cls == PlanCell::park || cls == PlanCell::titleGround;
}

struct StadiumFrame {
    float x, z, cosA, sinA;
    PlanPoint world(float a, float c) const { return {x + a * cosA - c * sinA, z + a * sinA + c * cosA}; }
};

// Whether a slot of the car park, |a| from lo to lo + 2.5 on half t, band [e, e + 16.5], is
// good ground inside the apron and site rings at the site's height.
bool goodSlot(const CityDesigner& d, const StadiumFrame& f, const StadiumShape& s, float lo, float t, float e,
              float siteHeight)
{
    const float as[2] = {t * lo, t * (lo + kSlot)};
    const float cs[2] = {e, e + kBandDepth};
    PlanPoint probes[5];
    int k = 0;
    for (float a : as)
        for (float c : cs) {
            if (outlineMeasure(a, c, s, s.apronOffset) < 1 || outlineMeasure(a, c, s, s.siteOffset) > 1)
                return false;
            probes[k++] = f.world(a, c);
        }
    probes[4] = f.world(t * (lo + kSlot / 2), e + kBandDepth / 2);
    for (const PlanPoint& q : probes) {
        if (!parkingGround(d.cellClassAt(q.x, q.z)))
            return false;
        if (d.groundHeight && !(std::fabs(d.groundHeight(q.x, q.z) - siteHeight) < 2))
            return false;
    }
    return true;
}

void layParkingRows(const CityDesigner& d, const StadiumFrame& f, const StadiumShape& s, float siteHeight,
                    StadiumSite& out)
{
    const float across = s.halfWidth + s.siteOffset;
    const int slots = int(std::trunc((s.siteOffset + s.halfLength - kBandStart) / kSlot)) + 1;
    for (int side : {-1, 1})
        for (int band = 0; across >= float(band + 1) * kBandDepth + kBandStart; ++band) {
            const float e = side > 0 ? float(band) * kBandDepth + kBandStart
                                     : -(float(band + 1) * kBandDepth + kBandStart);
            for (int half : {-1, 1}) {
                int open = -1;
                for (int k = 0; k <= slots; ++k) {
                    const bool good = k < slots &&
                                      goodSlot(d, f, s, kBandStart + kSlot * float(k), float(half), e, siteHeight);
                    if (good && open < 0)
                        open = k;
                    if (good || open < 0)
                        continue;
                    const float from = kBandStart + kSlot * float(open), to = kBandStart + kSlot * float(k);
                    if (half > 0)
                        out.parkingRows.push_back({from, to, e});
                    else
                        out.parkingRows.push_back({-to, -from, e});
                    out.bays += uint32_t(2 * (k - open));
                    open = -1;
                }
            }
        }
}

} // namespace

void CityDesigner::placeStadiums()
{
    CityPlan& p = *plan;
    for (size_t i = 0; i + 3 <= p.stadiumSites.size(); i += 3) {
        const float x = p.stadiumSites[i], z = p.stadiumSites[i + 1], height = p.stadiumSites[i + 2];
        float value = 0;
        for (uint32_t e = 0; e < 24; ++e) {
            value = siteHash(x, z, 0x94197D66u + e * 0x2AE3D000u);
            if (p.stadiums.size() >= kDistinctStyles)
                break;
            const int32_t style = stadiumStyle(value);
            if (std::none_of(p.stadiums.begin(), p.stadiums.end(),
                             [&](const StadiumSite& s) { return stadiumStyle(s.seed) == style; }))
                break;
        }
        const float turn = siteHash(x, z, 0x56CC2BA3u) < 0.5f ? 0.0f : std::numbers::pi_v<float> / 2;
        const float angle = gridAngleAt(x, z) + turn;
        StadiumSite site;
        site.x = x;
        site.z = z;
        site.facingCos = std::cos(angle);
        site.facingSin = std::sin(angle);
        site.height = height;
        site.seed = value;
        const StadiumShape shape = stadiumShape(value);
        const StadiumFrame frame{x, z, site.facingCos, site.facingSin};
        layParkingRows(*this, frame, shape, -height * units, site);

        // The site: every land, park or title cell inside the outline grown past the site's edge.
        uint32_t marked = 0;
        const float k = std::max(shape.halfWidth, shape.halfLength) + shape.siteOffset + 4;
        if (p.columns > 0 && p.rows > 0 && p.cellClass.size() >= size_t(p.columns) * p.rows) {
            const auto clampCell = [](float v, uint32_t n) {
                return uint32_t(std::clamp(std::isfinite(v) ? std::trunc(v) : 0.0f, 0.0f, float(n - 1)));
            };
            const uint32_t c0 = clampCell((x - k - p.originX) / p.cell, p.columns);
            const uint32_t c1 = clampCell((x + k - p.originX) / p.cell, p.columns);
            const uint32_t r0 = clampCell((z - k - p.originZ) / p.cell, p.rows);
            const uint32_t r1 = clampCell((z + k - p.originZ) / p.cell, p.rows);
            for (uint32_t r = r0; r <= r1; ++r)
                for (uint32_t c = c0; c <= c1; ++c) {
                    const float dx = p.originX + (float(c) + 0.5f) * p.cell - x;
                    const float dz = p.originZ + (float(r) + 0.5f) * p.cell - z;
                    const float da = dx * site.facingCos + dz * site.facingSin;
                    const float dc = -dx * site.facingSin + dz * site.facingCos;
                    uint8_t& cls = p.cellClass[size_t(r) * p.columns + c];
                    if (outlineMeasure(da, dc, shape, shape.siteOffset + 3) <= 1 && parkingGround(PlanCell(cls))) {
                        cls = uint8_t(PlanCell::built);
                        ++marked;
                    }
                }
        }
        ++p.stats.stadiums;
        p.stats.stadiumSitesHa += float(marked) * p.cell * p.cell / 10000;
        p.stats.stadiumBays += site.bays;
        p.stadiums.push_back(std::move(site));
    }
}

void CityDesigner::layStadiumSites()
{
    CityPlan& p = *plan;
    for (size_t s = 0; s < p.stadiums.size(); ++s) {
        const StadiumSite site = p.stadiums[s];
        const StadiumShape shape = stadiumShape(site.seed);
        const float ax = site.facingCos, az = site.facingSin;
        const float px = -az, pz = ax;
        StreetLine ring;
        ring.kind = 3;
        ring.width = kStadiumRoadWidth;
        ring.noEnds = true;
        ring.live = true;
        for (int i = 0; i <= 120; ++i) {
            const StadiumPoint q = stadiumOutlinePoint(shape, float(i % 120) * 160.0f / 120.0f, shape.ringRoadOffset);
            ring.points.push_back(site.x + q.x * ax + q.z * px);
            ring.points.push_back(site.z + q.x * az + q.z * pz);
        }
        const auto ringIndex = uint32_t(p.streets.size());
        addLine(std::move(ring));
        ++p.stats.stadiumRoads;

        const float dirs[4][2] = {{ax, az}, {-ax, -az}, {px, pz}, {-px, -pz}};
        for (int road = 0; road < 4; ++road) {
            const float dx = dirs[road][0], dz = dirs[road][1];
            const float r = road < 2 ? shape.halfLength : shape.halfWidth;
            const float sx = site.x + (r + shape.ringRoadOffset - 1) * dx;
            const float sz = site.z + (r + shape.ringRoadOffset - 1) * dz;
            const float clear = shape.siteOffset - shape.ringRoadOffset + 6;
            const float limit = clear + params->stadiumRoadReach;
            bool met = false;
            float ex = sx, ez = sz;
            for (float g = 4; limit >= 4; g += 4) {
                const float qx = sx + g * dx, qz = sz + g * dz;
                const float bx = sx + (g - 4) * dx, bz = sz + (g - 4) * dz;
                if (g > clear) {
                    const PlanCell k = cellClassAt(qx, qz);
                    const bool off = (qx - p.originX) < 0 || (qz - p.originZ) < 0 ||
                                     (qx - p.originX) >= float(p.columns) * p.cell ||
                                     (qz - p.originZ) >= float(p.rows) * p.cell;
                    if (off || k == PlanCell::outside || k == PlanCell::water || k == PlanCell::underDeck ||
                        k == PlanCell::built || k == PlanCell::landmark || k == PlanCell::corridor ||
                        k == PlanCell::ramp)
                        break;
                }
                float best = 2;
                lineSegments.forEachInBox(std::min(bx, qx) - 1, std::min(bz, qz) - 1, std::max(bx, qx) + 1,
                                          std::max(bz, qz) + 1, [&](uint32_t id) {
                                              const uint32_t line = lineSegments.itemFirst[id];
                                              const uint32_t k = lineSegments.itemSecond[id];
                                              if (line == ringIndex || line >= p.streets.size() ||
                                                  !p.streets[line].live)
                                                  return false;
                                              const std::vector<float>& pts = p.streets[line].points;
                                              if (2 * size_t(k) + 3 >= pts.size())
                                                  return false;
                                              float t = 0, u = 0;
                                              if (segmentsCross(bx, bz, qx, qz, pts[2 * k], pts[2 * k + 1],
                                                                pts[2 * k + 2], pts[2 * k + 3], t, u))
                                                  best = std::min(best, t);
                                              return false;
                                          });
                if (best <= 1) {
                    met = true;
                    ex = sx + (g - 4 + 4 * best + 1) * dx;
                    ez = sz + (g - 4 + 4 * best + 1) * dz;
                    break;
                }
                ex = qx;
                ez = qz;
                if (g + 4 > limit)
                    break;
            }
            if (std::hypot(ex - sx, ez - sz) < 20)
                continue;
            StreetLine access;
            access.kind = 3;
            access.width = kStadiumRoadWidth;
            access.points = {sx, sz, ex, ez};
            access.startJoined = true; // it starts at a fixed foot (fromRampFoot)
            access.endJoined = met;    // it ends on a street (metRampFoot)
            access.live = true;
            addLine(std::move(access));
            ++p.stats.stadiumRoads;
            p.stats.stadiumRoadsMet += met;
        }
    }
}

} // namespace qv
