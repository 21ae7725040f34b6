// The plan's suspension bridges built as structure geometry: two cables over the towers with
// their hangers, back stays down to two anchor blocks, and at each tower point a new portal
// tower or a saddle on the title's own tower.

#include "world/stage_build/city_build.h"

#include "world/city/plan/city_plan.h"
#include "world/city/plan/city_queries.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/road_section.h"
#include "world/city/structures/city_struct_result.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qv {

namespace {

constexpr size_t kVertexFloats = 12;
constexpr size_t kMark = 11;
constexpr uint32_t kCable = kStructCable;

struct Planar {
    float x = 0;
    float z = 0;
};

// One bridge's geometry and the heights it is built from.
class SuspensionBuilder {
public:
    SuspensionBuilder(std::vector<Planar> points, float units, float givenHalfWidth, PointQuery deck,
                      PointQuery titleTop, const StructGroundY& ground, StructMesh& mesh, CityStructResult& result,
                      std::optional<float> lineHalfWidth, PointQuery endSurface)
        : p_(std::move(points)), units_(units), t_(1 / units), deck_(std::move(deck)), top_(std::move(titleTop)),
          ground_(ground), mesh_(mesh), result_(result), lineHalfWidth_(lineHalfWidth),
          endSurface_(std::move(endSurface))
    {
        w_ = givenHalfWidth >= 0 ? givenHalfWidth : lineHalfWidth ? *lineHalfWidth + 0.18f : 38.0f;
    }

    void build();

private:
    StructPoint at(Planar p, float lateral, float y) const
    {
        return {p.x + lateral * n_.x * t_, y, p.z + lateral * n_.z * t_};
    }
    void towers();
    void cable(Planar a, float top0, Planar b, float top1, float lowest, float side);
    void backStay(size_t end, size_t neighbour, float side);

