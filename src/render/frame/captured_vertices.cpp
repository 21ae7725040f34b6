#include "render/frame/captured_vertices.h"

#include "console/draw_cmd.h"
#include "render/capture/scene_capture.h"
#include "render/frame/console_batch.h"
#include "render/frame/scene_resolve.h"
#include "render/scene/title_object_records.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Screen positions outside this range are the GTE's saturated ones, never a real place.
bool onLiftScreen(const CaptureVertex& v)
{
    return v.sx >= -1023 && v.sx <= 1022 && v.sy >= -1023 && v.sy <= 1022;
}

// The newest vertex of the part in the coordinate map's list at (x, y), or -1.
int32_t partVertexIn(const CaptureFrame& frame, const PartVertexSource& title, uint32_t part, int32_t x, int32_t y)
{
    const auto it = frame.coordMap.find(packXY(x, y));
    if (it == frame.coordMap.end())
        return -1;
    for (auto index = it->second.rbegin(); index != it->second.rend(); ++index) {
        if (*index >= frame.vertices.size())
            continue;
        const CaptureVertex& v = frame.vertices[*index];
        if (v.sz != 0 && onLiftScreen(v) && uint8_t(title.partOfVertex(v.pc)) == uint8_t(part))
            return int32_t(*index);
    }
    return -1;
}

float liftScreenDistance(float ax, float ay, float bx, float by)
{
    return std::hypot(ax - bx, ay - by);
}

uint32_t liftColour(const DrawVertex& v)
{
    return uint32_t(v.r) | uint32_t(v.g) << 8 | uint32_t(v.b) << 16 | 0xFF000000u;
}

// A corner drawn at screen point q that keeps the found vertex's place in view space and
// moves only on screen; gives how far it moved.
float liftCorner(const ConsoleVertex& found, const CaptureVertex& record, const DrawCmd& cmd, float qx, float qy,
                 uint32_t colour, ConsoleVertex& out)
{
    const float sx = float(record.sx) + float(cmd.offsetX), sy = float(record.sy) + float(cmd.offsetY);
    out = found;
    out.cx = found.cx - 0.5f + (qx - sx);
    out.cy = found.cy - 0.5f + (qy - sy);
    out.u = 0.0f;
    out.v = 0.0f;
    out.colour = colour;
    return liftScreenDistance(qx, qy, sx, sy);
}

// The distance of a from the line through p and b, when a lies between p and b beyond a
// pixel short of b.
std::optional<float> distanceFromRadial(const float p[2], const float a[2], const float b[2])
{
    const float bx = b[0] - p[0], by = b[1] - p[1], ax = a[0] - p[0], ay = a[1] - p[1];
    const float lb = std::hypot(bx, by), la = std::hypot(ax, ay);
    if (lb < 1.0f || bx * ax + by * ay <= 0.0f || lb < la + 1.0f)
        return std::nullopt;
    return std::fabs(bx * ay - by * ax) / lb;
}

} // namespace

float PartVertexSource::partDepth(uint32_t) const
{
    return 0.0f;
}

float PartVertexSource::partDepthBias(uint32_t) const
{
    return 0.0f;
}

void applyTransform(const CaptureTransform& t, const int16_t object[3], uint16_t sz, const DrawCmd& cmd,
                    ConsoleVertex& out, const PassOverride* override)
{
    float view[3];
    for (int r = 0; r < 3; ++r)
        view[r] = (float(t.rotation[r * 3]) * float(object[0]) + float(t.rotation[r * 3 + 1]) * float(object[1]) +
                   float(t.rotation[r * 3 + 2]) * float(object[2])) /
                      4096.0f +
                  float(t.translation[r]);
    float depth = float(sz);
    if (override) {
        float moved[3];
        for (int r = 0; r < 3; ++r)
            moved[r] = override->rotation[3 * r] * view[0] + override->rotation[3 * r + 1] * view[1] +
                       override->rotation[3 * r + 2] * view[2] + override->translation[r];
        if (view[2] > 1.0f && moved[2] > 0.0f)
            depth = std::min(depth * moved[2] / view[2], 65535.0f);
        std::copy(moved, moved + 3, view);
    }
    // Without the sf bit the GTE keeps 12 more fraction bits in IR1 and IR2.
    const float k = t.shift() == 12 ? 1.0f : 4096.0f;
    out.x = view[0] * k;
    out.y = view[1] * k;
    out.z = view[2];
    out.h = float(t.h);
    out.sz = depth;
    out.cx = float(cmd.offsetX) + float(t.ofx) / 65536.0f;
    out.cy = float(cmd.offsetY) + float(t.ofy) / 65536.0f;
}

