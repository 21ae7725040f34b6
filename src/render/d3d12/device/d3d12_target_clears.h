#pragma once
// Target clears the frame's passes use: each moves the texture to its render-target
// or depth-write layout first. A texture without a resource or view is left alone.

#include "platform/gfx/d3d12_api.h"

#include <vector>

namespace qv {

class D3D12Gpu;
struct D3D12Texture;

void clearColourTarget(D3D12Gpu& gpu, D3D12Texture& texture, const float colour[4]);
// The same over rectangles of the target only, all in one clear; nothing when none has an area.
void clearColourRects(D3D12Gpu& gpu, D3D12Texture& texture, const float colour[4],
                      const std::vector<D3D12_RECT>& rects);
// Depth to the value, stencil to 0, each when asked; nothing when neither is.
void clearDepthTarget(D3D12Gpu& gpu, D3D12Texture& texture, bool depth, bool stencil, float depthValue);
// The depth alone to the value over rectangles of the target; nothing when there are none.
void clearDepthRects(D3D12Gpu& gpu, D3D12Texture& texture, const std::vector<D3D12_RECT>& rects, float depthValue);

} // namespace qv