    std::vector<Planar> p_;
    float units_;
    float t_;
    PointQuery deck_;
    PointQuery top_;
    const StructGroundY& ground_;
    StructMesh& mesh_;
    CityStructResult& result_;
    std::optional<float> lineHalfWidth_;
    PointQuery endSurface_; // empty without a carried line
    float w_ = 38;
    Planar n_;
    std::vector<float> d_;
    std::vector<float> towerTop_;
};

void SuspensionBuilder::build()
{
    ++result_.suspensionBridges;
    const size_t n = p_.size();
    const float cx = p_[n - 1].x - p_[0].x, cz = p_[n - 1].z - p_[0].z;
    const float chord = std::max(std::hypot(cx, cz), 1e-6f);
    n_ = {-cz / chord, cx / chord};
    float span = 0;
    for (size_t i = 0; i < n; ++i) {
        d_.push_back(deck_(p_[i].x, p_[i].z));
        if (i + 1 < n)
            span = std::max(span, std::hypot(p_[i + 1].x - p_[i].x, p_[i + 1].z - p_[i].z) * units_);
    }
    result_.mainSpan = span;
    towers();
    for (float side : {-1.0f, 1.0f}) {
        for (size_t i = 0; i + 1 < n; ++i) {
            const Planar mid = {(p_[i].x + p_[i + 1].x) / 2, (p_[i].z + p_[i + 1].z) / 2};
            cable(p_[i], towerTop_[i], p_[i + 1], towerTop_[i + 1], deck_(mid.x, mid.z) - 6 * t_, side);
        }
        backStay(0, 1, side);
        backStay(n - 1, n - 2, side);
    }
}

void SuspensionBuilder::towers()
{
    const float t = t_, W = w_;
    for (size_t i = 0; i < p_.size(); ++i) {
        const Planar p = p_[i];
        const float A = top_(p.x, p.z), D = d_[i];
        if (A < D - 60 * t) {
            const float T = A + 4 * t;
            towerTop_.push_back(T);
            if (!endSurface_)
                continue;
            for (float s : {-1.0f, 1.0f}) {
                const auto surface = [&](float u) {
                    return endSurface_(p.x + s * u * n_.x * t, p.z + s * u * n_.z * t);
                };
                if (!(surface(W) >= T + 8 * t))
                    continue;
                float found = -1;
                for (float u = W; u > 0; u -= 1)
                    if (surface(u) < T + 8 * t) {
                        found = u;
                        break;
                    }
                if (!(found > 0))
                    continue;
                const float K = std::max(found - 3, 0.0f);
                const float middle = s * ((W + 2 + K) / 2) * t;
                addStructBox(mesh_, p.x + middle * n_.x, p.z + middle * n_.z, n_.x, n_.z, (W + 2 - K) / 2 * t, 4 * t,
                             T + 7 * t, T + 0.65f * t, kStructConcrete, true, true);
                ++result_.saddles;
            }
            continue;
        }
        const float span = result_.mainSpan;
        const float T = D - std::max(span / 8.5f, 110.0f) * t;
        towerTop_.push_back(T);
        ++result_.towersBuilt;
        const float G = ground_(p.x, p.z) + 10 * t;
        for (float s : {-1.0f, 1.0f})
            addStructBeam(mesh_, at(p, s * (W + 6), G), at(p, s * (W + 1), T), 4 * t, kStructConcrete);
        const float beams[3][3] = {{W + 1.5f, T + 4 * t, 3 * t},
                                   {W + 3.75f, D - (D - T) * 0.45f, 3 * t},
                                   {W + 5, D + 12 * t, 4 * t}};
        for (const auto& b : beams)
            addStructBeam(mesh_, at(p, -b[0], b[1]), at(p, b[0], b[1]), b[2], kStructConcrete);
    }
}

void SuspensionBuilder::cable(Planar a, float top0, Planar b, float top1, float lowest, float side)
{
    const float t = t_, W = w_;
    const float length = std::hypot(b.x - a.x, b.z - a.z);
    const int32_t segments = std::max(int32_t(length * units_ / 20), 8);
    const float sag = (lowest - (top0 + top1) / 2) * 4;
    const float o = side * W;
    StructPoint previous = at(a, o, top0);
    for (int32_t i = 1; i <= segments; ++i) {
        const float f = float(i) / float(segments);
        const float y = sag * f * (1 - f) + top0 + (top1 - top0) * f;
        const Planar centre = {a.x + (b.x - a.x) * f, a.z + (b.z - a.z) * f};
        const StructPoint point = at(centre, o, y);
        addStructBeam(mesh_, previous, point, 0.65f * t, kCable);
        previous = point;
        if (i == segments)
            continue;
        const float Dh = deck_(centre.x, centre.z);
        if (!(Dh - y > 2 * t))
            continue;
        const StructPoint foot = at(centre, o, Dh);
        if (endSurface_ && endSurface_(foot[0], foot[2]) < Dh - 2 * t) {
            ++result_.hangersLeftOut;
            continue;
        }
        addStructBeam(mesh_, point, foot, 0.18f * t, kCable);
        ++result_.hangers;
    }
}

void SuspensionBuilder::backStay(size_t end, size_t neighbour, float side)
{
    const float t = t_, W = w_;
    const Planar tower = p_[end], other = p_[neighbour];
    const float ex = tower.x - other.x, ez = tower.z - other.z;
    const float apart = std::hypot(ex, ez);
    const Planar e = {ex / std::max(apart, 1e-6f), ez / std::max(apart, 1e-6f)};
    const float reach = std::min(450 * t, apart / 4);
    const Planar q = {tower.x + e.x * reach, tower.z + e.z * reach};
    const float Y = ground_(q.x, q.z) - 3 * t;
    float w = lineHalfWidth_ ? std::max(*lineHalfWidth_ + 12, W) : W;
    if (w < 0)
        w = W;
    const float T = towerTop_[end];
    const int32_t segments = std::max(int32_t(std::hypot(q.x - tower.x, q.z - tower.z) * units_ / 20), 8);
    StructPoint previous = at(tower, side * W, T);
    for (int32_t k = 1; k <= segments; ++k) {
        const float f = float(k) / float(segments);
        const float lateral = W + (w - W) * f;
        const Planar centre = {tower.x + (q.x - tower.x) * f, tower.z + (q.z - tower.z) * f};
        const StructPoint point = at(centre, side * lateral, T + (Y - T) * f + 0.16f * reach * f * (1 - f));
        addStructBeam(mesh_, previous, point, 0.65f * t, kCable);
        previous = point;
    }
    const Planar c0 = {q.x + side * w * n_.x * t, q.z + side * w * n_.z * t};
    const Planar across = {-e.z, e.x};
    const auto corner = [&](float along, float lateral, float y) {
        return StructPoint{c0.x + along * t * e.x + lateral * t * across.x, y,
                           c0.z + along * t * e.z + lateral * t * across.z};
    };
    const float bottom = Y + 4 * t, top = Y - 10 * t;
    const float corners[4][2] = {{14, 9}, {-14, 9}, {-14, -9}, {14, -9}};
    for (size_t k = 0; k < 4; ++k) {
        const auto& a = corners[k];
        const auto& b = corners[(k + 1) % 4];
        addStructQuad(mesh_, corner(a[0], a[1], bottom), corner(b[0], b[1], bottom), corner(b[0], b[1], top),
                      corner(a[0], a[1], top), kStructConcrete);
    }
    addStructQuad(mesh_, corner(14, 9, top), corner(-14, 9, top), corner(-14, -9, top), corner(14, -9, top),
                  kStructConcrete);
}

// The terrain cell of a world point, or none off the grid.
std::optional<size_t> cellAt(const TerrainSet& terrain, float x, float z)
{
    const double column = std::floor(double(x) / terrain.cell) - terrain.origin_x;
    const double row = std::floor(double(z) / terrain.cell) - terrain.origin_z;
    if (!(column >= 0 && row >= 0 && column < terrain.grid_width && row < terrain.grid_height))
        return std::nullopt;
    return size_t(row) * terrain.grid_width + size_t(column);
}

} // namespace

