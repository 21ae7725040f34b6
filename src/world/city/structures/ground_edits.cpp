#include "world/city/structures/ground_edits.h"

#include "world/city/plan/city_set.h"
#include "world/city/plan/segment_geometry.h"
#include "world/city/structures/city_struct_result.h"
#include "world/city/structures/motorway_bins.h"
#include "world/terrain/terrain_ground.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qv {

namespace {

constexpr size_t kVertexFloats = 12;
constexpr size_t kMark = 11;
// The cover texels under the motorway over dry ground read as urban.
constexpr uint8_t kUnderMotorway = kCoverUrban;

// The closest point of a segment to p, with its parameter and squared distance.
struct Nearest {
    float t = 0;
    float x = 0, z = 0;
    float d2 = 0;
};

Nearest nearestOn(float x0, float z0, float x1, float z1, float px, float pz)
{
    const SegmentPoint p = nearestOnSegment(px, pz, x0, z0, x1, z1);
    return {p.t, p.x, p.z, p.distance * p.distance};
}

template <typename Entry>
bool withinSegment(const Entry& e, float px, float pz, float reach)
{
    return nearestOn(e.x0, e.z0, e.x1, e.z1, px, pz).d2 <= reach * reach;
}

// The cells of the grid, and what the edits need of a cell.
class GroundEdits {
public:
    GroundEdits(const TerrainSet& terrain, TerrainGround& ground, CitySet& city, const MotorwayBins& bins,
                float metresPerUnit, float motorwayHalfWidth, CityStructResult& result)
        : t_(terrain), g_(ground), city_(city), bins_(bins), mpu_(metresPerUnit), hw_(motorwayHalfWidth),
          result_(result), reach_(std::max(51.9f, motorwayHalfWidth) + 14), side_(reach_ + 24)
    {}

    void run()
    {
        titleFaces();
        levelCorridor();
        keepUnderRoad();
        texelsUnder();
        waterUnderBridges();
        collapseBuildings();
    }

private:
    size_t cells() const { return std::min(bins_.axis.size(), size_t(t_.grid_width) * t_.grid_height); }
    uint32_t titleKind(size_t cell) const { return cell < t_.map.size() ? t_.map[cell] & 0x1FFu : 0; }
    float centreX(size_t cell) const { return (float(cell % t_.grid_width) + float(t_.origin_x) + 0.5f) * t_.cell; }
    float centreZ(size_t cell) const { return (float(cell / t_.grid_width) + float(t_.origin_z) + 0.5f) * t_.cell; }
    float metres(float m) const { return m / mpu_; }
    const CityKind* kindOf(int64_t index) const
    {
        return index >= 0 && size_t(index) < city_.kinds.size() ? &city_.kinds[size_t(index)] : nullptr;
    }
    int32_t mappedKind(uint32_t m) const { return m < city_.kindMap.size() ? city_.kindMap[m] : -1; }
    bool nearAxis(size_t cell, float x, float z, float reach) const
    {
        for (const AxisEntry& e : bins_.axis[cell])
            if (withinSegment(e, x, z, reach))
                return true;
        return false;
    }

