#include "world/city/structures/street_bridges.h"

#include "world/city/plan/city_plan.h"
#include "world/city/structures/road_course.h"
#include "world/city/structures/struct_mesh.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A bridge's columns are never more than this many, whatever a broken bake's skew gives.
constexpr uint32_t kMostBridgeColumns = 256;

struct KeepClear {
    float x, z, radius; // world units, metres
};

// Where a street crosses its line: the axis point, the road's y there and the line's unit
// direction.
struct Crossing {
    float x = 0, z = 0, y = 0, dx = 1, dz = 0;
};

Crossing crossingOf(const DesignLine& line, float station, float mpu)
{
    const size_t n = line.points.size() / 3;
    const auto P = [&](size_t k, int a) { return line.points[3 * k + size_t(a)]; };
    float start = 0;
    size_t o = 0;
    float t = 0;
    for (; o + 1 < n; ++o) {
        const float length = std::hypot(P(o + 1, 0) - P(o, 0), P(o + 1, 1) - P(o, 1)) * mpu;
        if (station <= start + length || o + 2 == n) {
            t = std::clamp((station - start) / std::max(0.001f, length), 0.0f, 1.0f);
            break;
        }
        start += length;
    }
    Crossing c;
    const float ex = P(o + 1, 0) - P(o, 0), ez = P(o + 1, 1) - P(o, 1);
    const float size = std::max(std::hypot(ex, ez), 1e-6f);
    c.x = P(o, 0) + t * ex;
    c.z = P(o, 1) + t * ez;
    c.y = P(o, 2) + t * (P(o + 1, 2) - P(o, 2));
    c.dx = ex / size;
    c.dz = ez / size;
    return c;
}

float lineHalfWidth(const RoadSection& r)
{
    return r.median_m / 2 + r.inner_shoulder_m + float(r.express_lanes) * r.lane_m + r.express_shoulder_m +
           r.separator_m + float(r.collector_lanes) * r.lane_m + r.collector_shoulder_m + r.outer_shoulder_m;
}

class BridgeBuilder {
public:
    BridgeBuilder(const StreetBridge& street, const DesignLine& line, float mpu, const RoadSection& motorway,
                  const StructGroundY& groundYAt, const std::vector<KeepClear>& clear, StructMesh& mesh,
                  CityMotorwayStats& stats);
    void build();

private:
    float x(uint32_t k) const { return street_.points[3 * size_t(k)]; }
    float z(uint32_t k) const { return street_.points[3 * size_t(k) + 1]; }
    float y(uint32_t k) const { return street_.points[3 * size_t(k) + 2]; }
    bool over(uint32_t k) const { return !street_.sideStreet && std::fabs(offset_[k]) < clearHalf_; }
    bool onGround(uint32_t k) const { return clearance_[k] < 0.25f; }
    bool nearCircle(float px, float pz, float extra) const
    {
        for (const KeepClear& c : clear_)
            if (std::hypot(px - c.x, pz - c.z) * mpu_ < c.radius + extra)
                return true;
        return false;
    }
    // Whether the segment from a to b passes within a circle's radius and `extra` metres.
    bool segmentNearCircle(const StructPoint& a, const StructPoint& b, float extra) const;
    void findRuns();
    // Builds one run when it leaves the ground; false when it lies on it.
    bool run(uint32_t g, uint32_t w);
    void supports();

    const StreetBridge& street_;
    const DesignLine& line_;
    float mpu_;
    const RoadSection& motorway_;
    const StructGroundY& groundYAt_;
    const std::vector<KeepClear>& clear_;
    StructMesh& mesh_;
    CityMotorwayStats& stats_;
    uint32_t n_;
    Crossing crossing_;
    float clearHalf_;
    float c_, e_, a_;
    std::vector<float> tangents_, along_, clearance_, offset_;
    std::vector<uint32_t> next_;
};

BridgeBuilder::BridgeBuilder(const StreetBridge& street, const DesignLine& line, float mpu, const RoadSection& motorway,
                             const StructGroundY& groundYAt, const std::vector<KeepClear>& clear, StructMesh& mesh,
                             CityMotorwayStats& stats)
    : street_(street), line_(line), mpu_(mpu), motorway_(motorway), groundYAt_(groundYAt), clear_(clear), mesh_(mesh),
      stats_(stats), n_(uint32_t(street.points.size() / 3))
{
    crossing_ = crossingOf(line, street.along, mpu);
    clearHalf_ = lineHalfWidth(line.section) + line.section.wall_m + 2.5f;
    c_ = street.width / 2;
    e_ = c_ + motorway.sidewalkWidth;
    a_ = e_ + 0.4f;
    RoadCourse course = walkRoadCourse(street.points, mpu, groundYAt);
    tangents_ = std::move(course.tangents);
    along_ = std::move(course.along);
    clearance_ = std::move(course.clearance);
    offset_.resize(n_);
    next_.assign(n_, n_ - 1);
    // How far each point lies across the motorway's crossing.
    for (uint32_t k = 0; k < n_; ++k)
        offset_[k] = ((x(k) - crossing_.x) * -crossing_.dz + (z(k) - crossing_.z) * crossing_.dx) * mpu;
}

