#pragma once

#include <cstdint>

namespace qv {

class Vram;
struct VramRect;

// The silhouette hash by which the title's pictures are recognised in video memory: 64-bit
// FNV-1a over one value per pixel of the rectangle (relative to the display), 1 where the
// pixel is not black, else 0. It follows the picture's shape, not its colours. 0 without
// memory, for an empty rectangle, one that reaches past the display, or one all black.
uint64_t hashVramRect(const Vram* vram, uint32_t displayX, uint32_t displayY, uint32_t displayWidth,
                      uint32_t displayHeight, bool colour24, const VramRect& rect);

} // namespace qv