    // Every node of a cell on the node grid, both edges included.
    template <typename Each>
    void eachNode(size_t cell, Each&& each) const
    {
        const uint32_t n = g_.heightsPerCell;
        const size_t k = cell % t_.grid_width, j = cell / t_.grid_width;
        for (uint32_t b = 0; b <= n; ++b)
            for (uint32_t a = 0; a <= n; ++a) {
                const size_t column = k * n + a, row = j * n + b;
                if (column >= g_.heightsAcross || row >= g_.heightsDown)
                    continue;
                const float x = (float(k) + float(t_.origin_x)) * t_.cell + float(a) / float(n) * t_.cell;
                const float z = (float(j) + float(t_.origin_z)) * t_.cell + float(b) / float(n) * t_.cell;
                each(row * g_.heightsAcross + column, column, row, x, z);
            }
    }
    bool nodeOnWater(size_t column, size_t row) const
    {
        if (g_.texelsAcross == 0 || g_.texelsDown == 0 || g_.heightsPerCell == 0)
            return false;
        const double n = g_.heightsPerCell, w = g_.texelsPerCell;
        const size_t u = std::min(size_t(double(column) / n * w), size_t(g_.texelsAcross) - 1);
        const size_t v = std::min(size_t(double(row) / n * w), size_t(g_.texelsDown) - 1);
        const size_t index = v * g_.texelsAcross + u;
        return index < g_.cover.size() && g_.cover[index] == kCoverWater;
    }
    float elevation(uint16_t value) const { return float(value) * g_.heightStep + g_.heightBase; }
    uint16_t code(float target) const
    {
        const float v = std::clamp((target - g_.heightBase) / g_.heightStep, 0.0f, 65535.0f);
        return std::isfinite(v) ? uint16_t(v) : uint16_t(0);
    }
    // The bilinear elevation of the heights at a world point.
    float elevationAt(const std::vector<uint16_t>& heights, float x, float z) const
    {
        const float n = float(g_.heightsPerCell);
        const auto held = [](float v, uint32_t size) {
            return std::isfinite(v) ? std::clamp(v, 0.0f, float(size) - 1.001f) : 0.0f;
        };
        const float gx = held((x / t_.cell - float(t_.origin_x)) * n, g_.heightsAcross);
        const float gz = held((z / t_.cell - float(t_.origin_z)) * n, g_.heightsDown);
        const uint32_t i = uint32_t(gx), j = uint32_t(gz);
        const uint32_t i1 = std::min(i + 1, g_.heightsAcross - 1), j1 = std::min(j + 1, g_.heightsDown - 1);
        const float fx = gx - float(i), fz = gz - float(j);
        const auto at = [&](uint32_t c, uint32_t r) { return elevation(heights[size_t(r) * g_.heightsAcross + c]); };
        return ((1 - fx) * at(i, j) + fx * at(i1, j)) * (1 - fz) + ((1 - fx) * at(i, j1) + fx * at(i1, j1)) * fz;
    }
    // Every cover texel inside a cell, with its centre.
    template <typename Each>
    void eachTexel(size_t cell, Each&& each)
    {
        const uint32_t w = g_.texelsPerCell;
        const size_t k = cell % t_.grid_width, j = cell / t_.grid_width;
        for (uint32_t l = 0; l < w; ++l)
            for (uint32_t m = 0; m < w; ++m) {
                const size_t column = k * w + m, row = j * w + l;
                if (column >= g_.texelsAcross || row >= g_.texelsDown ||
                    row * g_.texelsAcross + column >= g_.cover.size())
                    continue;
                const float x = (float(k) + float(t_.origin_x) + (float(m) + 0.5f) / float(w)) * t_.cell;
                const float z = (float(j) + float(t_.origin_z) + (float(l) + 0.5f) / float(w)) * t_.cell;
                each(g_.cover[row * g_.texelsAcross + column], x, z);
            }
    }
    bool heightsUsable() const
    {
        return g_.heightsPerCell > 0 && g_.heightsAcross > 0 && g_.heightsDown > 0 &&
               g_.heights.size() >= size_t(g_.heightsAcross) * g_.heightsDown;
    }

    void titleFaces();
    void levelCorridor();
    void keepUnderRoad();
    void texelsUnder();
    void waterUnderBridges();
    void collapseBuildings();

