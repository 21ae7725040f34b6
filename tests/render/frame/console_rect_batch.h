#pragma once
// A batch of one console rectangle made in code, clipped to a given rectangle: the fills and
// sprites the backend's drawing tests draw.
#include "console/gpu.h"
#include "render/frame/console_frame_builder.h"

#include <array>
#include <cstdint>

namespace qv::test {

// The rectangle x0, y0, x1, y1 with its texels from (0, 0) to (u1, v1), clipped to clip.
inline ConsoleBatch& addRectBatch(ConsoleFrameBuilder& builder, BatchKind kind, std::array<float, 4> rect,
                                  std::array<int32_t, 4> clip, float u1, float v1, uint32_t colour)
{
    const DrawCmd cmd;
    ConsoleBatch& batch = builder.addBatch(kind, nullptr, cmd);
    for (size_t i = 0; i < 4; ++i)
        batch.clip[i] = clip[i];
    builder.addRect(rect[0], rect[1], rect[2], rect[3], 0, 0, u1, v1, colour);
    builder.closeBatch();
    return batch;
}

// A flat fill of the rectangle, clipped to itself.
inline ConsoleBatch& addFillBatch(ConsoleFrameBuilder& builder, float x0, float y0, float x1, float y1, uint32_t colour)
{
    return addRectBatch(builder, BatchKind::fill, {x0, y0, x1, y1},
                        {int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)}, 0, 0, colour);
}

} // namespace qv::test
