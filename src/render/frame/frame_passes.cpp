#include "render/frame/frame_passes.h"
#include "render/frame/console_frame_builder.h"
#include "render/frame/edge_side.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <unordered_map>

namespace qv {

namespace {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
};

Point screenOf(const ConsoleVertex& v)
{
    if (v.h > 0.0f) {
        const float z = std::max(v.z, 0.001f);
        return {v.h * v.x / z + v.cx, v.h * v.y / z + v.cy};
    }
    return {v.x, v.y};
}

uint32_t packedPosition(ScreenPosition p)
{
    return uint32_t(uint16_t(p.x)) | uint32_t(uint16_t(p.y)) << 16;
}

} // namespace

uint64_t ConsoleFrameBuilder::weldSeams(const std::vector<ScreenPosition>& positions,
                                        const std::vector<DepthSpan>& spans)
{
    struct Group {
        ScreenPosition pixel;
        std::vector<uint32_t> members;
        // The spans (polygons) the members belong to, each once.
        std::vector<uint32_t> spans;
        Point at;
        float depth = 0.0f;
        // Whether every member was reconstructed from its 3D position.
        bool projected = true;
        uint32_t root = 0;
    };
    std::unordered_map<uint32_t, uint32_t> groupAt;
    std::vector<Group> groups;
    const size_t limit = std::min(vertices.size(), positions.size());
    for (uint32_t s = 0; s < spans.size(); ++s)
        for (uint32_t i = spans[s].first; i < spans[s].first + spans[s].count && i < limit; ++i) {
            const auto [it, fresh] = groupAt.try_emplace(packedPosition(positions[i]), uint32_t(groups.size()));
            if (fresh) {
                groups.emplace_back();
                groups.back().pixel = positions[i];
                groups.back().root = it->second;
            }
            Group& group = groups[it->second];
            group.members.push_back(i);
            if (group.spans.empty() || group.spans.back() != s)
                group.spans.push_back(s);
        }
    for (Group& group : groups) {
        float sumX = 0.0f, sumY = 0.0f, sumZ = 0.0f;
        for (uint32_t i : group.members) {
            const Point p = screenOf(vertices[i]);
            sumX += p.x;
            sumY += p.y;
            sumZ += vertices[i].z;
            group.projected = group.projected && vertices[i].h > 0.0f;
        }
        const float count = float(group.members.size());
        group.at = {sumX / count, sumY / count};
        group.depth = sumZ / count;
    }
    // The title rounds the shared corner of two polygons to the screen from each polygon's own
    // transform, so the two may land a few pixels apart: the console shows a crack there, and
    // the reconstructed corners leave one at any scale. Groups of reconstructed vertices up to
    // kReach pixels apart whose reconstructions lie within two and a half pixels and at one
    // depth (within 1 %) are one corner, unless a polygon has members in both (a polygon's
    // own corners are never drawn together). Vertices placed at their 2D positions stay where
    // the console drew them.
    auto rootOf = [&](uint32_t g) {
        while (groups[g].root != g)
            g = groups[g].root = groups[groups[g].root].root;
        return g;
    };
    auto oneCorner = [](const Group& a, const Group& b) {
        const float dx = a.at.x - b.at.x, dy = a.at.y - b.at.y;
        if (!a.projected || !b.projected || dx * dx + dy * dy > 6.25f ||
            std::fabs(a.depth - b.depth) > 0.01f * std::max(a.depth, b.depth))
            return false;
        for (uint32_t s : a.spans)
            if (std::find(b.spans.begin(), b.spans.end(), s) != b.spans.end())
                return false;
        return true;
    };
    constexpr int kReach = 3;
    for (uint32_t g = 0; g < groups.size(); ++g)
        for (int step = 1; step <= kReach * (2 * kReach + 1) + kReach; ++step) {
            // The later half of the window round the group's pixel: rows below it, and its own
            // row to the right; the earlier half finds it from the other side.
            const int dx = (step + kReach) % (2 * kReach + 1) - kReach, dy = (step + kReach) / (2 * kReach + 1);
            const ScreenPosition next{int16_t(groups[g].pixel.x + dx), int16_t(groups[g].pixel.y + dy)};
            const auto it = groupAt.find(packedPosition(next));
            if (it == groupAt.end())
                continue;
            const uint32_t a = rootOf(g), b = rootOf(it->second);
            if (a == b || !oneCorner(groups[a], groups[b]))
                continue;
            Group& into = groups[a];
            Group& from = groups[b];
            const float na = float(into.members.size()), nb = float(from.members.size());
            into.at = {(into.at.x * na + from.at.x * nb) / (na + nb), (into.at.y * na + from.at.y * nb) / (na + nb)};
            into.depth = (into.depth * na + from.depth * nb) / (na + nb);
            into.members.insert(into.members.end(), from.members.begin(), from.members.end());
            into.spans.insert(into.spans.end(), from.spans.begin(), from.spans.end());
            from.members.clear();
            from.spans.clear();
            from.root = a;
        }
    uint32_t weldedCount = 0, snappedCount = 0;
    for (uint32_t g = 0; g < groups.size(); ++g) {
        if (groups[g].root != g)
            continue;
        float lowX = 1e30f, highX = -1e30f, lowY = 1e30f, highY = -1e30f;
        for (uint32_t i : groups[g].members) {
            const Point p = screenOf(vertices[i]);
            lowX = std::min(lowX, p.x);
            highX = std::max(highX, p.x);
            lowY = std::min(lowY, p.y);
            highY = std::max(highY, p.y);
        }
        if (highX - lowX > 0.001f || highY - lowY > 0.001f)
            ++weldedCount;
    }
    auto groupOf = [&](ScreenPosition p) -> Group* {
        const auto it = groupAt.find(packedPosition(p));
        return it == groupAt.end() ? nullptr : &groups[rootOf(it->second)];
    };
    for (const DepthSpan& span : spans) {
        uint32_t corners[4];
        uint32_t count = 0;
        if (span.count == 3) {
            corners[0] = span.first, corners[1] = span.first + 1, corners[2] = span.first + 2;
            count = 3;
        } else if (span.count == 6) {
            corners[0] = span.first, corners[1] = span.first + 1, corners[2] = span.first + 5;
            corners[3] = span.first + 2;
            count = 4;
        }
        if (count == 0 || span.first + span.count > limit)
            continue;
        for (uint32_t c = 0; c < count; ++c) {
            const ScreenPosition a = positions[corners[c]];
            const ScreenPosition b = positions[corners[(c + 1) % count]];
            const int32_t dx = int32_t(b.x) - a.x, dy = int32_t(b.y) - a.y;
            const int32_t n = std::gcd(std::abs(dx), std::abs(dy));
            const Group* groupA = groupOf(a);
            const Group* groupB = groupOf(b);
            if (n < 2 || !groupA || !groupB || groupA == groupB)
                continue;
            const Point pa = groupA->at, pb = groupB->at;
            const float ex = pb.x - pa.x, ey = pb.y - pa.y;
            const float length2 = ex * ex + ey * ey;
            if (length2 < 0.000001f)
                continue;
            for (int32_t k = 1; k < n; ++k) {
                const ScreenPosition lattice{int16_t(a.x + dx / n * k), int16_t(a.y + dy / n * k)};
                Group* group = groupOf(lattice);
                if (!group || group == groupA || group == groupB)
                    continue;
                const float t = std::clamp(((group->at.x - pa.x) * ex + (group->at.y - pa.y) * ey) / length2, 0.0f,
                                           1.0f);
                const Point onto{pa.x + t * ex, pa.y + t * ey};
                if (std::fabs(onto.x - group->at.x) > 0.001f || std::fabs(onto.y - group->at.y) > 0.001f)
                    ++snappedCount;
                group->at = onto;
            }
        }
    }
    for (const Group& group : groups)
        for (uint32_t i : group.members) {
            ConsoleVertex& v = vertices[i];
            if (v.h > 0.0f) {
                const float z = std::max(v.z, 0.001f);
                v.x = (group.at.x - v.cx) * z / v.h;
                v.y = (group.at.y - v.cy) * z / v.h;
            } else {
                v.x = group.at.x;
                v.y = group.at.y;
            }
        }
    return uint64_t(snappedCount) << 32 | weldedCount;
}