    const TerrainSet& t_;
    TerrainGround& g_;
    CitySet& city_;
    const MotorwayBins& bins_;
    float mpu_;
    float hw_;
    CityStructResult& result_;
    float reach_; // A, metres
    float side_;  // S, metres
};

void GroundEdits::titleFaces()
{
    std::vector<uint8_t> done(g_.buildingRanges.size() + 1, 0);
    const size_t vertices = g_.buildingVertices.size() / kVertexFloats;
    for (size_t cell = 0; cell < cells(); ++cell) {
        const uint32_t m = titleKind(cell);
        if (bins_.axis[cell].empty() || m == 0 || m >= city_.kindMap.size() || m > g_.buildingRanges.size() || done[m])
            continue;
        const CityKind* kind = kindOf(mappedKind(m));
        if (kind == nullptr)
            continue;
        std::vector<const CityRoad*> decks;
        float top = 1e30f;
        for (uint32_t r = 0; r < kind->roadCount && size_t(kind->firstRoad) + r < city_.roads.size(); ++r) {
            const CityRoad& road = city_.roads[size_t(kind->firstRoad) + r];
            const bool matches = std::any_of(city_.motorwayWidths.begin(), city_.motorwayWidths.end(),
                                             [&](float w) { return std::fabs(road.width - w) <= 0.06f; });
            if (road.deck && matches) {
                decks.push_back(&road);
                top = std::min(top, std::min(road.y0, road.y1));
            }
        }
        if (decks.empty())
            continue;
        done[m] = 1;
        const float cx = centreX(cell), cz = centreZ(cell);
        // Whether every vertex lies within the road margin of a matching deck road, or else
        // within the axis reach of the motorway.
        const auto close = [&](const float* v[3], float roadMargin, float axisReach) {
            return std::all_of(v, v + 3, [&](const float* p) {
                for (const CityRoad* road : decks)
                    if (nearestOn(road->x0, road->z0, road->x1, road->z1, p[0], p[2]).d2 <=
                        std::pow(metres(road->width * 0.5f + roadMargin), 2.0f))
                        return true;
                return nearAxis(cell, p[0] + cx, p[2] + cz, metres(axisReach));
            });
        };
        const std::array<uint32_t, 2> range = g_.buildingRanges[m - 1];
        for (uint64_t offset = 0; offset + 2 < range[1]; offset += 3) {
            const uint64_t first = uint64_t(range[0]) + offset;
            if (first + 3 > vertices)
                break;
            float* base = &g_.buildingVertices[size_t(first) * kVertexFloats];
            const float* v[3] = {base, base + kVertexFloats, base + 2 * kVertexFloats};
            if (std::any_of(v, v + 3, [](const float* p) { return p[kMark] >= 1.5f && p[kMark] <= 2.5f; }))
                continue;
            const bool raised = std::any_of(v, v + 3,
                                            [&](const float* p) { return (kind->base - p[1]) * mpu_ > 1.5f; });
            const bool high = std::any_of(v, v + 3, [&](const float* p) { return (top - p[1]) * mpu_ > 6; });
            if (high || !(raised ? close(v, 14, reach_) : close(v, 60, hw_ + 60)))
                continue;
            for (size_t k = 0; k < 3; ++k)
                base[k * kVertexFloats + kMark] = 2.0f;
            ++result_.facesDropped;
        }
    }
}

void GroundEdits::levelCorridor()
{
    if (!heightsUsable())
        return;
    const std::vector<uint16_t> before = g_.heights;
    const float level0 = g_.seaLevel + 1;
    const float reach = metres(reach_), side = metres(side_);
    for (size_t cell = 0; cell < cells(); ++cell) {
        const std::vector<AxisEntry>& axis = bins_.axis[cell];
        if (axis.empty())
            continue;
        eachNode(cell, [&](size_t node, size_t column, size_t row, float px, float pz) {
            std::optional<Nearest> best;
            float dx = 0, dz = 0;
            for (const AxisEntry& e : axis) {
                const Nearest n = nearestOn(e.x0, e.z0, e.x1, e.z1, px, pz);
                if (!best || n.d2 < best->d2) {
                    best = n;
                    const float size = std::max(std::hypot(e.x1 - e.x0, e.z1 - e.z0), 1e-6f);
                    dx = (e.x1 - e.x0) / size;
                    dz = (e.z1 - e.z0) / size;
                }
            }
            if (std::sqrt(best->d2) > reach || nodeOnWater(column, row))
                return;
            const float offset = dx * (pz - best->z) - dz * (px - best->x);
            float eL = elevationAt(before, best->x - side * dz, best->z + side * dx);
            float eR = elevationAt(before, best->x + side * dz, best->z - side * dx);
            if (eL <= level0) {
                if (eR <= level0)
                    return;
                eL = eR;
            } else if (eR <= level0) {
                eR = eL;
            }
            const float f = std::clamp(offset / (2 * side) + 0.5f, 0.0f, 1.0f);
            const float target = eR + (eL - eR) * f;
            if (std::fabs(elevation(before[node]) - target) * mpu_ < 2)
                return;
            g_.heights[node] = code(target);
            ++result_.nodesLevelled;
        });
    }
}

void GroundEdits::keepUnderRoad()
{
    if (!heightsUsable())
        return;
    float widest = 0;
    for (const auto& bin : bins_.footprint)
        for (const FootprintEntry& e : bin)
            widest = std::max(widest, e.halfWidth);
    const float s = t_.cell / float(g_.heightsPerCell);
    for (size_t cell = 0; cell < std::min(bins_.footprint.size(), size_t(t_.grid_width) * t_.grid_height); ++cell) {
        const std::vector<FootprintEntry>& entries = bins_.footprint[cell];
        if (entries.empty())
            continue;
        eachNode(cell, [&](size_t node, size_t column, size_t row, float px, float pz) {
            float best = std::pow(metres(widest) + s, 2.0f);
            std::optional<float> roadY;
            for (const FootprintEntry& e : entries) {
                if (e.underground > 0.5f)
                    continue;
                const Nearest n = nearestOn(e.x0, e.z0, e.x1, e.z1, px, pz);
                if (n.d2 < best && n.d2 < std::pow(metres(e.halfWidth) + s, 2.0f)) {
                    roadY = e.y0 + (e.y1 - e.y0) * n.t;
                    best = n.d2;
                }
            }
            if (!roadY)
                return;
            const float rE = -*roadY, nE = elevation(g_.heights[node]);
            if ((rE - nE) * mpu_ > 1 || nodeOnWater(column, row))
                return;
            const float cap = rE - metres(0.35f);
            if (nE > cap) {
                g_.heights[node] = code(cap);
                ++result_.nodesKeptUnder;
            }
        });
    }
}

void GroundEdits::texelsUnder()
{
    if (g_.texelsPerCell == 0)
        return;
    const float half = t_.cell * 0.5f * mpu_ / float(g_.texelsPerCell) + 1;
    for (size_t cell = 0; cell < std::min(bins_.footprint.size(), size_t(t_.grid_width) * t_.grid_height); ++cell) {
        const std::vector<FootprintEntry>& entries = bins_.footprint[cell];
        if (entries.empty())
            continue;
        eachTexel(cell, [&](uint8_t& texel, float x, float z) {
            if (texel == kCoverWater || texel == kUnderMotorway)
                return;
            for (const FootprintEntry& e : entries)
                if (withinSegment(e, x, z, metres(half + e.halfWidth))) {
                    texel = kUnderMotorway;
                    ++result_.texelsUnder;
                    return;
                }
        });
    }
}

void GroundEdits::waterUnderBridges()
{
    if (g_.texelsPerCell == 0)
        return;
    std::vector<int8_t> water(t_.kinds.size() + 1, -1);
    for (size_t cell = 0; cell < cells(); ++cell) {
        const uint32_t m = titleKind(cell);
        if (bins_.axis[cell].empty() || m == 0 || m > t_.kinds.size())
            continue;
        if (water[m] < 0)
            water[m] = titleModelWaterFraction(t_.kinds[m - 1]) > 0.5f ? 1 : 0;
        if (water[m] == 0)
            continue;
        eachTexel(cell, [&](uint8_t& texel, float x, float z) {
            if (texel != kCoverWater && nearAxis(cell, x, z, metres(hw_))) {
                texel = kCoverWater;
                ++result_.waterTexels;
            }
        });
    }
}

void GroundEdits::collapseBuildings()
{
    for (size_t cell = 0; cell < cells(); ++cell) {
        if (bins_.axis[cell].empty())
            continue;
        const int64_t own = cell < city_.cellKind.size() ? city_.cellKind[cell] : -1;
        const int64_t title = mappedKind(titleKind(cell));
        const float cx = centreX(cell), cz = centreZ(cell);
        for (int64_t index : {own, title}) {
            const CityKind* kind = kindOf(index);
            if (kind == nullptr)
                continue;
            for (uint32_t b = 0; b < kind->buildingCount && size_t(kind->firstBuilding) + b < city_.buildings.size();
                 ++b) {
                CityBuilding& building = city_.buildings[size_t(kind->firstBuilding) + b];
                const uint8_t arch = building.style < city_.styles.size() ? city_.styles[building.style].arch : 8;
                if (!(building.height > 0) || (arch != kArchTower && arch != kArchBlock) || building.height * mpu_ > 30)
                    continue;
                if (nearAxis(cell, cx + building.x, cz + building.z, metres(hw_ + 20))) {
                    building.halfWidth = 0;
                    building.halfDepth = 0;
                    ++result_.boxesDropped;
                }
            }
        }
    }
}

} // namespace

