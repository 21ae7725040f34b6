// The polygon link reports over a whole frame: coverage (stats), the filtered list
// (polys), how each drawing routine's polygons lie against the clip (edges), and the
// stores that wrote untagged vertex words (writers).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <unordered_map>

#include "app/debug/debug_scene.h"
#include "app/debug/debug_server.h"
#include "app/debug/debug_words.h"
#include "app/recordings/scene_record_id.h"
#include "console/draw_cmd.h"
#include "console/gpu_words.h"
#include "render/capture/scene_capture.h"

namespace qv {

namespace {

uint8_t allVertices(const CaptureLink& link)
{
    return uint8_t((1u << link.count) - 1);
}

bool fullyMatched(const CaptureLink& link)
{
    return link.count > 0 && link.matched == allVertices(link);
}

bool partlyTagged(const CaptureLink& link)
{
    return link.taggedMask != 0 && link.taggedMask != allVertices(link);
}

double percent(uint32_t part, std::size_t whole)
{
    return whole ? 100.0 * part / double(whole) : 0.0;
}

const char* frameName(bool current)
{
    return current ? "frame in progress" : "last complete frame";
}

bool readsCurrent(const Words& words)
{
    return words.size() > 2 && words[2] == "cur";
}

} // namespace

void sceneStats(const SceneView& view, const Words& words, std::string& out, std::string&)
{
    const SceneFrame frame(view, readsCurrent(words));
    const SceneCapture& capture = view.capture;
    uint32_t exact = 0, exactByTagAlone = 0, partTagged = 0, wrong = 0, stale = 0, linked = 0, partial = 0, none = 0;
    uint32_t byDepth[4] = {}, expired = 0, mixed = 0, comparable = 0, overLimit = 0;
    uint32_t masks[16] = {};
    double largest = 0;
    for (const CaptureLink& link : frame.links) {
        if (link.linked) {
            ++exact;
            exactByTagAlone += fullyMatched(link) ? 0 : 1;
        } else if (link.taggedMask != 0) {
            ++partTagged;
        }
        wrong += link.wrongMask ? 1 : 0;
        stale += link.staleMask ? 1 : 0;
        if (fullyMatched(link))
            ++masks[link.taggedMask & 15];
        if (!linkIsLinked(link)) {
            ++(link.matched ? partial : none);
            continue;
        }
        ++linked;
        if (link.depth == 255) {
            ++mixed;
        } else {
            const uint32_t shown = link.depth + (frame.current ? 0 : 1);
            if (shown == 4)
                ++expired;
            else if (shown < 4)
                ++byDepth[shown];
        }
        for (uint32_t v = 0; v < link.count; ++v) {
            const uint32_t id = frame.aged(link.chosen[v]);
            if (!capture.hasRecord(id) || (capture.recordAt(id).flag & saturatedFlags))
                continue;
            ++comparable;
            const CaptureVertex& record = capture.recordAt(id);
            const Reprojection r = reprojectRecord(capture, id);
            if (!r.valid) {
                ++overLimit;
                continue;
            }
            const double error = std::max(std::fabs(r.screenX - record.sx), std::fabs(r.screenY - record.sy));
            largest = std::max(largest, error);
            overLimit += error > 1.5 ? 1 : 0;
        }
    }
    const std::size_t count = frame.links.size();
    appendLine(out, "%s: %zu polygons, %u linked (%.1f%%), %u partial, %u none", frameName(frame.current), count,
               linked, percent(linked, count), partial, none);
    if (!frame.current && count == 0)
        out += nothingDrawnLine;
    appendLine(out,
               "exact by tag %u (%.1f%%), %u of them linkable by tag alone; partly tagged %u; wrong tag %u; "
               "stale tag %u",
               exact, percent(exact, count), exactByTagAlone, partTagged, wrong, stale);
    appendLine(out, "records from depth 1/2/3: %u/%u/%u  (expired %u, mixed %u)", byDepth[1], byDepth[2], byDepth[3],
               expired, mixed);
    appendLine(out, "reprojection: max %.2f px, >1.5 px on %u of %u comparable vertices", largest, overLimit,
               comparable);
    const CaptureFrame& gte = capture.frames[frame.current ? 0 : 1];
    appendLine(out, "GTE this frame: %zu records, %zu xforms, %zu fog events", gte.vertices.size(),
               gte.transforms.size(), gte.cues.size());
    std::size_t coordinates = 0, most = 0;
    uint32_t mostAt = 0;
    for (const auto& [key, records] : gte.coordMap) {
        if (records.empty())
            continue;
        ++coordinates;
        if (records.size() > most) {
            most = records.size();
            mostAt = key;
        }
    }
    if (coordinates)
        appendLine(out, "records by coordinate: %zu coordinates, the most at one %zu, at %d,%d", coordinates, most,
                   int16_t(mostAt & 0xFFFF), int16_t(mostAt >> 16));
    uint32_t lit = 0, ops = 0, underOther = 0, transformsUnderOther = 0;
    for (const CaptureTransform& t : gte.transforms) {
        if (!t.lighting.set)
            continue;
        ++lit;
        ops += t.lighting.uses;
        underOther += t.lighting.differing;
        transformsUnderOther += t.lighting.differing ? 1 : 0;
    }
    appendLine(out,
               "lights: %u lit transforms, %u normal-colour ops; %u ops on %u transforms ran under another light "
               "than their transform's first; %u ran before their transform's first vertex (held for it)",
               lit, ops, underOther, transformsUnderOther, gte.pendingLightingCount);
    std::string line = "tagged-vertex masks over coordinate-linked polygons (v0v1v2v3):";
    for (int mask = 0; mask < 16; ++mask) {
        if (!masks[mask])
            continue;
        char part[48];
        std::snprintf(part, sizeof part, " %d%d%d%d:%u", mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1,
                      masks[mask]);
        line += part;
    }
    appendLine(out, "%s", line.c_str());
}

void scenePolys(const SceneView& view, const Words& words, std::string& out, std::string& err)
{
    std::size_t at = 2;
    const bool current = words.size() > at && words[at] == "cur";
    at += current ? 1 : 0;
    uint64_t from = 0, limit = 50;
    if (words.size() > at && parseNumber(words[at], &from)) {
        ++at;
        if (words.size() > at && parseNumber(words[at], &limit))
            ++at;
    }
    const std::string filter = words.size() > at ? words[at] : "all";
    static const char* const filters[] = {"all", "exact", "untagged", "partial", "wrong", "stale", "unlinked"};
    const auto known = std::find(std::begin(filters), std::end(filters), filter);
    const SceneFrame frame(view, current);
    if (known == std::end(filters) && !frame.links.empty()) {
        err = "filter: all|exact|untagged|partial|wrong|stale|unlinked";
        return;
    }
    const auto matches = [&filter](const CaptureLink& link) {
        if (filter == "exact")
            return link.linked != 0;
        if (filter == "untagged")
            return fullyMatched(link) && link.taggedMask == 0;
        if (filter == "partial")
            return partlyTagged(link);
        if (filter == "wrong")
            return link.wrongMask != 0;
        if (filter == "stale")
            return link.staleMask != 0;
        if (filter == "unlinked")
            return !linkIsLinked(link);
        return true;
    };
    uint64_t matching = 0, shown = 0;
    for (std::size_t i = 0; i < frame.links.size(); ++i) {
        const CaptureLink& link = frame.links[i];
        if (!matches(link))
            continue;
        if (matching++ < from)
            continue;
        if (shown == limit) {
            out += "  ... more\n";
            break;
        }
        ++shown;
        char head[96];
        std::snprintf(head, sizeof head, "  #%-5zu order %-5u %uv matched %X amb %X tagged %X%s%s%s depth %s", i,
                      link.command, unsigned(link.count), link.matched, link.ambiguous, link.taggedMask,
                      link.linked ? " EXACT" : "", link.wrongMask ? " WRONG" : "", link.staleMask ? " STALE" : "",
                      frame.depthText(link).c_str());
        std::string line = head;
        for (uint32_t v = 0; v < link.count; ++v) {
            char part[48];
            std::snprintf(part, sizeof part, "  v%u %d,%d", v, signExtend11(link.words[v] & 0x7FF),
                          signExtend11((link.words[v] >> 16) & 0x7FF));
            line += part;
            if (!(link.taggedMask & (1u << v)) && link.writers[v]) {
                std::snprintf(part, sizeof part, " wr %08X", link.writers[v]);
                line += part;
            }
        }
        appendLine(out, "%s", line.c_str());
    }
    appendLine(out, "%llu shown of %llu matching (%zu polygons)", (unsigned long long)shown,
               (unsigned long long)matching, frame.links.size());
}

void sceneEdges(const SceneView& view, const Words& words, std::string& out, std::string&)
{
    const SceneFrame frame(view, readsCurrent(words));
    const SceneCapture& capture = view.capture;
    struct Routine {
        uint32_t op = 0, ra = 0, matrix = 0;
        uint32_t polys = 0, in = 0, part = 0, sides = 0, ends = 0;
        int32_t mostPast = 0;
    };
    std::vector<Routine> routines;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::size_t> byName;
    uint32_t unlinked = 0;
    for (const CaptureLink& link : frame.links) {
        const uint32_t id = frame.aged(link.chosen[0]);
        if (!linkIsLinked(link) || link.command >= frame.commands.size() || !capture.hasRecord(id) ||
            capture.recordAt(id).transform >= capture.frames[id >> 30].transforms.size()) {
            ++unlinked;
            continue;
        }
        const CaptureVertex& record = capture.recordAt(id);
        const CaptureTransform& t = capture.transformOf(id);
        const auto start = [&view](uint32_t address) { return address ? view.server.functionStart(address) : 0; };
        const auto name = std::make_tuple(start(record.pc), start(record.ra), start(t.rotationRa));
        auto [found, added] = byName.try_emplace(name, routines.size());
        if (added) {
            routines.push_back({});
            std::tie(routines.back().op, routines.back().ra, routines.back().matrix) = name;
        }
        Routine& routine = routines[found->second];
        const DrawCmd& cmd = frame.commands[link.command];
        int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
        for (int v = 0; v < cmd.vertexCount && v < 4; ++v) {
            minX = std::min(minX, cmd.vertices[v].x);
            maxX = std::max(maxX, cmd.vertices[v].x);
            minY = std::min(minY, cmd.vertices[v].y);
            maxY = std::max(maxY, cmd.vertices[v].y);
        }
        ++routine.polys;
        if (maxX < cmd.areaX1 || minX > cmd.areaX2) {
            ++routine.sides;
            routine.mostPast = std::max(routine.mostPast, maxX < cmd.areaX1 ? cmd.areaX1 - maxX : minX - cmd.areaX2);
        } else if (maxY < cmd.areaY1 || minY > cmd.areaY2) {
            ++routine.ends;
        } else if (minX >= cmd.areaX1 && maxX <= cmd.areaX2 && minY >= cmd.areaY1 && maxY <= cmd.areaY2) {
            ++routine.in;
        } else {
            ++routine.part;
        }
    }
    std::stable_sort(routines.begin(), routines.end(),
                     [](const Routine& a, const Routine& b) { return a.polys > b.polys; });
    appendLine(out,
               "%s: %zu routines; per routine, polygons inside the clip, partly out, wholly past a side (and the "
               "most px past it), wholly above or below",
               frameName(frame.current), routines.size());
    for (const Routine& r : routines)
        appendLine(out,
                   "  op func_%08X ra func_%08X matrix from func_%08X  %5u polys  in %5u  part %5u  sides %5u "
                   "(%4d px)  ends %5u",
                   r.op, r.ra, r.matrix, r.polys, r.in, r.part, r.sides, r.mostPast, r.ends);
    appendLine(out, "%u polygons not linked to a record (the 2D layer, or a miss)", unlinked);
    if (!frame.current && frame.links.empty())
        out += nothingDrawnLine;
}

void sceneWriters(const SceneView& view, const Words& words, std::string& out, std::string&)
{
    const SceneFrame frame(view, readsCurrent(words));
    std::unordered_map<uint32_t, uint32_t> byWriter;
    std::vector<uint32_t> order;
    uint32_t untagged = 0, partTagged = 0, noWriter = 0;
    for (const CaptureLink& link : frame.links) {
        partTagged += partlyTagged(link) ? 1 : 0;
        for (uint32_t v = 0; v < link.count; ++v) {
            if (!(link.matched & (1u << v)) || (link.taggedMask & (1u << v)))
                continue;
            ++untagged;
            if (!link.writers[v]) {
                ++noWriter;
                continue;
            }
            if (byWriter[link.writers[v]]++ == 0)
                order.push_back(link.writers[v]);
        }
    }
    appendLine(out, "%u untagged 3D vertex words in %zu polygons (%u partly tagged); %u with no recorded writer",
               untagged, frame.links.size(), partTagged, noWriter);
    if (untagged && noWriter == untagged)
        out += "(no writers recorded: the interpreter stamps them only with the capture on, and lifted code only "
               "through its sw)\n";
    std::stable_sort(order.begin(), order.end(),
                     [&byWriter](uint32_t a, uint32_t b) { return byWriter[a] > byWriter[b]; });
    for (std::size_t i = 0; i < order.size() && i < 16; ++i) {
        std::string origin;
        view.server.describeOrigin(order[i], origin);
        appendLine(out, "  pc %08X  %5u words  %s", order[i], byWriter[order[i]], origin.c_str());
    }
}

} // namespace qv
