#pragma once
// The console's records a test adds to a frame as the frame builder would.

#include "render/frame/console_batch.h"
#include "render/frame/console_frame_builder.h"

#include <cstdint>

namespace qv::test {

// A flat rectangle of the frame's own, as the frame builder adds one: two triangles, their
// texture coordinates across a picture from (0, 0) to (1, 1).
inline ConsoleBatch& addRectangle(ConsoleFrameBuilder& builder, BatchKind kind, int32_t x0, int32_t y0, int32_t x1,
                                  int32_t y1, uint32_t colour)
{
    ConsoleBatch& batch = builder.batches.emplace_back();
    batch.batchKind = kind;
    batch.raw = 1;
    batch.firstVertex = uint32_t(builder.vertices.size());
    batch.sequence = uint32_t(builder.batches.size());
    batch.clip[2] = 1024;
    batch.clip[3] = 512;
    if (kind == BatchKind::fill) {
        batch.pixelRect[0] = uint16_t(x0);
        batch.pixelRect[1] = uint16_t(y0);
        batch.pixelRect[2] = uint16_t(x1 - x0);
        batch.pixelRect[3] = uint16_t(y1 - y0);
    }
    builder.addRect(float(x0), float(y0), float(x1), float(y1), 0, 0, 1, 1, colour);
    batch.vertexCount = uint32_t(builder.vertices.size()) - batch.firstVertex;
    return batch;
}

} // namespace qv::test
