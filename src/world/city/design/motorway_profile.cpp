#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/title_faces.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace qv {

namespace {

constexpr float kSpanReachMetres = 60;  // a raised stretch reaches this far past a span's approach
constexpr float kShortestCrossing = 30; // metres of water, with the points either side
constexpr float kLeastPierSpacing = 50; // metres between water piers
constexpr float kPierSpacingOfSpan = 1.2f;
constexpr float kRaisedAbove = 0.5f; // metres above the profile a raised point must stand

// The water of a tile kind: its plain faces whose cover is water, by the plane area they hold
// of all its plain faces, and the mean height of their corners (map units up).
struct KindWater {
    bool water = false;
    bool anyWaterFace = false;
    float level = 0;
};

double planeTriangle(const TerrainKind& kind, uint8_t a, uint8_t b, uint8_t c)
{
    const auto& p = kind.vertices[a];
    const auto& q = kind.vertices[b];
    const auto& r = kind.vertices[c];
    return std::fabs(double(q[0] - p[0]) * (r[2] - p[2]) - double(q[2] - p[2]) * (r[0] - p[0])) * 0.5;
}

KindWater kindWater(const TerrainKind& kind)
{
    KindWater out;
    double plain = 0, wet = 0, heights = 0;
    uint32_t corners = 0;
    for (const TerrainQuad& face : kind.quads) {
        if (face.raise != kRaisePlain || !cornersInKind(kind, face))
            continue;
        const auto& c = face.corners;
        const double area = planeTriangle(kind, c[0], c[1], c[2]) + planeTriangle(kind, c[1], c[2], c[3]);
        plain += area;
        if (face.cover != kCoverWater)
            continue;
        wet += area;
        for (uint8_t corner : c)
            heights -= kind.vertices[corner][1];
        corners += 4;
    }
    out.water = !kind.quads.empty() && wet > plain * 0.5;
    out.anyWaterFace = corners > 0;
    out.level = corners > 0 ? float(heights / corners) : 0;
    return out;
}

// What a design line's point stands on.
struct PointGround {
    bool exposed = false;       // over water or off the title's map: the crossings' ground
    float level = 0;            // where exposed: the surface's height, map units up
    std::optional<float> known; // a height the line follows, metres up
};

// The mean of values[i - reach .. i + reach], indexes held inside the list.
float windowMean(const std::vector<float>& values, size_t i, int64_t reach)
{
    const int64_t n = int64_t(values.size());
    float sum = 0;
    for (int64_t k = int64_t(i) - reach; k <= int64_t(i) + reach; ++k)
        sum += values[size_t(std::clamp<int64_t>(k, 0, n - 1))];
    return sum / float(2 * reach + 1);
}

// Heights at every point from the known ones: held before the first and after the last,
// linear by the metres along between them; 0 everywhere when none is known.
std::vector<float> fillHeights(const std::vector<PointGround>& ground, const std::vector<float>& along)
{
    const size_t n = ground.size();
    std::vector<float> heights(n, 0);
    std::optional<size_t> previous;
    for (size_t i = 0; i < n; ++i) {
        if (!ground[i].known)
            continue;
        const float h = *ground[i].known;
        if (!previous) {
            std::fill(heights.begin(), heights.begin() + ptrdiff_t(i), h);
        } else {
            const float h0 = *ground[*previous].known;
            const float span = std::max(along[i] - along[*previous], 0.001f);
            for (size_t k = *previous + 1; k < i; ++k)
                heights[k] = h0 + (h - h0) * (along[k] - along[*previous]) / span;
        }
        heights[i] = h;
        previous = i;
    }
    if (previous)
        std::fill(heights.begin() + ptrdiff_t(*previous) + 1, heights.end(), *ground[*previous].known);
    return heights;
}

} // namespace

