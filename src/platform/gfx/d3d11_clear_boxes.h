#pragma once
// The boxes a clear of a texture view writes: every subresource of the view's range, whole
// or cut to each of the clear's rectangles. The device's memory and the executor clear the
// same boxes, so both walk them here.

#include "platform/gfx/d3d11_objects.h"
#include "platform/gfx/resource.h"

#include <algorithm>
#include <cstdint>

namespace qv::plat::gfx {

// Calls write(subresource, box) for each box in order; a rectangle is clipped to its
// subresource and an empty one is skipped. Stops with false as soon as write does.
template <class Write>
bool forEachClearBox(const Resource& memory, const D3d11ViewRange& range, const D3d11Rect* rects, uint32_t rectCount,
                     Write&& write)
{
    const uint32_t levels = memory.shape().mipLevels;
    for (uint32_t mip = range.firstMip; mip < range.firstMip + range.mipCount; ++mip)
        for (uint32_t slice = range.firstSlice; slice < range.firstSlice + range.sliceCount; ++slice) {
            const uint32_t sub = mip + slice * levels;
            Box whole = memory.fullBox(sub);
            if (range.depthCount != UINT32_MAX) {
                whole.front = range.firstDepth;
                whole.back = std::min(whole.back, range.firstDepth + range.depthCount);
            }
            const uint32_t pieces = rects ? rectCount : 1;
            for (uint32_t i = 0; i < pieces; ++i) {
                Box box = whole;
                if (rects) {
                    box.left = uint32_t(std::clamp<int64_t>(rects[i].left, 0, whole.right));
                    box.top = uint32_t(std::clamp<int64_t>(rects[i].top, 0, whole.bottom));
                    box.right = uint32_t(std::clamp<int64_t>(rects[i].right, 0, whole.right));
                    box.bottom = uint32_t(std::clamp<int64_t>(rects[i].bottom, 0, whole.bottom));
                    if (box.left >= box.right || box.top >= box.bottom)
                        continue;
                }
                if (!write(sub, box))
                    return false;
            }
        }
    return true;
}

} // namespace qv::plat::gfx
