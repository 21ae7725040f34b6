#include "world/city/structures/slip_roads.h"

#include "world/city/plan/city_plan.h"
#include "world/city/structures/road_course.h"
#include "world/city/structures/struct_mesh.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A slip road may come from a bake: its piers are never more than this many.
constexpr uint32_t kMostSlipPiers = 1u << 16;

class SlipRoadBuilder {
public:
    SlipRoadBuilder(const CitySlipRoad& road, float mpu, const RoadSection& section, const StructGroundY& groundYAt,
                    StructMesh& mesh, CityMotorwayStats& stats);

    void build();

private:
    float x(uint32_t k) const { return road_.points[3 * size_t(k)]; }
    float z(uint32_t k) const { return road_.points[3 * size_t(k) + 1]; }
    float y(uint32_t k) const { return road_.points[3 * size_t(k) + 2]; }
    bool high(uint32_t k) const { return clearance_[k] >= high_; }
    // Whether a point is in the merge zone on side `side` of the road's own frame.
    bool merging(uint32_t k, int side) const
    {
        const float s = along_[k];
        return (road_.pathSideA == side && s < road_.sA1 - road_.sA0) ||
               (road_.lineB >= 0 && road_.pathSideB == side && s > along_[n_ - 1] - (road_.sB1 - road_.sB0));
    }
    bool sameStates(uint32_t a, uint32_t b) const
    {
        return high(a) == high(b) && merging(a, -1) == merging(b, -1) && merging(a, 1) == merging(b, 1);
    }
    void findRuns();
    void run(uint32_t i, uint32_t n);
    void piers();

    const CitySlipRoad& road_;
    float mpu_;
    const RoadSection& section_;
    const StructGroundY& groundYAt_;
    StructMesh& mesh_;
    CityMotorwayStats& stats_;
    uint32_t n_;
    float high_;
    std::vector<float> tangents_, along_, clearance_;
    std::vector<uint32_t> next_;
};

SlipRoadBuilder::SlipRoadBuilder(const CitySlipRoad& road, float mpu, const RoadSection& section,
                                 const StructGroundY& groundYAt, StructMesh& mesh, CityMotorwayStats& stats)
    : road_(road), mpu_(mpu), section_(section), groundYAt_(groundYAt), mesh_(mesh), stats_(stats),
      n_(uint32_t(road.points.size() / 3)), high_(section.slipPierClearance + 1)
{
    RoadCourse course = walkRoadCourse(road.points, mpu, groundYAt);
    tangents_ = std::move(course.tangents);
    along_ = std::move(course.along);
    clearance_ = std::move(course.clearance);
    next_.assign(n_, n_ - 1);
}

void SlipRoadBuilder::findRuns()
{
    for (uint32_t i = 0; i + 1 < n_;) {
        uint32_t last = i + 1;
        for (uint32_t k = i + 2; k < n_; ++k) {
            if (along_[k] - along_[i] > 60 || !sameStates(i, k))
                break;
            const float dx = x(k) - x(i), dz = z(k) - z(i);
            const float d2 = std::max(dx * dx + dz * dz, 1e-9f);
            bool fits = true;
            for (uint32_t m = i + 1; m < k && fits; ++m) {
                const float ex = x(m) - x(i), ez = z(m) - z(i);
                const float u = (ex * dx + ez * dz) / d2;
                const float across = std::hypot(ex - u * dx, ez - u * dz) * mpu_;
                const float rise = std::fabs(y(i) + u * (y(k) - y(i)) - y(m)) * mpu_;
                const float c = clearance_[i] + u * (clearance_[k] - clearance_[i]);
                fits = sameStates(i, m) && across <= 0.08f && rise <= 0.04f && std::fabs(clearance_[m] - c) <= 0.4f;
            }
            if (!fits)
                break;
            last = k;
        }
        next_[i] = last;
        i = last;
    }
}

void SlipRoadBuilder::run(uint32_t i, uint32_t n)
{
    const StructStrip addStructStrip(road_.points, tangents_, mpu_, along_, next_, mesh_);
    const float w = road_.width / 2, bw = section_.barrierWidth, h = section_.parapetHeight;
    addStructStrip(i, -w, 0, -w, 0, w, 0, w, 0, kStructRampDeck, -w, w, -w, w);
    const bool isHigh = high(i) && high(n);
    const float bottomI = isHigh ? -1 : -(clearance_[i] + 0.6f);
    const float bottomN = isHigh ? -1 : -(clearance_[n] + 0.6f);
    for (int side : {-1, 1}) {
        const float s = float(side);
        if (merging(i, side) || merging(n, side)) {
            addStructStrip(i, s * w, bottomI, s * w, bottomN, s * w, 0, s * w, 0, kStructConcrete, bottomI, 0, bottomN,
                           0);
            continue;
        }
        addStructStrip(i, s * w, 0, s * w, 0, s * w, h, s * w, h, kStructBarrier, 0, h, 0, h);
        addStructStrip(i, s * w, h, s * w, h, s * (w + bw), h, s * (w + bw), h, kStructBarrier, h, h, h, h);
        addStructStrip(i, s * (w + bw), bottomI, s * (w + bw), bottomN, s * (w + bw), h, s * (w + bw), h,
                       kStructConcrete, bottomI, h, bottomN, h);
    }
    if (isHigh)
        addStructStrip(i, -(w + bw), -1, -(w + bw), -1, w + bw, -1, w + bw, -1, kStructConcrete, -1, -1, -1, -1);
}

void SlipRoadBuilder::piers()
{
    const float length = along_[n_ - 1];
    if (!(length > 30))
        return;
    for (uint32_t p = 0; p < kMostSlipPiers; ++p) {
        const float d = 20 + 30 * float(p);
        if (!(d < length - 10))
            break;
        uint32_t o = 0;
        while (o + 2 < n_ && !(along_[o + 1] > d))
            ++o;
        const float t = (d - along_[o]) / std::max(along_[o + 1] - along_[o], 0.001f);
        const float px = x(o) + t * (x(o + 1) - x(o)), pz = z(o) + t * (z(o + 1) - z(o));
        const float py = y(o) + t * (y(o + 1) - y(o));
        const float ground = groundYAt_(px, pz);
        if ((ground - py) * mpu_ < high_)
            continue;
        addStructBox(mesh_, px, pz, tangents_[2 * size_t(o)], tangents_[2 * size_t(o) + 1], 0.8f / mpu_, 1.1f / mpu_,
                     ground + 0.5f / mpu_, py + 1 / mpu_, kStructConcrete, false, false);
        ++stats_.piers;
    }
}

void SlipRoadBuilder::build()
{
    findRuns();
    for (uint32_t i = 0; i + 1 < n_; i = next_[i])
        run(i, next_[i]);
    piers();
}

} // namespace

void buildSlipRoads(const std::vector<CitySlipRoad>& slipRoads, float metresPerUnit, const RoadSection& motorway,
                    const StructGroundY& groundYAt, StructMesh& mesh, CityMotorwayStats& stats)
{
    for (const CitySlipRoad& road : slipRoads) {
        if (road.points.size() / 3 < 2)
            continue;
        ++stats.slipRoads;
        SlipRoadBuilder(road, metresPerUnit, motorway, groundYAt, mesh, stats).build();
    }
    stats.triangles = mesh.triangleCount();
}

} // namespace qv
