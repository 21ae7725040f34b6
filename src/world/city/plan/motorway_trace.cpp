#include "world/city/plan/motorway_trace.h"
#include "world/city/plan/city_plan.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/polyline.h"
#include "world/city/plan/segment_geometry.h"
#include "world/terrain/terrain_set.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace qv {

namespace {

// Distances in map units unless named in metres.
constexpr float kBorderBand = 3;       // an end this near a cell's border lies on it
constexpr float kClusterReach = 450;   // border points nearer than this to a cluster's mean join it
constexpr float kNodeSnap = 40;        // crossing points nearer than this to a node are that node
constexpr float kFillStepMetres = 30;  // a link longer than this gains points between its nodes
constexpr float kEndReachMetres = 40;  // an end's direction is taken over this much of its chain
constexpr float kFacing = 0.7f;        // least cosine of two ends that face each other
constexpr float kGapOpenMetres = 8;    // a gap longer than this must run along both ends
constexpr float kGapAlong = 0.5f;      // least cosine of the gap with each end's direction
constexpr int kMostJoins = 256;        // passes of the join search
constexpr float kRoughTolerance = 2;   // metres, the first thinning
constexpr float kFineTolerance = 0.5f; // metres, the thinning after the corner cutting
constexpr int kCornerPasses = 4;       // of cutting each corner at a quarter and three quarters
constexpr float kOverlapMetres = 12;   // a point this near a kept line lies on it
// A line with four of every five of its samples on lines already kept is dropped.
constexpr uint32_t kOverlapShare = 4;
constexpr uint32_t kOverlapOf = 5;
// The points filled in between two nodes: a map's links are a cell or so long, and the cap
// keeps a terrain of absurd measures from asking for endless points.
constexpr double kMostFillPoints = 4096;

struct Crossing {
    PlanPoint a;
    PlanPoint b;
};

// A chain holds (x, height, z) triples in map units, the height the title's y.
using Chain = std::vector<float>;

PlanPoint chainPoint(const Chain& chain, size_t i)
{
    return {chain[3 * i], chain[3 * i + 2]};
}

} // namespace

std::vector<DeckPiece> motorwayDecks(const TerrainSet& terrain, const CitySet& city)
{
    std::vector<DeckPiece> decks;
    if (terrain.map.size() < size_t(terrain.grid_width) * terrain.grid_height)
        return decks;
    for (uint32_t row = 0; row < terrain.grid_height; ++row)
        for (uint32_t column = 0; column < terrain.grid_width; ++column) {
            const uint32_t code = terrain.mapKind(column, row);
            if (code == 0 || code >= city.kindMap.size() || city.kindMap[code] < 0 ||
                size_t(city.kindMap[code]) >= city.kinds.size())
                continue;
            const CityKind& kind = city.kinds[size_t(city.kindMap[code])];
            const float cx = (float(int64_t(column) + terrain.origin_x) + 0.5f) * terrain.cell;
            const float cz = (float(int64_t(row) + terrain.origin_z) + 0.5f) * terrain.cell;
            const size_t first = std::min<size_t>(kind.firstRoad, city.roads.size());
            const size_t last = std::min<size_t>(first + kind.roadCount, city.roads.size());
            for (size_t i = first; i < last; ++i) {
                const CityRoad& road = city.roads[i];
                if (road.deck != 0 && isMotorwayWidth(city, road.width))
                    decks.push_back({cx + road.x0, cz + road.z0, road.y0, cx + road.x1, cz + road.z1, road.y1,
                                     road.width, kind.base});
            }
        }
    return decks;
}

