#pragma once

// The sun's own light over the modern frame (the advanced sun): the post program's constant
// block, which of its passes a frame needs, and the debug view the final composite shows.

#include "render/shaders/float4.h"

#include <array>
#include <cstddef>
#include <string>

namespace qv {

struct AtmoConstants;
struct RendererOptions;
struct SunLight;

// cbuffer Post : register(b0), row by row.
struct PostConstants {
    Float4 disp{};   // the shown rectangle: x, y, width, height in console pixels
    Float4 texel{};  // 1 / source width, 1 / source height, target width, target height
    Float4 sun{};    // u, v, disc size over the width, in view
    Float4 sunCol{}; // colour, power
    Float4 tune{};   // bloom threshold, bloom strength, sun bloom, sun shafts
    Float4 tune2{};  // flare, size, disc radius over the width, bloom on
    Float4 dbg{};    // show mode, ghosts' deposit, threshold x 0.7, the ghosts' normaliser
    Float4 origin{}; // the pass's pixel origin, whether the rectangle is a ledger picture
};
static_assert(sizeof(PostConstants) == 128, "the post block is eight float4");

// The ghosts' own deposit at unit strength, kept while the sun's place, the aspect and the
// size stay the same: it integrates the ghost pattern over the view on the processor.
struct GhostNormCache {
    bool valid = false;
    float u = 0.0f;
    float v = 0.0f;
    float aspect = 0.0f;
    float size = 0.0f;
    float value = 0.0f;
};

// The passes a frame's final composite needs.
struct SunShowStages {
    bool layer = false;
    bool chain = false;
    bool shafts = false;
    bool ghosts = false;

    bool operator==(const SunShowStages&) const = default;
};

// The frame on display's sun: its body and the share of a white screen its ghosts deposit.
struct SunShowFrame {
    const SunLight* sun = nullptr;
    float ghostDeposit = 0.0f;
};

// debug.sun_show as a mode: "layer" 1, "bloom" 2, "shafts" 3, "visible" 4 (exactly, with
// case), anything else 0.
int sunShowMode(const std::string& value);

// Whether the sun at (u, v) of the shown rectangle is in view: visible, and both strictly
// between -1.5 and 2.5.
bool sunShowInView(bool visible, float u, float v);

// The frame's stages: none unless the sun is advanced.
SunShowStages sunShowStages(const RendererOptions& options, bool sunInView, bool sceneLayerHoldsSomething,
                            float ghostDeposit);

// Fills disp, sun, sunCol, tune, tune2, dbg and origin.z for the shown rectangle.
void fillSunShowConstants(PostConstants& block, GhostNormCache& cache, const SunShowFrame& frame,
                          const RendererOptions* options, float x, float y, float width, float height, int showMode,
                          bool isPicture);

// The composite's pixel program for the frame: "psFinal" when a debug view is asked, which it
// shows in the composite's place; else the one that takes the frame's choices as given, which
// are the same at every pixel: the picture screened, or graded as light (the atmosphere's
// transport) by the shoulder or a film curve, with the ghosts when they shine. Each makes of
// the pixels what psFinal makes of them under the same blocks.
const char* compositeProgram(const PostConstants& post, const AtmoConstants& atmosphere);
// Whether the composite draws the lens flare's ghosts: a flare asked for, the sun near the
// screen and seen (the programs' ghostsShine). They are drawn at each pixel of the window.
bool compositeShinesGhosts(const PostConstants& post);

// Every program compositeProgram names in psFinal's place, for the backends to make.
inline constexpr std::array<const char*, 6> kFixedComposites = {
    "psFinalScreen", "psFinalScreenGhosts", "psFinalLight", "psFinalLightGhosts", "psFinalFilm", "psFinalFilmGhosts"};

} // namespace qv
