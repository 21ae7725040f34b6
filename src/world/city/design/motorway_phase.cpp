#include "world/city/design/city_designer.h"
#include "world/city/plan/city_set.h"
#include "world/city/plan/motorway_trace.h"
#include "world/city/plan/polyline.h"

#include "platform/log.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace qv {

namespace {

constexpr float kFacingReachMetres = 1500; // farthest a line's end may lie from a bridge's end
constexpr float kFacingCosine = 0.6f;      // least cosine of a line's end with the way over the bridge
constexpr float kJoinStepMetres = 25;      // points along a suspension bridge and its approaches
constexpr float kResampleMetres = 25;      // spacing of a design line's points

PlanPoint linePoint(const std::vector<float>& points, size_t i)
{
    return {points[3 * i], points[3 * i + 1]};
}

// max(1, ceil(value)) pieces, at most 65536 so that a segment of absurd length (a crafted
// file) cannot ask for endless points.
uint32_t pieceCount(float value)
{
    constexpr float kMostPieces = 65536;
    const float wanted = std::ceil(value);
    return wanted > 1 ? uint32_t(std::min(wanted, kMostPieces)) : 1;
}

// A design line's end: its line (-1 none) and 0 for its first point, 1 for its last.
struct LineEnd {
    int32_t line = -1;
    int end = 0;
};

// The end of a design line that a suspension bridge running from P towards Q leaves from: the
// nearest end within reach that lies no nearer to Q than P does and whose line points on
// towards Q.
LineEnd nearestFacingEnd(const CityPlan& plan, float units, PlanPoint p, PlanPoint q)
{
    LineEnd found;
    float best = kFacingReachMetres / units;
    for (size_t m = 0; m < plan.designLines.size(); ++m) {
        const std::vector<float>& points = plan.designLines[m].points;
        const size_t n = points.size() / 3;
        if (n < 2)
            continue;
        for (const int end : {0, 1}) {
            const PlanPoint e = linePoint(points, end == 0 ? 0 : n - 1);
            const PlanPoint neighbour = linePoint(points, end == 0 ? 1 : n - 2);
            const float d = planeDistance(e, p);
            if (!(d < best) || planeDistance(e, q) < planeDistance(p, q))
                continue;
            const float out = std::max(planeDistance(neighbour, e), 1e-6f);
            const float ahead = std::max(planeDistance(e, q), 1e-6f);
            const float cosine = ((e.x - neighbour.x) / out * (q.x - e.x) + (e.z - neighbour.z) / out * (q.z - e.z)) /
                                 ahead;
            if (!(cosine >= kFacingCosine))
                continue;
            found = {int32_t(m), end};
            best = d;
        }
    }
    return found;
}

// Reverses (x, z, height) triples in place, each triple kept.
void reversePoints(std::vector<float>& points)
{
    const size_t n = points.size() / 3;
    for (size_t i = 0; i < n / 2; ++i)
        std::swap_ranges(points.begin() + ptrdiff_t(3 * i), points.begin() + ptrdiff_t(3 * i + 3),
                         points.begin() + ptrdiff_t(3 * (n - 1 - i)));
}

// A line's level bytes, one a point: its own when it has them, else all at grade.
std::vector<uint8_t> levelsOf(const DesignLine& line)
{
    const size_t n = line.points.size() / 3;
    return line.pointFlags.size() == n ? line.pointFlags : std::vector<uint8_t>(n, kLevelAtGrade);
}

// Half the length-weighted median width of the motorway's decks over the map; the plan's
// half width stays as it was when the map has none.
void measureMotorwayWidth(const TerrainSet& terrain, const CitySet& city, CityPlan& plan)
{
    std::vector<std::pair<float, float>> pairs; // width, plane length
    float total = 0;
    for (const DeckPiece& d : motorwayDecks(terrain, city)) {
        pairs.emplace_back(d.width, std::hypot(d.x1 - d.x0, d.z1 - d.z0));
        total += pairs.back().second;
    }
    std::sort(pairs.begin(), pairs.end());
    float sum = 0;
    for (const auto& [width, length] : pairs) {
        sum += length;
        if (total * 0.5f <= sum) {
            plan.motorwayHalfWidth = width * 0.5f;
            return;
        }
    }
}

// Carries the motorway over each suspension bridge of the plan file whose two ends find the
// ends of two different lines facing it: the first line runs on over the bridge into the
// second, which is emptied. The bridge's points and what lies between them are a span.
void joinOverSuspensions(const CitySet& city, float units, CityPlan& plan)
{
    for (const std::vector<float>& bridge : city.suspensions) {
        const size_t count = bridge.size() / 2;
        if (count < 2)
            continue;
        const PlanPoint p{bridge[0], bridge[1]}, q{bridge[2 * count - 2], bridge[2 * count - 1]};
        const LineEnd from = nearestFacingEnd(plan, units, p, q);
        const LineEnd to = nearestFacingEnd(plan, units, q, p);
        if (from.line < 0 || to.line < 0 || from.line == to.line)
            continue;
        DesignLine& first = plan.designLines[size_t(from.line)];
        DesignLine& second = plan.designLines[size_t(to.line)];
        // The lines' own levels come along, so a line carried over two bridges keeps both spans.
        std::vector<float> a = first.points, b = second.points;
        std::vector<uint8_t> levels = levelsOf(first), levelsB = levelsOf(second);
        if (from.end == 0) {
            reversePoints(a);
            std::reverse(levels.begin(), levels.end());
        }
        if (to.end == 1) {
            reversePoints(b);
            std::reverse(levelsB.begin(), levelsB.end());
        }
        const float t = a[a.size() - 1], v = b[2];
        std::vector<PlanPoint> path{{a[a.size() - 3], a[a.size() - 2]}};
        for (size_t i = 0; i < count; ++i)
            path.push_back({bridge[2 * i], bridge[2 * i + 1]});
        path.push_back({b[0], b[1]});
        float whole = 0;
        for (size_t k = 0; k + 1 < path.size(); ++k)
            whole += planeDistance(path[k], path[k + 1]);
        float before = 0;
        const size_t segments = path.size() - 1;
        for (size_t k = 0; k < segments; ++k) {
            const float length = planeDistance(path[k], path[k + 1]);
            const uint32_t n = pieceCount(length * units / kJoinStepMetres);
            const uint32_t last = k + 1 == segments ? n - 1 : n;
            for (uint32_t l = 1; l <= last; ++l) {
                const float f = float(l) / float(n);
                a.insert(a.end(),
                         {path[k].x + (path[k + 1].x - path[k].x) * f, path[k].z + (path[k + 1].z - path[k].z) * f,
                          t + (v - t) * (before + length * f) / std::max(whole, 1e-6f)});
                const bool approach = (k == 0 && l < n) || k + 1 == segments;
                levels.push_back(approach ? kLevelAtGrade : kLevelSuspension);
            }
            before += length;
        }
        levels.insert(levels.end(), levelsB.begin(), levelsB.end());
        a.insert(a.end(), b.begin(), b.end());
        first.points = std::move(a);
        first.pointFlags = std::move(levels);
        second.points.clear();
        ++plan.stats.linesJoinedOverBridges;
    }
}

// Points every 25 m along the line: an inserted point keeps the level of its segment's start
// when both ends share it, and is at grade otherwise.
void resampleLine(DesignLine& line, float units)
{
    const size_t n = line.points.size() / 3;
    const std::vector<uint8_t> levels = levelsOf(line);
    const float spacing = kResampleMetres / units;
    std::vector<float> points;
    std::vector<uint8_t> flags;
    float length = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        const float* s = &line.points[3 * i];
        const float* e = s + 3;
        const float segment = std::hypot(e[0] - s[0], e[1] - s[1]);
        length += segment;
        const uint32_t pieces = pieceCount(segment / spacing);
        points.insert(points.end(), s, e);
        flags.push_back(levels[i]);
        for (uint32_t j = 1; j < pieces; ++j) {
            const float f = float(j) / float(pieces);
            points.insert(points.end(), {s[0] + (e[0] - s[0]) * f, s[1] + (e[1] - s[1]) * f, s[2] + (e[2] - s[2]) * f});
            flags.push_back(levels[i] == levels[i + 1] ? levels[i] : kLevelAtGrade);
        }
    }
    points.insert(points.end(), line.points.end() - 3, line.points.end());
    flags.push_back(levels[n - 1]);
    line.points = std::move(points);
    line.pointFlags = std::move(flags);
    line.length = length * units;
}

} // namespace

void CityDesigner::motorwayPhase()
{
    if (terrain == nullptr || city == nullptr || plan == nullptr || city->motorwayWidths.empty())
        return;
    CityPlan& p = *plan;
    traceMotorway(*terrain, *city, city->motorway, units, p);
    measureMotorwayWidth(*terrain, *city, p);
    joinOverSuspensions(*city, units, p);
    std::erase_if(p.designLines, [](const DesignLine& line) { return line.points.size() < 6; });
    for (DesignLine& line : p.designLines) {
        line.halfWidth = p.motorwayHalfWidth;
        resampleLine(line, units);
    }
    indexMotorway();
    collectTitleBridges();
    profileMotorway();
    if (facesOffTexture > 0)
        logLine("city",
                "%u faces of the title's bridges were passed over for their colours: their texels lie outside "
                "pages.bin or palettes.bin",
                facesOffTexture);
}

} // namespace qv