namespace {

// Where the motorway passes through each map cell: from border to border, from a border to
// its farthest inner end (a dead end), or from every border to their centroid (a junction).
std::vector<Crossing> cellCrossings(const TerrainSet& terrain, const std::vector<DeckPiece>& decks)
{
    const uint32_t w = terrain.grid_width, h = terrain.grid_height;
    std::vector<std::vector<uint32_t>> cells(size_t(w) * h);
    for (uint32_t i = 0; i < decks.size(); ++i) {
        const DeckPiece& d = decks[i];
        const double column = std::floor(double(d.x0 + d.x1) * 0.5 / terrain.cell) - terrain.origin_x;
        const double row = std::floor(double(d.z0 + d.z1) * 0.5 / terrain.cell) - terrain.origin_z;
        if (column >= 0 && row >= 0 && column < double(w) && row < double(h))
            cells[size_t(row) * w + size_t(column)].push_back(i);
    }
    std::vector<Crossing> crossings;
    const float half = terrain.cell * 0.5f;
    for (uint32_t row = 0; row < h; ++row)
        for (uint32_t column = 0; column < w; ++column) {
            const std::vector<uint32_t>& list = cells[size_t(row) * w + column];
            if (list.empty())
                continue;
            const float cx = (float(int64_t(column) + terrain.origin_x) + 0.5f) * terrain.cell;
            const float cz = (float(int64_t(row) + terrain.origin_z) + 0.5f) * terrain.cell;
            struct Cluster {
                float sumX = 0;
                float sumZ = 0;
                uint32_t count = 0;
                PlanPoint mean() const { return {sumX / float(count), sumZ / float(count)}; }
            };
            std::vector<Cluster> clusters;
            std::vector<PlanPoint> inner;
            for (uint32_t i : list)
                for (const PlanPoint end : {PlanPoint{decks[i].x0, decks[i].z0}, PlanPoint{decks[i].x1, decks[i].z1}}) {
                    const bool border = std::fabs(std::fabs(end.x - cx) - half) < kBorderBand ||
                                        std::fabs(std::fabs(end.z - cz) - half) < kBorderBand;
                    if (!border) {
                        inner.push_back(end);
                        continue;
                    }
                    auto joined = std::find_if(clusters.begin(), clusters.end(), [&](const Cluster& c) {
                        return planeDistance(c.mean(), end) < kClusterReach;
                    });
                    if (joined == clusters.end())
                        joined = clusters.insert(clusters.end(), Cluster{});
                    joined->sumX += end.x;
                    joined->sumZ += end.z;
                    ++joined->count;
                }
            if (clusters.size() == 2) {
                crossings.push_back({clusters[0].mean(), clusters[1].mean()});
            } else if (clusters.size() == 1 && !inner.empty()) {
                const PlanPoint from = clusters[0].mean();
                PlanPoint farthest = inner[0];
                for (const PlanPoint& p : inner)
                    if (planeDistance(from, p) > planeDistance(from, farthest))
                        farthest = p;
                crossings.push_back({from, farthest});
            } else if (clusters.size() >= 3) {
                PlanPoint centroid;
                for (const Cluster& c : clusters) {
                    centroid.x += c.mean().x;
                    centroid.z += c.mean().z;
                }
                centroid.x /= float(clusters.size());
                centroid.z /= float(clusters.size());
                for (const Cluster& c : clusters)
                    crossings.push_back({c.mean(), centroid});
            }
        }
    return crossings;
}

// The crossings' ends snapped into nodes, joined by one edge a crossing.
struct DeckGraph {
    std::vector<PlanPoint> nodes;
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    std::vector<std::vector<uint32_t>> nodeEdges; // a node: its edges in edge order

    uint32_t snap(PlanPoint p)
    {
        for (uint32_t n = 0; n < nodes.size(); ++n)
            if (planeDistance(nodes[n], p) < kNodeSnap)
                return n;
        nodes.push_back(p);
        return uint32_t(nodes.size() - 1);
    }