bool BridgeBuilder::segmentNearCircle(const StructPoint& a, const StructPoint& b, float extra) const
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    for (const KeepClear& c : clear_) {
        const float t = std::clamp(((c.x - a[0]) * dx + (c.z - a[2]) * dz) / std::max(dx * dx + dz * dz, 1e-12f), 0.0f,
                                   1.0f);
        if (std::hypot(c.x - (a[0] + t * dx), c.z - (a[2] + t * dz)) * mpu_ <= c.radius + extra)
            return true;
    }
    return false;
}

void BridgeBuilder::findRuns()
{
    const auto near = [&](uint32_t k, float radiusExtra) { return nearCircle(x(k), z(k), radiusExtra); };
    const float reach = a_ + 12;
    for (uint32_t i = 0; i + 1 < n_;) {
        uint32_t last = i + 1;
        const auto agrees = [&](uint32_t k) { return over(k) == over(i) && onGround(k) == onGround(i); };
        if (!near(i, reach))
            for (uint32_t w = i + 2; w < n_; ++w) {
                if (along_[w] - along_[i] > 60 || !agrees(w) || near(w, reach))
                    break;
                const float dx = x(w) - x(i), dz = z(w) - z(i);
                const float d2 = std::max(dx * dx + dz * dz, 1e-9f);
                bool fits = true;
                for (uint32_t v = i + 1; v < w && fits; ++v) {
                    const float ex = x(v) - x(i), ez = z(v) - z(i);
                    const float u = (ex * dx + ez * dz) / d2;
                    const float across = std::hypot(ex - u * dx, ez - u * dz) * mpu_;
                    const float rise = std::fabs(y(i) + u * (y(w) - y(i)) - y(v)) * mpu_;
                    const float c = clearance_[i] + u * (clearance_[w] - clearance_[i]);
                    fits = !near(v, reach) && across <= 0.08f && rise <= 0.04f &&
                           std::fabs(clearance_[v] - c) <= 0.4f && agrees(v);
                }
                if (!fits)
                    break;
                last = w;
            }
        next_[i] = last;
        i = last;
    }
}

bool BridgeBuilder::run(uint32_t g, uint32_t w)
{
    const bool isOver = over(g) && over(w);
    if (!(clearance_[g] >= 0.25f || clearance_[w] >= 0.25f || (street_.overCut && isOver)))
        return false;
    const StructStrip addStructStrip(street_.points, tangents_, mpu_, along_, next_, mesh_);
    const float c = c_, e = e_, a = a_;
    const StructColour deck = {float(street_.shaderClass), c, 0};
    addStructStrip(g, -c, 0, -c, 0, c, 0, c, 0, kStructStreet, -c, c, -c, c, &deck);
    const float depthG = isOver ? motorway_.streetDeckDepth : clearance_[g] + 0.6f;
    const float depthW = isOver ? motorway_.streetDeckDepth : clearance_[w] + 0.6f;
    for (int side : {-1, 1}) {
        const float s = float(side);
        addStructStrip(g, s * c, 0, s * c, 0, s * c, 0.15f, s * c, 0.15f, kStructBarrier, 0, 0.15f, 0, 0.15f);
        addStructStrip(g, s * c, 0.15f, s * c, 0.15f, s * e, 0.15f, s * e, 0.15f, kStructBarrier, 0, 0, 0, 0);
        if (segmentNearCircle(addStructStrip.at(g, s * e, 0), addStructStrip.at(w, s * e, 0), 2.5f)) {
            addStructStrip(g, s * e, -depthG, s * e, -depthW, s * e, 0.15f, s * e, 0.15f, kStructConcrete, -depthG,
                           0.15f, -depthW, 0.15f);
            continue;
        }
        addStructStrip(g, s * e, 0.15f, s * e, 0.15f, s * e, 1.2f, s * e, 1.2f, kStructBarrier, 0.15f, 1.2f, 0.15f,
                       1.2f);
        addStructStrip(g, s * e, 1.2f, s * e, 1.2f, s * a, 1.2f, s * a, 1.2f, kStructBarrier, 0, 0, 0, 0);
        addStructStrip(g, s * a, -depthG, s * a, -depthW, s * a, 1.2f, s * a, 1.2f,
                       isOver ? kStructConcrete : kStructBarrier, -depthG, 1.2f, -depthW, 1.2f);
    }
    if (isOver) {
        const float d = -motorway_.streetDeckDepth;
        addStructStrip(g, -a, d, -a, d, a, d, a, d, kStructConcrete, 0, 0, 0, 0);
    }
    return true;
}