void CityDesigner::collectTitleBridges()
{
    titleBridges.clear();
    if (terrain == nullptr || city == nullptr)
        return;
    const TerrainSet& t = *terrain;
    for (uint32_t row = 0; row < t.grid_height; ++row)
        for (uint32_t column = 0; column < t.grid_width; ++column) {
            const int32_t index = cityKindAt(int32_t(column), int32_t(row));
            if (index < 0 || size_t(index) >= city->kinds.size())
                continue;
            const uint32_t code = t.mapKind(column, row);
            const CityKind& kind = city->kinds[size_t(index)];
            if (kind.bridge == 0 || !t.validKind(code))
                continue;
            const KindWater water = kindWater(t.kinds[code - 1]);
            if (!water.anyWaterFace)
                continue;
            float top = -1e30f;
            const CityRoad* deck = nullptr;
            const size_t first = std::min<size_t>(kind.firstRoad, city->roads.size());
            const size_t last = std::min<size_t>(first + kind.roadCount, city->roads.size());
            for (size_t i = first; i < last; ++i) {
                const CityRoad& road = city->roads[i];
                if (road.deck == 0 || isMotorwayWidth(*city, road.width))
                    continue;
                const float roadTop = std::max(-road.y0, -road.y1);
                if (roadTop > top) {
                    top = roadTop;
                    deck = &road;
                }
            }
            if (deck == nullptr)
                continue;
            const float length = std::max(std::hypot(deck->x1 - deck->x0, deck->z1 - deck->z0), 0.001f);
            titleBridges.push_back({(float(int64_t(column) + t.origin_x) + 0.5f) * t.cell,
                                    (float(int64_t(row) + t.origin_z) + 0.5f) * t.cell, top, water.level,
                                    (deck->x1 - deck->x0) / length, (deck->z1 - deck->z0) / length,
                                    deck->width * 0.5f / units, int32_t(column), int32_t(row), code});
        }
}

