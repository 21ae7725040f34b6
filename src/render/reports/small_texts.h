#pragma once

// Short texts the reports embed in their own lines: the live palettes' counts, the texture
// filter in force, the DLSS model asked for, how the title's object axes lie in a model's glTF axes, the video
// memory a tracked picture comes from, and the sides a console texture continues across.

#include <cstdint>
#include <string>

namespace qv {

struct EdgeRecord;
struct LivePalettes;
struct RendererOptions;

// The model registry's `axes` statement: for each of the title's three object axes, the
// model axis (0 x, 1 y, 2 z) and its sign (below 0 the negative direction).
struct AxesStatement {
    bool stated = false;
    int32_t axis[3] = {0, 1, 2};
    float sign[3] = {1.0f, 1.0f, 1.0f};
};

// Where in video memory a tracked picture's texels come from.
struct TextureSource {
    uint16_t pageX = 0;
    uint16_t pageY = 0;
    uint16_t clutX = 0;
    uint16_t clutY = 0;
    uint16_t u = 0;
    uint16_t v = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// "N words of the kept palettes changed by the game (...)", without a line feed.
std::string livePalettesStatus(const LivePalettes& palettes);
// "nearest", "bilinear" or "anisotropicN".
std::string textureFilterName(const RendererOptions& options);
// renderer.dlss_model's word: "dlss4", "dlss4.5", "j", "k", "l", "m", else "recommended".
const char* dlssModelName(const RendererOptions& options);
// "not stated", or three terms such as "+x -z +y".
std::string registryAxesText(const AxesStatement& axes);
// "page X,Y clut X,Y uv U,V WxH".
std::string textureSourceText(const TextureSource& source);
// " across left 3 -> +1,-2, top ..." for the sides that continue in a neighbour, in the order
// left, right, top, bottom; empty when none does.
std::string acrossEdgesText(const EdgeRecord& record);

} // namespace qv
