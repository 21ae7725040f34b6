#include "render/frame/scene_dump.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "base/format_text.h"
#include "console/draw_cmd.h"
#include "console/gpu.h"
#include "render/capture/scene_capture.h"
#include "render/movie/upload_picture.h"

namespace qv {
namespace {

// FLAG bits that make a record's screen position no measure of its point: IR1 or IR2
// saturated, divide overflow, MAC0 overflow, SX2 or SY2 saturated.
constexpr uint32_t unreliableFlags = 0x0183E000;
constexpr int32_t noMinimum = 1073741824;
constexpr int32_t noMaximum = -1073741824;
constexpr uint64_t waitFrames = SceneDumpRequest::waitFrames;

using View = std::array<float, 3>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool fullyTied(const CaptureLink& link)
{
    return link.count > 0 && link.matched == (1u << link.count) - 1;
}

bool isLinked(const CaptureLink& link)
{
    return link.linked || fullyTied(link);
}

int32_t screenX(uint32_t word)
{
    return int32_t(word << 21) >> 21;
}

int32_t screenY(uint32_t word)
{
    return int32_t((word >> 16) << 21) >> 21;
}

// The record's point in view space: R V / 4096 + T.
View viewOf(const CaptureVertex& record, const CaptureTransform& t)
{
    const int16_t* r = t.rotation;
    View v;
    for (int row = 0; row < 3; ++row) {
        const int64_t turned = int64_t(r[3 * row]) * record.x + int64_t(r[3 * row + 1]) * record.y +
                               int64_t(r[3 * row + 2]) * record.z;
        v[std::size_t(row)] = float(double(turned) / 4096.0 + double(t.translation[row]));
    }
    return v;
}

// What one pass over the frame's polygon links counts.
struct Tally {
    uint32_t linked = 0, unambiguous = 0, partial = 0, none = 0;
    uint32_t depths[5] = {};
    uint32_t tight = 0;
    uint32_t exact = 0, agree = 0, disagree = 0, samePoint = 0, otherPoint = 0;
    uint32_t tagOnly = 0, partTag = 0, wrong = 0, stale = 0;
    uint32_t cueExact = 0, cueVertices = 0, cueWrong = 0, cueStale = 0;
    float worst = 0;
    uint32_t over = 0, comparable = 0;
    uint32_t written = 0;
};

// Whether each vertex's tag-located record lies where the coordinate-chosen one does.
void compareTagged(const SceneCapture& capture, const CaptureLink& link, Tally& tally)
{
    bool differs = false;
    for (uint32_t v = 0; v < link.count; ++v) {
        const uint32_t a = link.tagged[v], b = link.coordRecords[v];
        if (a == b || !capture.hasRecord(a) || !capture.hasRecord(b))
            continue;
        differs = true;
        const View p = viewOf(capture.recordAt(a), capture.transformOf(a));
        const View q = viewOf(capture.recordAt(b), capture.transformOf(b));
        const float x = p[0] - q[0], y = p[1] - q[1], z = p[2] - q[2];
        ++(x * x + y * y + z * z < 0.25f ? tally.samePoint : tally.otherPoint);
    }
    ++(differs ? tally.disagree : tally.agree);
}

// Projects the view point as the record's transform does and measures it against the
// record's screen position.
void reproject(const CaptureVertex& record, const CaptureTransform& t, const View& v, Tally& tally)
{
    if (record.flag & unreliableFlags)
        return;
    ++tally.comparable;
    if (v[2] <= 0) {
        ++tally.over;
        return;
    }
    const float s = t.shift() == 12 ? 1.0f : 4096.0f;
    const float sx = float(t.h) * (v[0] * s) / v[2] + float(t.ofx) / 65536.0f;
    const float sy = float(t.h) * (v[1] * s) / v[2] + float(t.ofy) / 65536.0f;
    const float error = std::max(std::fabs(sx - float(record.sx)), std::fabs(sy - float(record.sy)));
    tally.worst = std::max(tally.worst, error);
    if (error > 1.5f)
        ++tally.over;
}

// The linked polygon's vertices: their view points into the OBJ file when it is written,
// and their reprojection.
void linkedVertices(const SceneCapture& capture, const CaptureLink& link, const std::vector<DrawCmd>& commands,
                    std::FILE* obj, Tally& tally)
{
    const DrawCmd* cmd = obj && link.command < commands.size() ? &commands[link.command] : nullptr;
    uint32_t numbers[4] = {};
    uint32_t count = 0;
    for (uint32_t v = 0; v < link.count && v < 4; ++v) {
        const uint32_t id = link.chosen[v];
        if (!capture.hasRecord(id))
            continue;
        const CaptureVertex& record = capture.recordAt(id);
        const CaptureTransform& t = capture.transformOf(id);
        const View view = viewOf(record, t);
        if (cmd) {
            const DrawVertex& c = cmd->vertices[v];
            std::fprintf(obj, "v %.3f %.3f %.3f %.3f %.3f %.3f\n", view[0], -view[1], view[2], c.r / 255.0, c.g / 255.0,
                         c.b / 255.0);
            numbers[count++] = ++tally.written;
        }
        reproject(record, t, view, tally);
    }
    if (count != link.count)
        return;
    if (count == 3)
        std::fprintf(obj, "f %u %u %u\n", numbers[0], numbers[1], numbers[2]);
    else if (count == 4)
        std::fprintf(obj, "f %u %u %u %u\n", numbers[0], numbers[1], numbers[2], numbers[3]);
}

Tally countLinks(const SceneCapture& capture, const std::vector<DrawCmd>& commands, std::FILE* obj)
{
    Tally tally;
    for (const CaptureLink& link : capture.links) {
        const bool exact = link.linked != 0, tied = fullyTied(link);
        tally.exact += exact;
        tally.tagOnly += exact && !tied;
        tally.partTag += !exact && link.taggedMask != 0;
        tally.wrong += link.wrongMask != 0;
        tally.stale += link.staleMask != 0;
        if (exact && tied)
            compareTagged(capture, link, tally);
        if (!isLinked(link)) {
            ++(link.matched != 0 ? tally.partial : tally.none);
            continue;
        }
        ++tally.linked;
        tally.unambiguous += link.ambiguous == 0 || exact;
        ++tally.depths[link.depth < 4 ? link.depth : 4];
        tally.tight += uint32_t(link.spread) < 4;
        const uint32_t vertices = (1u << link.count) - 1;
        tally.cueExact += uint32_t(std::popcount(uint32_t(link.cueTagged) & vertices));
        tally.cueVertices += link.count;
        tally.cueWrong += uint32_t(std::popcount(uint32_t(link.cueWrong) & vertices));
        tally.cueStale += uint32_t(std::popcount(uint32_t(link.cueStale) & vertices));
        linkedVertices(capture, link, commands, obj, tally);
    }
    return tally;
}

// What the frame's draw commands texture with.
struct Textures {
    uint32_t textured = 0, named = 0, drawnOver = 0, straddle = 0, partial = 0, palettes = 0;
    uint32_t rects = 0, lines = 0, fills = 0;
    std::map<uint32_t, uint32_t> uses;
};

Textures countTextures(const std::vector<DrawCmd>& commands)
{
    Textures t;
    for (const DrawCmd& cmd : commands) {
        t.rects += cmd.kind == DrawCmd::rectangle;
        t.lines += cmd.kind == DrawCmd::line;
        t.fills += cmd.kind == DrawCmd::fill;
        if (cmd.depth == 0)
            continue;
        ++t.textured;
        t.palettes += cmd.paletteUpload != 0 || cmd.depth == 3;
        if (cmd.textureUpload != 0) {
            ++t.named;
            ++t.uses[cmd.textureUpload];
            continue;
        }
        t.drawnOver += cmd.textureSource == 2;
        t.straddle += cmd.textureSource == 3;
        t.partial += cmd.textureSource == 4;
    }
    return t;
}

// The uploads whose movie frames are finished: the one still in progress is left out.
uint32_t finishedUploads(const SceneCapture& capture)
{
    uint32_t end = uint32_t(capture.uploads.size());
    if (capture.openUpload != 0 && capture.openUpload + 1 == end)
        --end;
    return end;
}

// With movies off and a store open: how many textures and movie frames the store holds.
struct StoreCheck {
    uint32_t named = 0, found = 0, seen = 0, videosFound = 0;
};

StoreCheck checkStore(const SceneCapture& capture, const std::vector<DrawCmd>& commands, SceneDumpState& state)
{
    StoreCheck check;
    for (const DrawCmd& cmd : commands) {
        if (cmd.depth == 0 || cmd.textureUpload == 0 || cmd.textureUpload >= capture.uploads.size())
            continue;
        ++check.named;
        const uint8_t bits = cmd.depth == 1 ? 4 : cmd.depth == 2 ? 8 : 15;
        check.found += state.store.contains(capture.uploads[cmd.textureUpload].hash, cmd.paletteHash, bits);
    }
    const uint32_t end = finishedUploads(capture);
    for (uint32_t id = std::max<uint32_t>(state.nextUpload, 1); id < end; ++id) {
        const CaptureUpload& upload = capture.uploads[id];
        if (upload.source != sourceMdec15 && upload.source != sourceMdec24)
            continue;
        ++check.seen;
        check.videosFound += state.store.videos.count(upload.hash) != 0;
    }
    state.nextUpload = std::max(state.nextUpload, end);
    return check;
}

void rangeLine(const SceneCapture& capture, std::string& out, unsigned long long f)
{
    int32_t gx[2] = {noMinimum, noMaximum}, gy[2] = {noMinimum, noMaximum};
    int32_t px[2] = {noMinimum, noMaximum}, py[2] = {noMinimum, noMaximum};
    const auto widen = [](int32_t* range, int32_t v) {
        range[0] = std::min(range[0], v);
        range[1] = std::max(range[1], v);
    };
    for (const CaptureVertex& record : capture.frames[0].vertices) {
        widen(gx, record.sx);
        widen(gy, record.sy);
    }
    for (const CaptureLink& link : capture.links) {
        for (uint32_t v = 0; v < link.count && v < 4; ++v) {
            widen(px, screenX(link.words[v]));
            widen(py, screenY(link.words[v]));
        }
    }
    out += strprintf("[scene f%llu] GTE sxy range x %d..%d y %d..%d over %zu records; polygon xy range x %d..%d y "
                     "%d..%d over %zu polygons\n",
                     f, gx[0], gx[1], gy[0], gy[1], capture.frames[0].vertices.size(), px[0], px[1], py[0], py[1],
                     capture.links.size());
}

void maskLine(const SceneCapture& capture, std::string& out, unsigned long long f)
{
    uint32_t masks[16] = {};
    for (const CaptureLink& link : capture.links) {
        if (fullyTied(link))
            ++masks[link.taggedMask & 15];
    }
    out += strprintf("[scene f%llu] tagged-vertex masks over coordinate-linked polygons:", f);
    for (int mask = 0; mask < 16; ++mask) {
        if (masks[mask] != 0)
            out += strprintf(" %d%d%d%d:%u", mask >> 3 & 1, mask >> 2 & 1, mask >> 1 & 1, mask & 1, masks[mask]);
    }
}

// Entries by count, most first, the lower key first among equals; at most `most`.
std::vector<std::pair<uint32_t, uint32_t>> mostUsed(const std::map<uint32_t, uint32_t>& counts, std::size_t most)
{
    std::vector<std::pair<uint32_t, uint32_t>> order(counts.begin(), counts.end());
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    order.resize(std::min(order.size(), most));
    return order;
}

void writerLines(const SceneCapture& capture, std::string& out, unsigned long long f)
{
    uint32_t words = 0, unwritten = 0;
    std::map<uint32_t, uint32_t> writers;
    for (const CaptureLink& link : capture.links) {
        for (uint32_t v = 0; v < link.count && v < 4; ++v) {
            if (!(link.matched >> v & 1) || (link.taggedMask >> v & 1))
                continue;
            ++words;
            if (link.writers[v] == 0)
                ++unwritten;
            else
                ++writers[link.writers[v]];
        }
    }
    out += strprintf(
        "\n[scene f%llu] %u untagged 3D vertex words, %u with no recorded writer; top writers by run pc:\n", f, words,
        unwritten);
    for (const auto& [pc, count] : mostUsed(writers, 12))
        out += strprintf("    pc 0x%08X  %u words\n", pc, count);
}

void textureLines(const SceneCapture& capture, const Textures& textures, std::string& out, unsigned long long f)
{
    out += strprintf("[scene f%llu] %zu distinct textures drawn (%u of %u textured primitives named); %zu uploads seen "
                     "so far:\n",
                     f, textures.uses.size(), textures.named, textures.textured,
                     capture.uploads.empty() ? std::size_t(0) : capture.uploads.size() - 1);
    for (const auto& [id, here] : mostUsed(textures.uses, 24)) {
        if (id >= capture.uploads.size())
            continue;
        const CaptureUpload& u = capture.uploads[id];
        out += strprintf(
            "    upload %u  %016llx  %ux%u at %u,%u  from %-4s  frame %llu  x%u  used by %u prims here, %u "
            "tex / %u clut overall\n",
            id, (unsigned long long)u.hash, u.width, u.height, u.x, u.y, uploadSourceName(u.source),
            (unsigned long long)u.frame, u.uses, here, u.sampled, u.palettes);
    }
}

void recordIds(std::FILE* file, const uint32_t* ids)
{
    for (int v = 0; v < 4; ++v) {
        if (ids[v] == noRecord)
            std::fputs(" -", file);
        else
            std::fprintf(file, " %u:%u", ids[v] >> 30, ids[v] & 0x3FFFFFFF);
    }
}

void writeFrameText(const SceneCapture& capture, const std::vector<DrawCmd>& commands, std::FILE* file)
{
    for (int k = 0; k < 4; ++k) {
        const CaptureFrame& frame = capture.frames[std::size_t(k)];
        for (std::size_t i = 0; i < frame.transforms.size(); ++i) {
            const CaptureTransform& t = frame.transforms[i];
            const int16_t* r = t.rotation;
            std::fprintf(file, "xform %d %zu %d %d %d %d %d %d %d %d %d %d %d %d %d %d %u %u\n", k, i, r[0], r[1], r[2],
                         r[3], r[4], r[5], r[6], r[7], r[8], t.translation[0], t.translation[1], t.translation[2],
                         t.ofx, t.ofy, t.h, t.shift());
        }
        for (std::size_t i = 0; i < frame.vertices.size(); ++i) {
            const CaptureVertex& v = frame.vertices[i];
            std::fprintf(file, "vert %d %zu %d %d %d %d %d %u %u %u %08X\n", k, i, v.x, v.y, v.z, v.sx, v.sy, v.sz,
                         v.transform, frame.firstVertexTag + uint32_t(i), v.flag);
        }
        for (std::size_t i = 0; i < frame.cues.size(); ++i) {
            const CaptureCue& c = frame.cues[i];
            std::fprintf(file, "fog %d %zu %.2f %.2f %.2f %u %u %u %d %d %d %d %u\n", k, i, c.input[0], c.input[1],
                         c.input[2], c.output[0], c.output[1], c.output[2], c.ir0, c.farColour[0], c.farColour[1],
                         c.farColour[2], c.vertexSerial);
        }
    }
    for (std::size_t i = 0; i < capture.links.size(); ++i) {
        const CaptureLink& link = capture.links[i];
        const DrawCmd* cmd = link.command < commands.size() ? &commands[link.command] : nullptr;
        std::fprintf(file, "poly %zu %u %u %u %u", i, link.count, link.command, link.matched, cmd ? cmd->depth : 9u);
        for (uint32_t word : link.words)
            std::fprintf(file, " %d %d", screenX(word), screenY(word));
        for (int v = 0; v < 4; ++v) {
            const DrawVertex c = cmd ? cmd->vertices[v] : DrawVertex{};
            std::fprintf(file, " %u %u %u", c.r, c.g, c.b);
        }
        std::fprintf(file, " %u %u %u %d", link.taggedMask, link.wrongMask, link.staleMask, link.linked);
        recordIds(file, link.tagged);
        for (int v = 0; v < 4; ++v)
            std::fprintf(file, " %08X/%08X", link.sources[v], link.writers[v]);
        std::fprintf(file, " %u %u %u", cmd ? cmd->textureUpload : 0u, cmd ? cmd->paletteUpload : 0u, link.cueTagged);
        recordIds(file, link.cueRecords);
        std::fputc('\n', file);
    }
    for (std::size_t i = 1; i < capture.uploads.size(); ++i) {
        const CaptureUpload& u = capture.uploads[i];
        std::fprintf(file, "upload %zu %016llx %u %u %u %u %u %llu %u %u %u %u\n", i, (unsigned long long)u.hash, u.x,
                     u.y, u.width, u.height, u.words, (unsigned long long)u.frame, u.source, u.uses, u.sampled,
                     u.palettes);
    }
}

double shareOf(uint32_t part, std::size_t whole)
{
    return whole == 0 ? 0.0 : 100.0 * part / double(whole);
}

void summaryLine(const SceneCapture& capture, const Tally& t, const Textures& x, std::string& out, unsigned long long f)
{
    const CaptureFrame& frame = capture.frames[0];
    const std::size_t polys = capture.links.size();
    const std::string display = strprintf("%ux%u%s%s", capture.display.width, capture.display.height,
                                          capture.display.interlace ? "i" : "p",
                                          capture.display.colour24 ? " 24bpp" : "");
    char line[1024];
    std::snprintf(
        line, sizeof line,
        "[scene f%llu] polys %zu: linked %u (%.1f%%) unambiguous %u partial %u none %u | records depth %u/%u/%u/%u "
        "mixed %u, spread<=3 %u | exact %u (%.1f%%) agree %u disagree %u (same pt %u diff pt %u) tagonly %u parttag "
        "%u wrong %u stale %u | gte verts %zu xforms %zu fog %zu | 2D rects %u lines %u fills %u | tex %u/%u named "
        "(drawn %u straddle %u partial %u), clut %u, distinct %zu | %s | fog %u/%u colours, wrong %u stale %u | "
        "reproj max %.2fpx, >1.5px %u of %u\n",
        f, polys, t.linked, shareOf(t.linked, polys), t.unambiguous, t.partial, t.none, t.depths[0], t.depths[1],
        t.depths[2], t.depths[3], t.depths[4], t.tight, t.exact, shareOf(t.exact, polys), t.agree, t.disagree,
        t.samePoint, t.otherPoint, t.tagOnly, t.partTag, t.wrong, t.stale, frame.vertices.size(),
        frame.transforms.size(), frame.cues.size(), x.rects, x.lines, x.fills, x.named, x.textured, x.drawnOver,
        x.straddle, x.partial, x.palettes, x.uses.size(), display.c_str(), t.cueExact, t.cueVertices, t.cueWrong,
        t.cueStale, double(t.worst), t.over, t.comparable);
    out += line;
}

bool within(uint64_t f, uint64_t from, uint64_t to)
{
    return f >= from && f < to;
}

} // namespace

bool sceneDumpDue(const SceneCapture& capture, SceneDumpRequest& request)
{
    const uint64_t f = capture.captureFrame;
    if (request.path.empty() || f < request.frame)
        return false;
    if (capture.links.empty() && f < request.frame + waitFrames)
        return false;
    request.frame = f;
    return true;
}

std::string dumpSceneFrame(SceneCapture& capture, const Gpu& gpu, const SceneDumpRequest& request,
                           SceneDumpState& state, const DumpFileOpener& open)
{
    const uint64_t frameNumber = capture.captureFrame;
    const unsigned long long f = frameNumber;
    const std::vector<DrawCmd>& commands = gpu.publishedDraws;
    const bool summary = within(frameNumber, request.coverageFrom, request.coverageTo);
    const bool obj = !request.path.empty() && frameNumber == request.frame;
    const bool movies = state.movies && within(frameNumber, request.movieFrom, request.movieTo);
    const bool storeCheck = !state.movies && !state.store.path.empty();
    state.meshes.update(capture, commands);

    std::string out;
    StoreCheck stored;
    if (movies) {
        std::function<bool(std::string&)> openStore;
        if (!request.movieStore.empty()) {
            // Another dump's folder: its store is made when its first frame is written.
            if (state.storeFolder != request.movieStore) {
                state.store.path.clear();
                state.store.videos.clear();
                state.store.textures.clear();
                state.storeFolder = request.movieStore;
            }
            openStore = [&](std::string& error) {
                return openReplacementPack(state.store, request.movieStore, true, &error);
            };
        }
        out += writeMovieUploads(state.store, capture, gpu.vram, state.nextUpload, frameNumber, openStore);
    } else if (storeCheck)
        stored = checkStore(capture, commands, state);
    if (!summary && !obj)
        return out;

    File objFile(obj ? open(request.path) : nullptr);
    if (objFile)
        std::fprintf(objFile.get(), "# QUAV scene capture, frame %llu, view space (y up, z forward)\n", f);
    const Tally tally = countLinks(capture, commands, objFile.get());
    const Textures textures = countTextures(commands);
    if (objFile) {
        objFile.reset();
        out += strprintf("[scene f%llu] wrote %u vertices to %s\n", f, tally.written, request.path.c_str());
    }
    if (obj) {
        rangeLine(capture, out, f);
        maskLine(capture, out, f);
        writerLines(capture, out, f);
        textureLines(capture, textures, out, f);
        const std::string textPath = request.path + ".txt";
        if (File text{open(textPath)}) {
            writeFrameText(capture, commands, text.get());
            text.reset();
            out += strprintf("[scene f%llu] wrote frame text to %s\n", f, textPath.c_str());
        }
    }
    if (summary) {
        summaryLine(capture, tally, textures, out, f);
        if (storeCheck)
            out += strprintf("[scene f%llu] replacements: %u of %u named textures in the store, %u of %u video "
                             "frames\n",
                             f, stored.found, stored.named, stored.videosFound, stored.seen);
        if (storeCheck && state.meshes.meshCount != 0)
            out += strprintf("[scene f%llu] meshes %u (%u drawn last time) faces %u (%u drawn last time)\n", f,
                             state.meshes.meshCount, state.meshes.meshesDrawnBefore, state.meshes.faces,
                             state.meshes.facesDrawnBefore);
    }
    return out;
}

} // namespace qv
