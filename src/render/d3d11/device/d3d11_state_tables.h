#pragma once
// The descriptions of the pipeline states the Direct3D 11 backend makes with its device:
// the console's blend table, the depth-stencil table, the samplers, the console rasterizer
// and the console vertex layout.

#include "platform/gfx/d3d11_types.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qv {

// The console's semi-transparency modes 0 to 4.
constexpr uint32_t kConsoleBlendModes = 5;

// Mode `mode` with the colour written as the console blends it, or for a pass that carries
// alpha.
plat::gfx::D3d11BlendDesc consoleBlendDesc(uint32_t mode, bool withAlpha);
// Blending off and nothing written on any target.
plat::gfx::D3d11BlendDesc noColourBlendDesc();
// A movie drawn over the game's picture: premultiplied colour over what is there.
plat::gfx::D3d11BlendDesc movieOverlayBlendDesc();

// The table's size and the index of a state in it.
constexpr uint32_t kDepthStencilStates = 12;
constexpr uint32_t depthStencilIndex(uint32_t mask, uint32_t variant, uint32_t depth)
{
    return 6 * mask + 3 * variant + depth;
}
// mask 0 or 1 (test the mask bit), variant 0 or 1 (equal or greater), depth 0 off, 1 test
// and write, 2 test only; depth runs reversed, so the test is greater-or-equal.
plat::gfx::D3d11DepthStencilDesc depthStencilDesc(uint32_t mask, uint32_t variant, uint32_t depth);
plat::gfx::D3d11DepthStencilDesc depthStencilOffDesc();

plat::gfx::D3d11SamplerDesc clampSamplerDesc(bool linear);
plat::gfx::D3d11RasterizerDesc consoleRasterizerDesc();

// The 40-byte console vertex: position, offset, height, depth, texture coordinate, colour.
std::vector<plat::gfx::D3d11InputElement> consoleVertexLayout();
constexpr uint32_t kConsoleVertexBytes = 40;

// The constant blocks made with the device, in their order, and their sizes in bytes.
enum class ConsoleBlock : uint8_t { Blit, Movie, Frame, Batch, Post, Atmo, SceneView, Count };
constexpr std::array<uint32_t, size_t(ConsoleBlock::Count)> kConsoleBlockBytes = {16, 64, 48, 208, 128, 560, 128};

} // namespace qv