bool viewVertex(const std::array<CaptureFrame, 4>& frames, uint32_t depth, uint32_t index, const DrawCmd& cmd,
                ConsoleVertex& out, bool* scaled, const PassOverride* override, const std::vector<TitleObject>* objects)
{
    if (depth >= 4 || index >= frames[depth].vertices.size())
        return false;
    const CaptureFrame& frame = frames[depth];
    const CaptureVertex& v = frame.vertices[index];
    if (v.transform >= frame.transforms.size())
        return false;
    const CaptureTransform& t = frame.transforms[v.transform];
    float scale = 1.0f;
    if (objects && t.object >= 0 && size_t(t.object) < objects->size())
        scale = objectScale((*objects)[size_t(t.object)]);
    const bool overrideFits = override && override->on && scale == 1.0f && override->lensH == float(t.h) &&
                              override->offsetX == float(t.ofx) / 65536.0f &&
                              override->offsetY == float(t.ofy) / 65536.0f;
    const int16_t object[3] = {v.x, v.y, v.z};
    applyTransform(t, object, v.sz, cmd, out, overrideFits ? override : nullptr);
    if (scale != 1.0f) {
        out.x *= scale;
        out.y *= scale;
        out.z *= scale;
        out.sz *= scale;
        if (scaled)
            *scaled = true;
    }
    return true;
}

uint32_t taggedVertexAt(const SceneCapture& capture, uint32_t address, int32_t x, int32_t y)
{
    if (address == 0 || storeMapIndex(address) < 0)
        return noRecord;
    const uint32_t tag = capture.wordTag(address);
    const uint32_t located = capture.locateTag(tag);
    if (located == noRecord)
        return noRecord;
    const CaptureVertex& v = capture.recordAt(located);
    return v.sx == x && v.sy == y ? located : noRecord;
}

int32_t vertexAt(const CaptureFrame& frame, const PartVertexSource& title, uint32_t part, int32_t x, int32_t y)
{
    return partVertexIn(frame, title, part, x, y);
}

int32_t vertexNear(const CaptureFrame& frame, const PartVertexSource& title, uint32_t part, const int32_t xs[4],
                   const int32_t ys[4], int32_t offsetX, int32_t offsetY)
{
    const int64_t sumX = int64_t(xs[0]) + xs[1] + xs[2] + xs[3], sumY = int64_t(ys[0]) + ys[1] + ys[2] + ys[3];
    // The middle rounds toward minus infinity; a sum that is not a multiple of 4 leaves the
    // pixel past it open too.
    const int64_t cx = sumX >= 0 ? sumX / 4 : -((-sumX + 3) / 4);
    const int64_t cy = sumY >= 0 ? sumY / 4 : -((-sumY + 3) / 4);
    const int rowsTried = sumY % 4 != 0 ? 2 : 1, columnsTried = sumX % 4 != 0 ? 2 : 1;
    for (int i = 0; i < rowsTried; ++i)
        for (int j = 0; j < columnsTried; ++j) {
            const int32_t found = partVertexIn(frame, title, part, int32_t(cx + j - offsetX),
                                               int32_t(cy + i - offsetY));
            if (found >= 0)
                return found;
        }
    return -1;
}

int32_t endpointVertex(const CaptureFrame& frame, const std::vector<int32_t>& candidates, const float a[2],
                       const float b[2], float targetX, float targetY, float radius, int32_t offsetX, int32_t offsetY)
{
    int32_t taken = -1;
    float takenDistance = 0.0f;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (*it < 0 || size_t(*it) >= frame.vertices.size())
            continue;
        const CaptureVertex& v = frame.vertices[size_t(*it)];
        if (v.sz == 0 || !onLiftScreen(v))
            continue;
        const float px = float(v.sx), py = float(v.sy);
        // The target is a screen point of the draw; the vertex's is before the offset.
        const float o = liftScreenDistance(px, py, targetX - float(offsetX), targetY - float(offsetY));
        if (o > radius || (taken >= 0 && takenDistance <= o))
            continue;
        const float da = liftScreenDistance(a[0] - float(offsetX), a[1] - float(offsetY), px, py);
        const float db = liftScreenDistance(b[0] - float(offsetX), b[1] - float(offsetY), px, py);
        if (std::fabs(da - db) > 2.8285f)
            continue;
        taken = *it;
        takenDistance = o;
    }
    return taken;
}

