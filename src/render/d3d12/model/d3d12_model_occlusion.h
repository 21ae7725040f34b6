#pragma once
// The models' occlusion on the screen: the raw targets (whole and half size) with the
// record of which rectangle of which picture each holds, so that a second view of the same
// picture keeps the first's pixels, and the blurred target the shading reads.

#include "render/d3d12/model/d3d12_model_targets.h"

#include <array>
#include <cstdint>
#include <string>

namespace qv {

// The rectangle (left, top, right, bottom) a raw target last took and the picture it was
// written for.
struct OcclusionRegion {
    std::array<int32_t, 4> rect{};
    uint64_t picture = 0;
    bool valid = false;
};

// The rectangle at half size: the corners halved, the far ones rounded up.
std::array<int32_t, 4> halfRect(const std::array<int32_t, 4>& rect);

// Whether the raw target must be cleared before the rectangle is written for the picture:
// when it holds nothing known, or another rectangle of another picture. On a clear the
// note says what it held. The record then holds the rectangle and the picture.
[[nodiscard]] bool occlusionClears(OcclusionRegion& region, const std::array<int32_t, 4>& rect, uint64_t picture,
                                   bool half, std::string& note);

// True while the light at each pixel is on, was denoised this frame and has kept fewer
// frames in a row than its history wants; then the busy query's text goes to text (when
// given): "the light at each pixel by ray is filling: 3 of 30 frames kept".
bool lightFilling(bool on, bool denoised, uint64_t inARow, uint32_t wanted, std::string* text);

// The light at each pixel's own targets beside the history slots it shares with the path
// tracer, and what it did this frame and keeps from frame to frame.
struct ModelLightEachPixel {
    D3D12KeptTarget noisy;        // R16G16B16A16_FLOAT, the traced light
    D3D12KeptTarget denoised;     // R16G16B16A16_FLOAT, unordered access (t54)
    D3D12KeptTarget validation;   // R8G8B8A8_UNORM, unordered access, with debug.nrd_validation
    bool drawn = false;           // this frame's light was traced
    bool denoisedPresent = false; // the denoiser has written the denoised light at its size
    std::string lastError;        // the denoiser's last failure
    uint64_t lampsDenoised = 0;
};

// The lamps' shadow signal of the light at each pixel: drawn by psLampRt through ReSTIR
// DI's reservoirs, denoised beside the light.
struct ModelLampShadows {
    D3D12KeptTarget noisy; // R16G16B16A16_FLOAT, render target
    D3D12KeptTarget out;   // R16G16B16A16_FLOAT, unordered access
    bool drawn = false;    // this frame's; cleared again when the denoiser fails
    bool seen = false;     // read and cleared by the frame's lights
    uint32_t toggle = 0;
    std::string refusal;
};

struct ModelOcclusion {
    D3D12KeptTarget screenDepth; // the screen's depth as R32 (t118)
    // Whole, half: each texel's occlusion, contact shadow and the view depth the blur weighs
    // it by (R32G32B32A32_FLOAT, t122).
    std::array<D3D12KeptTarget, 2> raw;
    std::array<OcclusionRegion, 2> regions;
    D3D12KeptTarget blurred;
    uint64_t clears = 0;
    // The light at each pixel's denoiser: denoised this frame, and its frames in a row.
    bool denoisedThisFrame = false;
    uint64_t denoisedInARow = 0;
    std::string regionNote;
    bool halfThisFrame = false;
    // Marked this run, the blur is the models' shading's own, at each pixel it shades: the
    // raw texels are bound for it in place of a blurred texture.
    bool blurInShading = false;
    // The rectangle the placed models may cover (left, top, right, bottom), which the
    // occlusion was drawn over this run (all zero: no model in view, nothing drawn).
    std::array<int32_t, 4> modelsArea{};
    // The models' rectangles inside it it was drawn over, and their pixels.
    uint32_t modelsRects = 0;
    uint64_t modelsPixels = 0;
    // The models' pixels as their depth pass marked them (R8_UNORM at the depth's size, t126):
    // marked this run, the occlusion is searched only where the models' pixels read it, and
    // blurred as they are shaded.
    D3D12KeptTarget mask;
    bool marked = false;
    ModelLightEachPixel light;
    ModelLampShadows lamps;
};

} // namespace qv
