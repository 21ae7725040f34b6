#include "render/reports/batch_listing.h"

#include "base/format_text.h"
#include "console/gpu.h"
#include "render/frame/batch_draw_state.h"
#include "render/frame/console_batch.h"
#include "render/frame/console_frame_backend.h"

#include <algorithm>

namespace qv {

namespace {

const char* sourceWord(BatchKind kind)
{
    switch (kind) {
    case BatchKind::draw: return "prim";
    case BatchKind::upload: return "image";
    case BatchKind::fill: return "fill";
    case BatchKind::ground: return "terrain";
    case BatchKind::marker:
    case BatchKind::extraMarker: return "model";
    }
    return "?";
}

const char* shapeWord(uint8_t kind)
{
    static const char* const kShapes[] = {"tri", "quad", "line", "rect", "fill", "image"};
    return kind < 6 ? kShapes[kind] : "?";
}

// The rectangle the batch wrote: a transfer's or a fill's area, else its clip rectangle.
void writtenRect(const ConsoleBatch& batch, int32_t out[4])
{
    if (batch.batchKind == BatchKind::upload || batch.batchKind == BatchKind::fill) {
        out[0] = batch.pixelRect[0];
        out[1] = batch.pixelRect[1];
        out[2] = batch.pixelRect[0] + batch.pixelRect[2];
        out[3] = batch.pixelRect[1] + batch.pixelRect[3];
        return;
    }
    std::copy(batch.clip, batch.clip + 4, out);
}

// Glows, lens sprites and the sun are drawn as effects in place of their texels.
bool isEffect(const ConsoleBatch& batch)
{
    return batch.spriteSource != nullptr || batch.sunBatch != 0;
}

const char* depthWord(const ConsoleBatch& batch, bool depth)
{
    const BatchDrawState state = batchDrawState(batch, depth, false);
    if (state.passCount == 0)
        return "-";
    return state.passes[0].depthMode == PassDepth::opaque    ? "tw"
           : state.passes[0].depthMode == PassDepth::blended ? "t"
                                                             : "-";
}

// " at" and the batch's first six vertices on the screen with their display depth.
std::string effectVertices(const ConsoleBatch& batch, const std::vector<ConsoleVertex>& vertices)
{
    std::string text = " at";
    for (uint32_t i = 0; i < std::min(batch.vertexCount, 6u); ++i) {
        const ConsoleVertex& v = vertices[size_t(batch.firstVertex) + i];
        float x = v.x, y = v.y;
        if (v.h > 0) {
            const float z = std::max(v.z, 0.001f);
            x = v.h * v.x / z + v.cx;
            y = v.h * v.y / z + v.cy;
        }
        text += strprintf(" %.2f,%.2f z%.0f", double(x), double(y), double(v.sz));
    }
    return text + "\n";
}

} // namespace

std::string batchListing(const BatchListing& frame, unsigned first, unsigned count)
{
    static const std::vector<ConsoleBatch> noBatches;
    static const std::vector<ConsoleVertex> noVertices;
    const std::vector<ConsoleBatch>& batches = frame.batches ? *frame.batches : noBatches;
    const std::vector<ConsoleVertex>& vertices = frame.vertices ? *frame.vertices : noVertices;
    std::string text = strprintf("  %zu batches; the world ends after order %u; its rectangle %d,%d..%d,%d; route: p "
                                 "picture, s the world's own target, o the picture's while the world is in its own "
                                 "(outside it), b both, . not drawn\n",
                                 batches.size(), frame.worldEnd, frame.world[0], frame.world[1], frame.world[2],
                                 frame.world[3]);
    for (uint64_t j = first; j < uint64_t(first) + count && j < batches.size(); ++j) {
        const ConsoleBatch& b = batches[size_t(j)];
        int32_t written[4] = {};
        writtenRect(b, written);
        std::string line = strprintf(
            "  %4zu order %5u %-7s %-5s count %5u blend %d mask %s%s%s%s depth %s%s clip %d,%d..%d,%d written "
            "%d,%d..%d,%d route %c%s\n",
            size_t(j), b.sequence, sourceWord(b.batchKind), shapeWord(b.drawKind), b.vertexCount, b.blend,
            b.maskSet ? "set" : "-", b.maskCheck ? "+check" : "", b.is3D ? " 3d" : "",
            b.clearDepthBefore ? " depth-clear" : "", depthWord(b, frame.depth), isEffect(b) ? " effect" : "",
            b.clip[0], b.clip[1], b.clip[2], b.clip[3], written[0], written[1], written[2], written[3],
            j < frame.routes.size() ? frame.routes[size_t(j)] : '?',
            b.sequence > frame.worldEnd ? " (after the world)" : "");
        // Each extra takes the line's newline and ends with its own.
        const auto extra = [&line](const std::string& more) {
            line.pop_back();
            line += more;
        };
        if (b.batchKind == BatchKind::upload && b.uploadFlag == VramWrite::copy)
            extra(strprintf(" copy from %u,%u\n", unsigned(b.uploadWords[0]), unsigned(b.uploadWords[1])));
        if (b.texture || b.feedbackSource.known) {
            std::string more;
            if (b.texture)
                more += strprintf(" tex %ux%u at texel %d,%d (%s, %ux)", b.texture->width, b.texture->height,
                                  b.textureOrigin[0], b.textureOrigin[1], b.byIdentity ? "identity" : "content",
                                  unsigned(b.texture->scale));
            if (b.feedbackSource.known)
                more += strprintf(" feedback from %d,%d..%d,%d", b.feedbackSource.x0, b.feedbackSource.y0,
                                  b.feedbackSource.x1, b.feedbackSource.y1);
            extra(more + "\n");
        }
        if (isEffect(b) && uint64_t(b.firstVertex) + b.vertexCount <= vertices.size())
            extra(effectVertices(b, vertices));
        text += line;
    }
    return text;
}

} // namespace qv