void CityDesigner::profileMotorway()
{
    CityPlan& p = *plan;
    raisedStretches.assign(p.designLines.size(), {});
    if (terrain == nullptr || city == nullptr)
        return;
    const TerrainSet& t = *terrain;
    const RoadSection& section = city->motorway;
    std::vector<std::optional<KindWater>> kinds(t.kinds.size());
    const auto groundLevel = [&](float x, float z) {
        return groundHeight ? groundHeight(x * units, z * units) / units : 0.0f;
    };

    // What the point (map units) stands on.
    const auto groundAt = [&](float x, float z) {
        PointGround g;
        const double column = std::floor(double(x) / t.cell) - t.origin_x;
        const double row = std::floor(double(z) / t.cell) - t.origin_z;
        const bool onMap = column >= 0 && row >= 0 && column < double(t.grid_width) && row < double(t.grid_height) &&
                           t.map.size() >= size_t(t.grid_width) * t.grid_height;
        const uint32_t code = onMap ? t.mapKind(uint32_t(column), uint32_t(row)) : 0;
        if (!t.validKind(code)) {
            g.exposed = true;
            g.level = groundLevel(x, z);
            return g;
        }
        std::optional<KindWater>& water = kinds[code - 1];
        if (!water)
            water = kindWater(t.kinds[code - 1]);
        if (water->water) {
            g.exposed = true;
            g.level = water->anyWaterFace ? water->level : groundLevel(x, z);
            return g;
        }
        const int32_t index = cityKindAt(int32_t(column), int32_t(row));
        if (index >= 0 && size_t(index) < city->kinds.size()) {
            g.known = -city->kinds[size_t(index)].base * units;
        } else if (groundHeight) {
            const bool wet = isWater ? isWater(x * units, z * units)
                                     : cellClassAt(x * units, z * units) == PlanCell::water;
            if (!wet)
                g.known = groundHeight(x * units, z * units);
        }
        return g;
    };

    for (size_t m = 0; m < p.designLines.size(); ++m) {
        DesignLine& line = p.designLines[m];
        const size_t n = line.points.size() / 3;
        if (n < 2)
            continue;
        if (line.pointFlags.size() != n)
            line.pointFlags.assign(n, kLevelAtGrade);
        std::vector<uint8_t>& flags = line.pointFlags;
        line.crossings.clear();
        std::vector<float> along(n, 0);
        std::vector<PointGround> ground(n);
        for (size_t i = 0; i < n; ++i) {
            const float x = line.points[3 * i], z = line.points[3 * i + 1];
            if (i > 0)
                along[i] = along[i - 1] + std::hypot(x - line.points[3 * i - 3], z - line.points[3 * i - 2]) * units;
            ground[i] = groundAt(x, z);
        }
        const std::vector<float> heights = fillHeights(ground, along);
        std::vector<float> prof(n);
        for (size_t i = 0; i < n; ++i)
            prof[i] = windowMean(heights, i, 3) + section.fillThreshold;
        std::vector<float> prof2 = prof;
        const auto ownHeight = [&](size_t i) { return -line.points[3 * i + 2] * units; };

        // Ramps up to each suspension span at the span's grade, and the stretch kept raised.
        for (size_t w = 0; w < n; ++w) {
            if (flags[w] != kLevelSuspension || (w > 0 && flags[w - 1] == kLevelSuspension))
                continue;
            size_t e = w;
            while (e + 1 < n && flags[e + 1] == kLevelSuspension)
                ++e;
            const float hs = ownHeight(w), he = ownHeight(e);
            const float spanLength = std::max(along[e] - along[w], 0.001f);
            for (size_t i = 0; i < n; ++i) {
                if (i < w)
                    prof2[i] = std::max(prof2[i], hs - section.spanGrade * (along[w] - along[i]));
                else if (i <= e)
                    prof2[i] = hs + (he - hs) * (along[i] - along[w]) / spanLength;
                else
                    prof2[i] = std::max(prof2[i], he - section.spanGrade * (along[i] - along[e]));
            }
            float before = 0, after = 0;
            for (size_t c = 1; c <= w; ++c) {
                before = std::max(hs - prof[w - c], 0.0f) / section.spanGrade;
                if (along[w] - along[w - c] >= before)
                    break;
            }
            for (size_t c = 1; e + c < n; ++c) {
                after = std::max(he - prof[e + c], 0.0f) / section.spanGrade;
                if (along[e + c] - along[e] >= after)
                    break;
            }
            raisedStretches[m].emplace_back(along[w] - before - (section.spanApproach + kSpanReachMetres),
                                            along[e] + after + (section.spanApproach + kSpanReachMetres));
        }

        // Level decks where the line crosses water near one of the title's bridges, at the
        // title's height of deck over water, with ramps at the crossing grade either side.
        std::vector<uint8_t> raised(n, 0);
        for (size_t i = 0; i < n; ++i) {
            if (!ground[i].exposed || flags[i] == kLevelSuspension)
                continue;
            size_t g = i;
            while (g + 1 < n && ground[g + 1].exposed && flags[g + 1] != kLevelSuspension)
                ++g;
            const size_t s = i == 0 ? 0 : i - 1, e = g + 1 == n ? g : g + 1;
            i = g;
            const float midX = (line.points[3 * s] + line.points[3 * e]) * 0.5f;
            const float midZ = (line.points[3 * s + 1] + line.points[3 * e + 1]) * 0.5f;
            const TitleBridgeCell* cell = nullptr;
            float best = section.bridgeSearch / units;
            for (const TitleBridgeCell& c : titleBridges) {
                const float d = std::hypot(c.x - midX, c.z - midZ);
                if (d < best) {
                    best = d;
                    cell = &c;
                }
            }
            if (cell == nullptr || !(along[e] - along[s] >= kShortestCrossing))
                continue;
            WaterCrossing crossing;
            measureTitleBridge(crossing, *cell);
            crossing.start = along[s];
            crossing.end = along[e];
            float levels = 0;
            uint32_t exposed = 0;
            for (size_t k = s; k <= e; ++k)
                if (ground[k].exposed) {
                    levels += ground[k].level;
                    ++exposed;
                }
            const float surface = exposed > 0 ? levels / float(exposed) : cell->waterLevel;
            const float deck = (cell->deckTop - cell->waterLevel + surface) * units;
            for (size_t k = 0; k < n; ++k) {
                if (k >= s && k <= e) {
                    prof2[k] = deck;
                    // A span's end that borders the water keeps its own level.
                    if (flags[k] != kLevelSuspension)
                        flags[k] = kLevelWater;
                    continue;
                }
                const float ramp = deck - section.crossingGrade * (k < s ? along[s] - along[k] : along[k] - along[e]);
                if (prof2[k] < ramp) {
                    prof2[k] = ramp;
                    raised[k] = 1;
                }
            }
            line.crossings.push_back(crossing);
            ++p.stats.titleBridgeCrossings;
            if (!crossing.deckFromTitle)
                ++p.stats.plainGirders;
            const float piers = std::ceil((crossing.end - crossing.start) /
                                          std::max(crossing.titleSpan * kPierSpacingOfSpan, kLeastPierSpacing)) -
                                1;
            p.stats.waterPiers += piers > 0 ? uint32_t(std::min(piers, 1e9f)) : 0;
        }

        for (size_t i = 0; i < n; ++i) {
            const bool fixed = flags[i] == kLevelSuspension || flags[i] == kLevelWater;
            const float final = fixed ? prof2[i] : std::max(windowMean(prof2, i, 2), prof[i]);
            if (raised[i] != 0 && flags[i] == kLevelAtGrade && final > prof[i] + kRaisedAbove)
                flags[i] = kLevelRaised;
            line.points[3 * i + 2] = -final / units;
        }
    }
}

} // namespace qv