    explicit DeckGraph(const std::vector<Crossing>& crossings)
    {
        for (const Crossing& c : crossings) {
            const uint32_t a = snap(c.a), b = snap(c.b);
            if (a != b)
                edges.emplace_back(a, b);
        }
        nodeEdges.resize(nodes.size());
        for (uint32_t e = 0; e < edges.size(); ++e) {
            nodeEdges[edges[e].first].push_back(e);
            nodeEdges[edges[e].second].push_back(e);
        }
    }
};

// Walks the graph into chains: from every node that is not a plain link first, then round
// the loops left. A node appended after another gains points every 30 m between them, each
// at the height of the nearest deck.
std::vector<Chain> walkChains(const DeckGraph& graph, const std::vector<DeckPiece>& decks, float units)
{
    const auto append = [&](Chain& chain, PlanPoint node) {
        if (!chain.empty()) {
            const PlanPoint last = chainPoint(chain, chain.size() / 3 - 1);
            const double wanted = double(planeDistance(last, node)) * units / kFillStepMetres;
            const int n = wanted > 0 ? int(std::min(wanted, kMostFillPoints)) : 0;
            for (int i = 1; i < n; ++i) {
                const float f = float(i) / float(n);
                const PlanPoint p{last.x + (node.x - last.x) * f, last.z + (node.z - last.z) * f};
                chain.insert(chain.end(), {p.x, nearestDeckHeight(decks, p.x, p.z), p.z});
            }
        }
        chain.insert(chain.end(), {node.x, nearestDeckHeight(decks, node.x, node.z), node.z});
    };
    std::vector<uint8_t> walked(graph.edges.size(), 0);
    std::vector<Chain> chains;
    const auto walk = [&](uint32_t node, uint32_t edge) {
        Chain chain;
        append(chain, graph.nodes[node]);
        for (;;) {
            walked[edge] = 1;
            const auto [a, b] = graph.edges[edge];
            node = node == a ? b : a;
            append(chain, graph.nodes[node]);
            const std::vector<uint32_t>& through = graph.nodeEdges[node];
            if (through.size() != 2)
                break;
            const uint32_t next = through[0] == edge ? through[1] : through[0];
            if (walked[next] != 0)
                break;
            edge = next;
        }
        chains.push_back(std::move(chain));
    };
    for (uint32_t n = 0; n < graph.nodes.size(); ++n) {
        const std::vector<uint32_t>& edges = graph.nodeEdges[n];
        if (edges.empty() || edges.size() == 2)
            continue;
        for (uint32_t e : edges)
            if (walked[e] == 0)
                walk(n, e);
    }
    for (uint32_t e = 0; e < graph.edges.size(); ++e)
        if (walked[e] == 0)
            walk(graph.edges[e].first, e);
    return chains;
}

// The outward unit direction at a chain's start or end, over its last 40 m.
PlanPoint outwardAt(const Chain& chain, bool atStart, float units)
{
    const size_t n = chain.size() / 3;
    const size_t end = atStart ? 0 : n - 1;
    const PlanPoint from = chainPoint(chain, end);
    PlanPoint reached = from;
    float covered = 0;
    for (size_t step = 1; step < n && covered < kEndReachMetres / units; ++step) {
        const PlanPoint next = chainPoint(chain, atStart ? step : n - 1 - step);
        covered += planeDistance(reached, next);
        reached = next;
    }
    const float length = std::max(planeDistance(reached, from), 1e-6f);
    return {(from.x - reached.x) / length, (from.z - reached.z) / length};
}

void reverseChain(Chain& chain)
{
    const size_t n = chain.size() / 3;
    for (size_t i = 0; i < n / 2; ++i)
        std::swap_ranges(chain.begin() + ptrdiff_t(3 * i), chain.begin() + ptrdiff_t(3 * i + 3),
                         chain.begin() + ptrdiff_t(3 * (n - 1 - i)));
}

// Joins the nearest pair of chain ends that face each other across a gap, again and again.
void joinChains(std::vector<Chain>& chains, const RoadSection& section, float units, CityPlan& plan)
{
    for (int pass = 0; pass < kMostJoins; ++pass) {
        float best = section.joinGap / units;
        bool found = false;
        size_t bestA = 0, bestB = 0;
        bool aStart = false, bEnd = false;
        for (size_t a = 0; a < chains.size(); ++a)
            for (size_t b = a + 1; b < chains.size(); ++b) {
                if (chains[a].empty() || chains[b].empty())
                    continue;
                for (const bool fromAStart : {true, false})
                    for (const bool toBEnd : {false, true}) {
                        const Chain& ca = chains[a];
                        const Chain& cb = chains[b];
                        const PlanPoint pa = chainPoint(ca, fromAStart ? 0 : ca.size() / 3 - 1);
                        const PlanPoint pb = chainPoint(cb, toBEnd ? cb.size() / 3 - 1 : 0);
                        const float gap = planeDistance(pa, pb);
                        if (!(gap < best))
                            continue;
                        const PlanPoint da = outwardAt(ca, fromAStart, units);
                        const PlanPoint db = outwardAt(cb, !toBEnd, units);
                        if (-(da.x * db.x + da.z * db.z) < kFacing)
                            continue;
                        if (gap > kGapOpenMetres / units) {
                            const PlanPoint g{(pb.x - pa.x) / gap, (pb.z - pa.z) / gap};
                            if (g.x * da.x + g.z * da.z < kGapAlong || -(g.x * db.x + g.z * db.z) < kGapAlong)
                                continue;
                        }
                        best = gap;
                        found = true;
                        bestA = a;
                        bestB = b;
                        aStart = fromAStart;
                        bEnd = toBEnd;
                    }
            }
        if (!found)
            return;
        if (aStart)
            reverseChain(chains[bestA]);
        if (bEnd)
            reverseChain(chains[bestB]);
        chains[bestA].insert(chains[bestA].end(), chains[bestB].begin(), chains[bestB].end());
        chains[bestB].clear();
        ++plan.motorwayTrace.joins;
    }
}

float chainPlaneLength(const Chain& chain)
{
    float length = 0;
    for (size_t i = 1; i < chain.size() / 3; ++i)
        length += planeDistance(chainPoint(chain, i - 1), chainPoint(chain, i));
    return length;
}

// Each height becomes the mean of the five heights about it, the ends held.
void smoothHeights(Chain& chain)
{
    const Chain before = chain;
    const int64_t n = int64_t(chain.size() / 3);
    for (int64_t i = 0; i < n; ++i) {
        float sum = 0;
        for (int64_t k = i - 2; k <= i + 2; ++k)
            sum += before[size_t(3 * std::clamp<int64_t>(k, 0, n - 1) + 1)];
        chain[size_t(3 * i + 1)] = sum / 5;
    }
}

// Cuts every corner at a quarter and three quarters of its segments, the ends kept.
void cutCorners(Chain& chain)
{
    const size_t n = chain.size() / 3;
    Chain cut(chain.begin(), chain.begin() + 3);
    for (size_t i = 0; i + 1 < n; ++i)
        for (const float f : {0.25f, 0.75f})
            for (size_t c = 0; c < 3; ++c)
                cut.push_back((1 - f) * chain[3 * i + c] + f * chain[3 * i + 3 + c]);
    cut.insert(cut.end(), chain.end() - 3, chain.end());
    chain.swap(cut);
}

// Whether four fifths of the line lie within reach of the lines already kept. The line is
// judged at its points and at samples no farther apart than the reach between them, so that
// a straight line thinned to its two ends is not dropped for one end touching a kept line.
bool overlapsKept(const DesignLine& line, const std::vector<DesignLine>& kept, float reach)
{
    const auto nearKept = [&](float x, float z) {
        return std::any_of(kept.begin(), kept.end(), [&](const DesignLine& k) {
            for (size_t s = 0; s + 1 < k.points.size() / 3; ++s)
                if (nearestOnSegment(x, z, k.points[3 * s], k.points[3 * s + 1], k.points[3 * s + 3],
                                     k.points[3 * s + 4])
                        .distance < reach)
                    return true;
            return false;
        });
    };
    const std::vector<float>& p = line.points;
    const size_t n = p.size() / 3;
    uint32_t samples = 0, near = 0;
    for (size_t i = 0; i < n; ++i) {
        const double wanted = i + 1 < n
                                  ? std::ceil(double(std::hypot(p[3 * i + 3] - p[3 * i], p[3 * i + 4] - p[3 * i + 1])) /
                                              reach)
                                  : 1;
        const uint32_t pieces = wanted > 1 ? uint32_t(std::min(wanted, kMostFillPoints)) : 1;
        for (uint32_t j = 0; j < pieces; ++j) {
            const float f = float(j) / float(pieces);
            const float x = p[3 * i] + (i + 1 < n ? (p[3 * i + 3] - p[3 * i]) * f : 0);
            const float z = p[3 * i + 1] + (i + 1 < n ? (p[3 * i + 4] - p[3 * i + 1]) * f : 0);
            ++samples;
            near += nearKept(x, z) ? 1 : 0;
        }
    }
    return near >= samples * kOverlapShare / kOverlapOf;
}

} // namespace