void BridgeBuilder::supports()
{
    if (street_.sideStreet)
        return;
    const RoadSection& r = line_.section;
    std::vector<std::pair<float, bool>> offsets; // offset, a pier
    if (r.collector_lanes > 0) {
        const float m = r.median_m / 2 + r.inner_shoulder_m + float(r.express_lanes) * r.lane_m + r.express_shoulder_m +
                        r.separator_m / 2;
        offsets = {{m, true}, {-m, true}};
    }
    offsets.push_back({clearHalf_, false});
    offsets.push_back({-clearHalf_, false});
    const float sine = std::max(0.2f, std::fabs(crossing_.dx * street_.dirZ - crossing_.dz * street_.dirX));
    const float M = a_ / sine;
    const float dx = crossing_.dx, dz = crossing_.dz;
    for (const auto& [o, pier] : offsets) {
        const bool firstBelow = offset_[0] < o;
        uint32_t k = 0;
        while (k + 2 < n_ && (offset_[k + 1] < o) == firstBelow)
            ++k;
        const float o0 = offset_[k], o1 = offset_[k + 1];
        if ((o0 < o && o1 < o) || (o0 > o && o1 > o))
            continue;
        const float t = std::clamp((o - o0) / (o1 - o0), 0.0f, 1.0f);
        const float px = x(k) + t * (x(k + 1) - x(k)), pz = z(k) + t * (z(k + 1) - z(k));
        const float underside = y(k) + t * (y(k + 1) - y(k)) + motorway_.streetDeckDepth / mpu_;
        if (!pier) {
            if (!street_.overCut)
                addStructBox(mesh_, px, pz, dx, dz, M / mpu_, 1.2f / mpu_, groundYAt_(px, pz) + 0.5f / mpu_, underside,
                             kStructConcrete, false, false);
            continue;
        }
        addStructBox(mesh_, px, pz, dx, dz, M / mpu_, 0.45f / mpu_, underside, underside + 1 / mpu_, kStructConcrete,
                     true, false);
        const float wanted = std::ceil(2 * M / 7);
        const uint32_t columns = wanted >= 2 && wanted <= float(kMostBridgeColumns)
                                     ? uint32_t(wanted)
                                     : (wanted > 2 ? kMostBridgeColumns : 2);
        for (uint32_t c = 0; c < columns; ++c) {
            const float along = (M - 0.6f) / mpu_ * ((float(c) + 0.5f) * 2 / float(columns) - 1);
            addStructBox(mesh_, px + dx * along, pz + dz * along, dx, dz, 0.4f / mpu_, 0.4f / mpu_,
                         crossing_.y + 0.2f / mpu_, underside + 1 / mpu_, kStructConcrete, false, false);
        }
        ++stats_.streetBridgePiers;
    }
}

void BridgeBuilder::build()
{
    if (street_.sideStreet)
        ++stats_.risingSideStreets;
    else
        ++stats_.streetBridges;
    findRuns();
    bool raised = false;
    for (uint32_t g = 0; g + 1 < n_; g = next_[g])
        raised = run(g, next_[g]) || raised;
    // A street that stays on the ground the whole way needs nothing to stand on.
    if (raised)
        supports();
}

} // namespace

void buildStreetBridges(const std::vector<StreetBridge>& bridges, const std::vector<DesignLine>& lines,
                        float metresPerUnit, const RoadSection& motorway, const StructGroundY& groundYAt,
                        const std::vector<CitySlipRoad>& slipRoads, StructMesh& mesh, CityMotorwayStats& stats)
{
    std::vector<KeepClear> clear;
    for (const CitySlipRoad& slip : slipRoads)
        if (slip.points.size() >= 3)
            clear.push_back({slip.points[slip.points.size() / 3 * 3 - 3], slip.points[slip.points.size() / 3 * 3 - 2],
                             slip.width / 2});
    for (const StreetBridge& street : bridges)
        if (street.sideStreet && street.points.size() >= 3)
            clear.push_back({street.points[0], street.points[1], street.width / 2 + motorway.sidewalkWidth});
    for (const StreetBridge& street : bridges) {
        if (street.points.size() / 3 < 2 || street.line < 0 || size_t(street.line) >= lines.size() ||
            lines[size_t(street.line)].points.size() / 3 < 2)
            continue;
        BridgeBuilder(street, lines[size_t(street.line)], metresPerUnit, motorway, groundYAt, clear, mesh, stats)
            .build();
    }
    stats.triangles = mesh.triangleCount();
}

} // namespace qv