uint32_t ConsoleFrameBuilder::joinSharedEdges(std::vector<EdgeRecord>& records, uint32_t& conflicts) const
{
    conflicts = 0;
    struct Entry {
        uint64_t key;
        uint32_t record;
        uint8_t corner;
    };
    static constexpr uint8_t quadCycle[4] = {0, 1, 3, 2};
    auto cornerAt = [](const EdgeRecord& r, uint32_t j) { return r.corners == 4 ? quadCycle[j % 4] : uint8_t(j % 3); };
    auto packed = [](const EdgeRecord& r, uint8_t c) { return uint32_t(uint16_t(r.y[c])) << 16 | uint16_t(r.x[c]); };
    std::vector<Entry> entries;
    for (uint32_t i = 0; i < records.size(); ++i) {
        const EdgeRecord& r = records[i];
        if (r.corners != 3 && r.corners != 4)
            continue;
        for (uint32_t j = 0; j < r.corners; ++j) {
            const uint32_t p = packed(r, cornerAt(r, j)), q = packed(r, cornerAt(r, j + 1));
            if (p != q)
                entries.push_back({uint64_t(std::min(p, q)) << 32 | std::max(p, q), i, uint8_t(j)});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

    // The mean of a record's corners along one texel axis.
    auto mean = [](const EdgeRecord& r, bool alongU) {
        float sum = 0.0f;
        for (uint32_t c = 0; c < r.corners; ++c)
            sum += alongU ? r.u[c] : r.v[c];
        return sum / float(r.corners);
    };
    uint32_t joinCount = 0;
    for (size_t start = 0; start < entries.size();) {
        size_t end = start + 1;
        while (end < entries.size() && entries[end].key == entries[start].key)
            ++end;
        const size_t run = end - start;
        if (run >= 2 && run <= 4)
            for (size_t i = start; i < end; ++i)
                for (size_t k = i + 1; k < end; ++k) {
                    const Entry& ea = entries[i];
                    const Entry& eb = entries[k];
                    if (ea.record == eb.record)
                        continue;
                    EdgeRecord& a = records[ea.record];
                    EdgeRecord& b = records[eb.record];
                    if (a.key != b.key || a.keyTail != b.keyTail)
                        continue;
                    const uint8_t a0 = cornerAt(a, ea.corner), a1 = cornerAt(a, ea.corner + 1);
                    const uint8_t b0 = cornerAt(b, eb.corner), b1 = cornerAt(b, eb.corner + 1);
                    // Opposite directions: a runs from P to Q, b from Q to P.
                    if (packed(a, a0) != packed(b, b1) || packed(a, a1) != packed(b, b0))
                        continue;
                    const float ex = float(a.x[a1] - a.x[a0]), ey = float(a.y[a1] - a.y[a0]);
                    if (!(edgeSideOfPrimitive(a, a0, ex, ey, a) * edgeSideOfPrimitive(a, a0, ex, ey, b) < 0.0f))
                        continue;
                    const int32_t du0 = int32_t(b.u[b1]) - a.u[a0], dv0 = int32_t(b.v[b1]) - a.v[a0];
                    const int32_t du1 = int32_t(b.u[b0]) - a.u[a1], dv1 = int32_t(b.v[b0]) - a.v[a1];
                    if (du0 != du1 || dv0 != dv1)
                        continue;
                    bool alongU; // the texel coordinate the edge keeps fixed is u
                    if (a.u[a0] == a.u[a1] && a.v[a0] != a.v[a1])
                        alongU = true;
                    else if (a.v[a0] == a.v[a1] && a.u[a0] != a.u[a1])
                        alongU = false;
                    else
                        continue;
                    const int32_t alongOffset = alongU ? dv0 : du0;
                    const int32_t acrossOffset = alongU ? du0 : dv0;
                    if (a.pageWord == b.pageWord && alongOffset == 0 && std::abs(acrossOffset) < 2)
                        continue;
                    auto write = [&](EdgeRecord& self, uint8_t corner, uint32_t neighbour, int32_t mu, int32_t mv) {
                        const float line = alongU ? self.u[corner] : self.v[corner];
                        const float m = mean(self, alongU);
                        if (m == line)
                            return;
                        const int side = (alongU ? 0 : 2) + (m > line ? 0 : 1);
                        if (self.conflicts[side])
                            return;
                        EdgeSide fresh{1, int16_t(line), {int16_t(mu), int16_t(mv)}, neighbour};
                        EdgeSide& slot = self.sides[side];
                        if (!slot.present || (slot.line == fresh.line && slot.move[0] == fresh.move[0] &&
                                              slot.move[1] == fresh.move[1])) {
                            slot = fresh;
                            return;
                        }
                        slot.present = 0;
                        self.conflicts[side] = 1;
                        ++conflicts;
                    };
                    write(a, a0, eb.record, du0, dv0);
                    write(b, b1, ea.record, -du0, -dv0);
                    ++joinCount;
                }
        start = end;
    }
    return joinCount;
}

void findMainView(MainView& out, const std::vector<BatchSummary>& summaries, int32_t width, int32_t height)
{
    out.rect[0] = width, out.rect[1] = height, out.rect[2] = 0, out.rect[3] = 0;
    out.found = 0;
    out.count = 0;
    out.largestKey = 0;
    const bool anyWorld = std::any_of(summaries.begin(), summaries.end(),
                                      [](const BatchSummary& s) { return s.drawn && s.world && s.content; });
    for (const BatchSummary& s : summaries) {
        if (!s.drawn || !s.content || (anyWorld && !s.world))
            continue;
        out.rect[0] = std::min(out.rect[0], s.clip[0]);
        out.rect[1] = std::min(out.rect[1], s.clip[1]);
        out.rect[2] = std::max(out.rect[2], s.clip[2]);
        out.rect[3] = std::max(out.rect[3], s.clip[3]);
    }
    if (out.rect[0] < out.rect[2] && out.rect[1] < out.rect[3]) {
        out.found = 1;
    } else {
        out.rect[0] = 0, out.rect[1] = 0, out.rect[2] = width, out.rect[3] = height;
    }
    for (const BatchSummary& s : summaries)
        if (s.drawn && s.world && s.content) {
            ++out.count;
            out.largestKey = std::max(out.largestKey, s.key);
        }
}

uint32_t ConsoleFrameBuilder::planDepthClears(const std::vector<DepthSummary>& summaries,
                                              std::vector<uint8_t>& clears) const
{
    struct Triangle {
        Point p[3];
    };
    struct Placed {
        float szMax = 0.0f;
        Triangle triangles[2];
        uint32_t triangleCount = 0;
        float bounds[4] = {}; // x0, y0, x1, y1
    };
    auto separates = [](const Triangle& a, const Triangle& b, float ex, float ey) {
        auto range = [&](const Triangle& t, float& low, float& high) {
            low = 1e30f, high = -1e30f;
            for (const Point& p : t.p) {
                const float d = p.y * ex - p.x * ey;
                low = std::min(low, d);
                high = std::max(high, d);
            }
        };
        float lowA, highA, lowB, highB;
        range(a, lowA, highA);
        range(b, lowB, highB);
        const float slack = 0.01f * (std::fabs(ex) + std::fabs(ey));
        return highA <= lowB + slack || highB <= lowA + slack;
    };
    auto overlap = [&](const Triangle& a, const Triangle& b) {
        for (const Triangle* t : {&a, &b})
            for (int e = 0; e < 3; ++e) {
                const Point& p = t->p[e];
                const Point& q = t->p[(e + 1) % 3];
                if (separates(a, b, q.x - p.x, q.y - p.y))
                    return false;
            }
        return true;
    };
    clears.assign(summaries.size(), 0);
    std::vector<Placed> earlier;
    uint32_t clearCount = 0;
    for (size_t i = 0; i < summaries.size(); ++i) {
        const DepthSummary& s = summaries[i];
        if (!s.writesDepth || s.clearHint || (s.count != 3 && s.count != 6) || s.first + s.count > vertices.size())
            continue;
        Placed placed;
        float szMin = 1e30f;
        placed.szMax = -1e30f;
        placed.bounds[0] = placed.bounds[1] = 1e30f;
        placed.bounds[2] = placed.bounds[3] = -1e30f;
        Point points[6];
        for (uint32_t k = 0; k < s.count; ++k) {
            const ConsoleVertex& v = vertices[s.first + k];
            points[k] = screenOf(v);
            szMin = std::min(szMin, v.sz);
            placed.szMax = std::max(placed.szMax, v.sz);
            placed.bounds[0] = std::min(placed.bounds[0], points[k].x);
            placed.bounds[1] = std::min(placed.bounds[1], points[k].y);
            placed.bounds[2] = std::max(placed.bounds[2], points[k].x);
            placed.bounds[3] = std::max(placed.bounds[3], points[k].y);
        }
        placed.triangleCount = s.count / 3;
        for (uint32_t t = 0; t < placed.triangleCount; ++t)
            placed.triangles[t] = {{points[t * 3], points[t * 3 + 1], points[t * 3 + 2]}};
        bool clear = false;
        for (const Placed& before : earlier) {
            const bool boundsMeet = before.bounds[0] <= placed.bounds[2] && placed.bounds[0] <= before.bounds[2] &&
                                    before.bounds[1] <= placed.bounds[3] && placed.bounds[1] <= before.bounds[3];
            if (!boundsMeet || !(before.szMax < szMin))
                continue;
            for (uint32_t t = 0; t < placed.triangleCount && !clear; ++t)
                for (uint32_t u = 0; u < before.triangleCount && !clear; ++u)
                    clear = overlap(placed.triangles[t], before.triangles[u]);
            if (clear)
                break;
        }
        if (clear) {
            clears[i] = 1;
            ++clearCount;
            earlier.clear();
        }
        earlier.push_back(placed);
    }
    return clearCount;
}

} // namespace qv