float nearestDeckHeight(const std::vector<DeckPiece>& decks, float x, float z)
{
    float best = 1e30f;
    float height = 0;
    for (const DeckPiece& d : decks) {
        const SegmentPoint p = nearestOnSegment(x, z, d.x0, d.z0, d.x1, d.z1);
        const float distance2 = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
        if (distance2 < best) {
            best = distance2;
            height = d.y0 + (d.y1 - d.y0) * p.t;
        }
    }
    return height;
}

void traceMotorway(const TerrainSet& terrain, const CitySet& city, const RoadSection& section, float units,
                   CityPlan& plan)
{
    plan.designLines.clear();
    const std::vector<DeckPiece> decks = motorwayDecks(terrain, city);
    plan.motorwayTrace.pieces = uint32_t(decks.size());
    if (decks.empty())
        return;
    std::vector<Chain> chains = walkChains(DeckGraph(cellCrossings(terrain, decks)), decks, units);
    joinChains(chains, section, units, plan);

    std::vector<DesignLine> lines;
    for (Chain& chain : chains) {
        if (chain.size() < 6 || !(chainPlaneLength(chain) * units >= section.minLength))
            continue;
        smoothHeights(chain);
        simplifyPolyline3(chain, kRoughTolerance / units);
        for (int pass = 0; pass < kCornerPasses && chain.size() >= 9; ++pass)
            cutCorners(chain);
        simplifyPolyline3(chain, kFineTolerance / units);
        DesignLine line;
        for (size_t i = 0; i < chain.size() / 3; ++i)
            line.points.insert(line.points.end(), {chain[3 * i], chain[3 * i + 2], chain[3 * i + 1]});
        line.section = section;
        line.length = chainPlaneLength(chain) * units;
        plan.motorwayTrace.km += line.length / 1000;
        lines.push_back(std::move(line));
    }
    // Equal lengths keep their tracing order, so the design is the same on every run.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const DesignLine& a, const DesignLine& b) { return a.length > b.length; });
    for (DesignLine& line : lines) {
        if (overlapsKept(line, plan.designLines, kOverlapMetres / units)) {
            plan.motorwayTrace.km -= line.length / 1000;
            continue;
        }
        plan.designLines.push_back(std::move(line));
    }
    plan.motorwayTrace.lines = uint32_t(plan.designLines.size());
}

} // namespace qv