void CityBuild::citySuspensions(const TerrainSet& terrain, TerrainGround& ground, CitySet& city,
                                const StructGroundY& groundY, const std::vector<DesignLine>& lines,
                                CityStructResult& result)
{
    const float units = terrain.units > 0 ? terrain.units : city.units;
    const float t = 1 / units;
    for (const std::vector<float>& list : city.suspensions) {
        std::vector<Planar> points;
        for (size_t k = 0; 2 * k + 1 < list.size(); ++k)
            points.push_back({list[2 * k], list[2 * k + 1]});
        const float given = list.size() % 2 == 1 ? list.back() : -1.0f;
        if (points.size() < 2 || !(terrain.cell > 0))
            continue;

        std::vector<size_t> ends, crossed;
        for (const Planar& p : points)
            if (const auto cell = cellAt(terrain, p.x, p.z))
                ends.push_back(*cell);
        const auto listed = [](const std::vector<size_t>& cells, size_t cell) {
            return std::find(cells.begin(), cells.end(), cell) != cells.end();
        };
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Planar a = points[i], b = points[i + 1];
            const int64_t samples = 1 + int64_t(std::hypot(b.x - a.x, b.z - a.z) / 100);
            for (int64_t j = 0; j <= samples && samples < (int64_t(1) << 20); ++j) {
                const float f = float(j) / float(samples);
                const auto cell = cellAt(terrain, a.x + (b.x - a.x) * f, a.z + (b.z - a.z) * f);
                if (cell && !listed(ends, *cell) && !listed(crossed, *cell))
                    crossed.push_back(*cell);
            }
        }

        const DesignLine* carried = nullptr;
        for (const DesignLine& line : lines) {
            const size_t n = line.points.size() / 3;
            if (line.pointFlags.size() != n)
                continue;
            for (size_t k = 0; k < n && carried == nullptr; ++k)
                if (line.pointFlags[k] == kLevelSuspension &&
                    std::hypot(line.points[3 * k] - points[0].x, line.points[3 * k + 1] - points[0].z) * units <= 30)
                    carried = &line;
            if (carried != nullptr)
                break;
        }

        const PointQuery top = titleTopNear(terrain, units);
        if (carried != nullptr) {
            std::vector<uint8_t> handled(ground.buildingRanges.size() + 1, 0);
            const size_t vertices = ground.buildingVertices.size() / kVertexFloats;
            for (size_t cell : crossed) {
                const uint32_t m = cell < terrain.map.size() ? terrain.map[cell] & 0x1FFu : 0;
                if (m < 1 || m > ground.buildingRanges.size() || handled[m])
                    continue;
                handled[m] = 1;
                const std::array<uint32_t, 2> range = ground.buildingRanges[m - 1];
                if (range[1] <= 2)
                    continue;
                for (uint64_t offset = 0; offset + 2 < range[1]; offset += 3) {
                    const uint64_t first = uint64_t(range[0]) + offset;
                    if (first + 3 > vertices)
                        break;
                    float* v = &ground.buildingVertices[size_t(first) * kVertexFloats];
                    if (v[kMark] == 1)
                        continue;
                    for (size_t k = 0; k < 3; ++k)
                        v[k * kVertexFloats + kMark] = 2;
                    ++result.deckFacesDropped;
                }
            }
            std::vector<uint32_t> endCells;
            for (size_t cell : ends)
                endCells.push_back(uint32_t(cell));
            SuspensionBuilder(points, units, given, pathHeight(groundY, carried->points), top, groundY, result.mesh,
                              result, sectionHalfWidthWithWall(carried->section), surfaceInCells(terrain, endCells))
                .build();
            continue;
        }

        const Planar first = points.front(), last = points.back();
        const float length = std::hypot(last.x - first.x, last.z - first.z);
        const Planar d = {(last.x - first.x) / std::max(length, 1e-6f), (last.z - first.z) / std::max(length, 1e-6f)};
        std::vector<size_t> cells = crossed;
        cells.insert(cells.end(), ends.begin(), ends.end());
        for (size_t cell : cells) {
            const float cx = (float(cell % terrain.grid_width) + float(terrain.origin_x) + 0.5f) * terrain.cell;
            const float cz = (float(cell / terrain.grid_width) + float(terrain.origin_z) + 0.5f) * terrain.cell;
            const uint32_t m = cell < terrain.map.size() ? terrain.map[cell] & 0x1FFu : 0;
            const int64_t own = cell < city.cellKind.size() ? city.cellKind[cell] : -1;
            const int64_t title = m < city.kindMap.size() ? city.kindMap[m] : -1;
            for (int64_t index : {own, title}) {
                if (index < 0 || size_t(index) >= city.kinds.size())
                    continue;
                const CityKind& kind = city.kinds[size_t(index)];
                for (uint32_t b = 0; b < kind.buildingCount && size_t(kind.firstBuilding) + b < city.buildings.size();
                     ++b) {
                    CityBuilding& building = city.buildings[size_t(kind.firstBuilding) + b];
                    const bool styled = building.style < city.styles.size();
                    const uint8_t arch = styled ? city.styles[building.style].arch : 0;
                    if (!(building.height > 0) || !styled || (arch != kArchTower && arch != kArchBlock))
                        continue;
                    const float rx = cx + building.x - first.x, rz = cz + building.z - first.z;
                    const float along = rx * d.x + rz * d.z, across = std::fabs(rx * d.z - rz * d.x);
                    if (!(along > -150 * t && along < 150 * t + length && across < 60 * t))
                        continue;
                    const bool counted = building.halfWidth > 0;
                    building.halfWidth = 0;
                    building.halfDepth = 0;
                    if (counted)
                        ++result.boxesDropped;
                }
            }
        }
        const PointQuery titleDeck = deckHeight(terrain, city, units);
        const PointQuery flat = largeFlatSurface(terrain);
        const PointQuery deck = [titleDeck, flat, &groundY](float x, float z) {
            const float onDeck = titleDeck(x, z);
            if (onDeck < 1e29f)
                return onDeck;
            const float surface = flat(x, z);
            return surface < 1e29f ? surface : groundY(x, z);
        };
        SuspensionBuilder(points, units, given, deck, top, groundY, result.mesh, result, std::nullopt, {}).build();
    }
    result.motorway.triangles = result.mesh.triangleCount();
}

} // namespace qv