void editGroundUnderMotorway(const TerrainSet& terrain, TerrainGround& ground, CitySet& city, const MotorwayBins& bins,
                             float metresPerUnit, float motorwayHalfWidth, CityStructResult& result)
{
    if (terrain.grid_width == 0 || !(terrain.cell > 0))
        return;
    GroundEdits(terrain, ground, city, bins, metresPerUnit, motorwayHalfWidth, result).run();
}

void takeUpDeckVehicles(const TerrainSet& terrain, CitySet& city, const MotorwayBins& bins, float metresPerUnit,
                        CityStructResult& result)
{
    const size_t cells = std::min(bins.axis.size(), size_t(terrain.grid_width) * terrain.grid_height);
    if (cells == 0 || !(terrain.cell > 0))
        return;
    const float reach = 70 / metresPerUnit;
    // The motorway's height at a point: the nearest axis segment within 70 m of its cell.
    const auto roadY = [&](float x, float z) -> std::optional<float> {
        const double column = std::floor(double(x) / terrain.cell) - terrain.origin_x;
        const double row = std::floor(double(z) / terrain.cell) - terrain.origin_z;
        if (!(column >= 0 && row >= 0 && column < terrain.grid_width && row < terrain.grid_height))
            return std::nullopt;
        std::optional<Nearest> best;
        std::optional<float> y;
        for (const AxisEntry& e : bins.axis[size_t(row) * terrain.grid_width + size_t(column)]) {
            const Nearest n = nearestOn(e.x0, e.z0, e.x1, e.z1, x, z);
            if (n.d2 <= reach * reach && (!best || n.d2 < best->d2)) {
                best = n;
                y = e.y0 + (e.y1 - e.y0) * n.t;
            }
        }
        return y;
    };
    std::vector<uint8_t> visited(city.kinds.size(), 0);
    for (size_t cell = 0; cell < cells; ++cell) {
        if (bins.axis[cell].empty())
            continue;
        int64_t index = cell < city.cellKind.size() ? city.cellKind[cell] : -1;
        if (index < 0 || size_t(index) >= city.kinds.size()) {
            const uint32_t m = cell < terrain.map.size() ? terrain.map[cell] & 0x1FFu : 0;
            index = m < city.kindMap.size() ? city.kindMap[m] : -1;
            if (index < 0 || size_t(index) >= city.kinds.size() || visited[size_t(index)])
                continue;
            visited[size_t(index)] = 1;
        }
        const CityKind& kind = city.kinds[size_t(index)];
        const float cx = (float(cell % terrain.grid_width) + float(terrain.origin_x) + 0.5f) * terrain.cell;
        const float cz = (float(cell / terrain.grid_width) + float(terrain.origin_z) + 0.5f) * terrain.cell;
        const uint32_t onDecks = std::min(kind.vehiclesOnDecks, kind.vehicleCount);
        for (uint32_t v = 0; v < onDecks && size_t(kind.firstVehicle) + v < city.vehicles.size(); ++v) {
            CityVehicle& vehicle = city.vehicles[size_t(kind.firstVehicle) + v];
            if (!(vehicle.mode >= 1.5f))
                continue;
            const float x0 = cx + vehicle.x, z0 = cz + vehicle.z;
            const std::optional<float> y0 = roadY(x0, z0);
            if (!y0)
                continue;
            const std::optional<float> y1 = roadY(x0 + vehicle.length * vehicle.dirX,
                                                  z0 + vehicle.length * vehicle.dirZ);
            if (!y1)
                continue;
            const float tolerance = 0.5f / metresPerUnit;
            if (std::fabs(*y0 - vehicle.yStart) <= tolerance && std::fabs(*y1 - vehicle.yEnd) <= tolerance)
                continue;
            vehicle.yStart = *y0;
            vehicle.yEnd = *y1;
            ++result.vehiclesTakenUp;
        }
    }
}

float titleModelWaterFraction(const TerrainKind& model)
{
    double total = 0, water = 0;
    const auto area = [&](uint8_t a, uint8_t b, uint8_t c) {
        const auto& p = model.vertices[a];
        const auto& q = model.vertices[b];
        const auto& r = model.vertices[c];
        return std::fabs(double(q[0] - p[0]) * (r[2] - p[2]) - double(q[2] - p[2]) * (r[0] - p[0])) * 0.5;
    };
    for (const TerrainQuad& face : model.quads) {
        const auto& c = face.corners;
        if (std::any_of(c.begin(), c.end(), [&](uint8_t i) { return i >= model.vertices.size(); }))
            continue;
        const double a = area(c[0], c[1], c[2]) + area(c[1], c[2], c[3]);
        total += a;
        if (face.cover == kCoverWater)
            water += a;
    }
    return total > 0 ? float(water / total) : 0.0f;
}

} // namespace qv