std::optional<float> segmentScore(const float p[2], const float a[2], const float b[2], const float c[2],
                                  const float d[2])
{
    const float ap = liftScreenDistance(a[0], a[1], p[0], p[1]), bp = liftScreenDistance(b[0], b[1], p[0], p[1]);
    const float cp = liftScreenDistance(c[0], c[1], p[0], p[1]), dp = liftScreenDistance(d[0], d[1], p[0], p[1]);
    if (std::fabs(ap - cp) > 2.8285f || std::fabs(bp - dp) > 2.8285f)
        return std::nullopt;
    const std::optional<float> r = distanceFromRadial(p, a, b), t = distanceFromRadial(p, c, d);
    if (!r || !t || *r > 2.8285f || *t > 2.8285f)
        return std::nullopt;
    const float bx = b[0] - p[0], by = b[1] - p[1], dx = d[0] - p[0], dy = d[1] - p[1];
    if (std::fabs(bx * dy - by * dx) / (dp * bp) < 0.001f)
        return std::nullopt;
    return *r + *t;
}

int liftToCapture(const SceneCapture& capture, const PartVertexSource* title, uint32_t part, const DrawCmd& cmd,
                  uint32_t depth, const std::vector<int32_t>& partList, const std::vector<int32_t>& anchors,
                  ConsoleVertex out[4], const std::vector<TitleObject>* objects)
{
    if (part == 0 || !title)
        return 0;
    const auto& frames = capture.frames;
    const int32_t offX = cmd.offsetX, offY = cmd.offsetY;
    int32_t anchor = -1;
    float reach = 0.0f;
    int answer = 0;
    const auto rebuild = [&](uint32_t atDepth, uint32_t index, ConsoleVertex& v) {
        return viewVertex(frames, atDepth, index, cmd, v, nullptr, nullptr, objects);
    };
    // Places the draw's corners (the first n) from one found vertex of the capture depth.
    const auto cornersFromOne = [&](int32_t index, int n) {
        ConsoleVertex found;
        if (!rebuild(depth, uint32_t(index), found))
            return false;
        anchor = index;
        const CaptureVertex& record = frames[depth].vertices[size_t(index)];
        for (int i = 0; i < n; ++i) {
            const DrawVertex& q = cmd.vertices[i];
            reach = std::max(reach, liftCorner(found, record, cmd, float(q.x), float(q.y), liftColour(q), out[i]));
        }
        return true;
    };

    if (cmd.kind == DrawCmd::rectangle) {
        const DrawVertex& s = cmd.vertices[0];
        ConsoleVertex found;
        bool placed = false;
        const uint32_t tagged = taggedVertexAt(capture, cmd.sourceAddress + 4, s.x - offX, s.y - offY);
        if (tagged != noRecord) {
            if (!rebuild(tagged >> 30, tagged & 0x3FFFFFFF, found))
                return 0;
            if ((tagged >> 30) == depth)
                anchor = int32_t(tagged & 0x3FFFFFFF);
            placed = true;
        } else {
            if (depth >= 4)
                return 0;
            const int32_t index = vertexAt(frames[depth], *title, part, s.x - offX, s.y - offY);
            if (index >= 0) {
                if (!rebuild(depth, uint32_t(index), found))
                    return 0;
                anchor = index;
                placed = true;
            }
        }
        if (placed) {
            for (int i = 0; i < 4; ++i) {
                out[i] = found;
                out[i].cx = found.cx - 0.5f + ((i & 1) ? float(cmd.width) : 0.0f);
                out[i].cy = found.cy - 0.5f + ((i & 2) ? float(cmd.height) : 0.0f);
                out[i].u = out[i].v = 0.0f;
                out[i].colour = liftColour(s);
            }
            answer = 1;
        } else if (cmd.width > 1 || cmd.height > 1) {
            const int32_t xs[4] = {s.x, s.x + cmd.width, s.x, s.x + cmd.width};
            const int32_t ys[4] = {s.y, s.y, s.y + cmd.height, s.y + cmd.height};
            const int32_t index = vertexNear(frames[depth], *title, part, xs, ys, offX, offY);
            if (index < 0)
                return 0;
            ConsoleVertex near;
            if (!rebuild(depth, uint32_t(index), near))
                return 0;
            anchor = index;
            const CaptureVertex& record = frames[depth].vertices[size_t(index)];
            for (int i = 0; i < 4; ++i)
                reach = std::max(reach,
                                 liftCorner(near, record, cmd, float(xs[i]), float(ys[i]), liftColour(s), out[i]));
            answer = 3;
        } else {
            return 0;
        }
    } else if (cmd.kind == DrawCmd::line && cmd.vertexCount >= 2) {
        const DrawVertex& a = cmd.vertices[0];
        const DrawVertex& b = cmd.vertices[1];
        ConsoleVertex first, second;
        uint32_t firstRecord = noRecord, secondRecord = noRecord;
        const uint32_t ta = taggedVertexAt(capture, cmd.sourceAddress + 4, a.x - offX, a.y - offY);
        const uint32_t tb = taggedVertexAt(capture, cmd.sourceAddress + (cmd.shaded ? 12 : 8), b.x - offX, b.y - offY);
        if (ta != noRecord && tb != noRecord) {
            if (!rebuild(ta >> 30, ta & 0x3FFFFFFF, first) || !rebuild(tb >> 30, tb & 0x3FFFFFFF, second))
                return 0;
            firstRecord = ta;
            secondRecord = tb;
        } else if (depth < 4) {
            const int32_t ia = vertexAt(frames[depth], *title, part, a.x - offX, a.y - offY);
            const int32_t ib = vertexAt(frames[depth], *title, part, b.x - offX, b.y - offY);
            if (ia < 0 || ib < 0 || ia == ib)
                return 0;
            if (!rebuild(depth, uint32_t(ia), first) || !rebuild(depth, uint32_t(ib), second))
                return 0;
            firstRecord = locate(depth, uint32_t(ia));
            secondRecord = locate(depth, uint32_t(ib));
        } else {
            return 0;
        }
        const CaptureVertex& ra = capture.recordAt(firstRecord);
        const CaptureVertex& rb = capture.recordAt(secondRecord);
        const float dx = float(rb.sx) - float(ra.sx), dy = float(rb.sy) - float(ra.sy);
        const float d = std::hypot(dx, dy);
        const float ux = d <= 1e-4f ? 1.0f : dx / d, uy = d <= 1e-4f ? 0.0f : dy / d;
        const float px = -uy, py = ux;
        const float moves[4][2] = {{-ux / 2 + px / 2, -uy / 2 + py / 2},
                                   {-ux / 2 - px / 2, -uy / 2 - py / 2},
                                   {ux / 2 + px / 2, uy / 2 + py / 2},
                                   {ux / 2 - px / 2, uy / 2 - py / 2}};
        const uint32_t colours[2] = {liftColour(a), cmd.shaded ? liftColour(b) : liftColour(a)};
        for (int i = 0; i < 4; ++i) {
            out[i] = i < 2 ? first : second;
            out[i].cx += moves[i][0];
            out[i].cy += moves[i][1];
            out[i].u = out[i].v = 0.0f;
            out[i].colour = colours[i / 2];
        }
        answer = 2;
    } else if ((cmd.kind == DrawCmd::triangle || cmd.kind == DrawCmd::quad) && depth < 4) {
        const DrawVertex* c = cmd.vertices;
        // A polygon whose corners carry their vertices' tags takes the tagged path.
        if (cmd.sourceAddress != 0 && capture.locateTag(capture.wordTag(cmd.sourceAddress + 4)) != noRecord)
            return 0;
        const CaptureFrame& frame = frames[depth];
        if (cmd.kind == DrawCmd::quad) {
            const int32_t xs[4] = {c[0].x, c[1].x, c[2].x, c[3].x};
            const int32_t ys[4] = {c[0].y, c[1].y, c[2].y, c[3].y};
            int32_t index = vertexNear(frame, *title, part, xs, ys, offX, offY);
            if (index < 0) {
                const float m01[2] = {(c[0].x + c[1].x) / 2.0f, (c[0].y + c[1].y) / 2.0f};
                const float m23[2] = {(c[2].x + c[3].x) / 2.0f, (c[2].y + c[3].y) / 2.0f};
                const float length = liftScreenDistance(m01[0], m01[1], m23[0], m23[1]);
                const float p0[2] = {float(c[0].x), float(c[0].y)}, p1[2] = {float(c[1].x), float(c[1].y)};
                const float p2[2] = {float(c[2].x), float(c[2].y)}, p3[2] = {float(c[3].x), float(c[3].y)};
                if (length >= 1.0f) {
                    const float nx = (m23[0] - m01[0]) / length, ny = (m23[1] - m01[1]) / length;
                    const float half01 = liftScreenDistance(p0[0], p0[1], p1[0], p1[1]) / 2.0f;
                    const float half23 = liftScreenDistance(p2[0], p2[1], p3[0], p3[1]) / 2.0f;
                    const int32_t ia = endpointVertex(frame, partList, p0, p1, m01[0] + nx * half01,
                                                      m01[1] + ny * half01, std::max(2.0f, half01), offX, offY);
                    const int32_t ib = endpointVertex(frame, partList, p2, p3, m23[0] - nx * half23,
                                                      m23[1] - ny * half23, std::max(2.0f, half23), offX, offY);
                    if (ia >= 0 && ib >= 0 && ia != ib) {
                        ConsoleVertex va, vb;
                        if (!rebuild(depth, uint32_t(ia), va) || !rebuild(depth, uint32_t(ib), vb))
                            return 0;
                        for (int i = 0; i < 4; ++i) {
                            const int32_t from = i < 2 ? ia : ib;
                            reach = std::max(reach, liftCorner(i < 2 ? va : vb, frame.vertices[size_t(from)], cmd,
                                                               float(c[i].x), float(c[i].y), liftColour(c[i]), out[i]));
                        }
                        answer = 3;
                    }
                }
                if (answer == 0) {
                    std::optional<float> best;
                    for (auto it = partList.rbegin(); it != partList.rend(); ++it) {
                        if (*it < 0 || size_t(*it) >= frame.vertices.size())
                            continue;
                        const CaptureVertex& v = frame.vertices[size_t(*it)];
                        if (v.sz == 0 || !onLiftScreen(v))
                            continue;
                        const float p[2] = {float(v.sx) + float(offX), float(v.sy) + float(offY)};
                        for (const auto& score : {segmentScore(p, p0, p1, p2, p3), segmentScore(p, p0, p2, p1, p3)})
                            if (score && (!best || *score < *best)) {
                                best = score;
                                index = *it;
                            }
                    }
                }
            }
            if (answer == 0) {
                if (index < 0 || !cornersFromOne(index, 4))
                    return 0;
                answer = 3;
            }
        } else {
            int32_t index = -1;
            for (int i = 0; i < 3 && index < 0; ++i)
                index = vertexAt(frame, *title, part, c[i].x - offX, c[i].y - offY);
            if (index < 0 || !cornersFromOne(index, 3))
                return 0;
            answer = 4;
        }
    } else {
        return 0;
    }

    const int corners = answer == 4 ? 3 : 4;
    const float fixed = title->partDepth(part);
    if (fixed > 0.0f) {
        for (int i = 0; i < corners; ++i)
            out[i].sz = fixed;
        return answer;
    }
    if (anchor >= 0 && size_t(anchor) < anchors.size() && anchors[size_t(anchor)] != -1 &&
        anchors[size_t(anchor)] != anchor) {
        ConsoleVertex held;
        if (rebuild(depth, uint32_t(anchors[size_t(anchor)]), held))
            for (int i = 0; i < corners; ++i)
                out[i].sz = std::min(out[i].sz, held.sz);
    }
    if (answer >= 3 && reach > 0.0f && out[0].h > 0.0f) {
        // A draw spread wide on screen comes forward, by up to half its depth.
        const float pull = std::max(0.5f, 1.0f - reach / out[0].h);
        for (int i = 0; i < corners; ++i)
            out[i].sz = std::max(1.0f, pull * out[i].sz);
    }
    const float bias = title->partDepthBias(part);
    if (bias > 0.0f)
        for (int i = 0; i < corners; ++i)
            out[i].sz = std::max(1.0f, out[i].sz - bias);
    return answer;
}

bool sameTransform(const SubstituteVertex* vertices, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const SubstituteVertex& v = vertices[i];
        const SubstituteVertex& f = vertices[0];
        if (!v.valid || !std::equal(v.rotation, v.rotation + 9, f.rotation) ||
            !std::equal(v.translation, v.translation + 3, f.translation) || v.ofx != f.ofx || v.ofy != f.ofy ||
            v.h != f.h)
            return false;
    }
    return true;
}

void PartDepths::clear()
{
    for (std::vector<float>& list : spans)
        list.clear();
    ranges.fill(Range{});
}

void PartDepths::add(uint32_t part, const float* distances, size_t count)
{
    if (part > 21)
        return;
    Range& range = ranges[part];
    float nearest = 0.0f, farthest = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float d = distances[i];
        if (!(d > 0.0f))
            continue;
        range.nearest = range.nearest == 0.0f ? d : std::min(range.nearest, d);
        range.farthest = std::max(range.farthest, d);
        nearest = nearest == 0.0f ? d : std::min(nearest, d);
        farthest = std::max(farthest, d);
    }
    if (nearest < farthest)
        spans[part].push_back(farthest - nearest);
    ++range.count;
}

} // namespace qv
