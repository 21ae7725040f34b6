#pragma once
// Where on its target the recreated HUD draws: the rectangles its shapes reach, and with a
// glow the blur round them. Both backends clear, blur and composite their HUD planes there
// only, so the overlay costs what the shapes cover rather than the whole target.

#include "render/hud/hud_geometry.h"

#include "platform/gfx/d3d11_types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

// The glow's blur reaches this many pixels past a glowing shape: the chain's coarsest level
// is an eighth of the HUD's size, and its down and up taps each reach a texel of it and more.
constexpr int32_t hudGlowReach = 48;
// An area is rounded out to whole texels of the chain's coarsest level.
constexpr int32_t hudCoarsestTexel = 8;
// How far past an area each level of the glow chain is made, in the HUD's pixels: each pass
// reads a texel and a half of its source past what it writes (the up passes of the coarser
// level), so every level holds this frame's glow wherever a later pass reads it.
constexpr std::array<int32_t, 4> hudChainMargin{40, 32, 24, 16};
// How far past an area the up passes write into levels 2 and 1.
constexpr std::array<int32_t, 4> hudUpMargin{0, 0, 8, 0};

// The batch's clip (the whole target when its clip is off) cut to the target and the
// canvas; false when nothing is left.
bool hudScissor(const HudBatch& batch, const HudGeometry& geometry, uint32_t width, uint32_t height,
                plat::gfx::D3d11Rect& out);

// Where the batch's triangles reach inside its scissor, as left, top, right, bottom (within
// `cut`, the batch's scissor); false when the batch has no vertices or no scissor.
bool hudBatchReach(const HudBatch& batch, const HudMesh& mesh, uint32_t width, uint32_t height,
                   plat::gfx::D3d11Rect& cut, std::array<float, 4>& reach);

// The rectangles of the target the mesh's shapes reach inside their scissors, and with a
// glow the blur round them, rounded out to the chain's coarsest texel. Rectangles whose
// chains would meet are one, so that no pixel is blurred or composited twice. None when no
// shape reaches the target.
std::vector<plat::gfx::D3d11Rect> hudShapeAreas(const HudMesh& mesh, uint32_t width, uint32_t height, bool glowing);

// The area grown by the pixels on each side, kept on the target.
plat::gfx::D3d11Rect hudAreaGrown(const plat::gfx::D3d11Rect& area, int32_t by, uint32_t width, uint32_t height);

// The area of a target of that size at a level of the glow chain of the level's size, rounded out.
plat::gfx::D3d11Rect hudAreaAt(const plat::gfx::D3d11Rect& area, uint32_t width, uint32_t height, uint32_t levelWidth,
                               uint32_t levelHeight);

} // namespace qv
