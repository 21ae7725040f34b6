#pragma once

// What one pass of a console batch asks of a backend, whichever its device: the `Batch`
// block, the blend family and semi-transparency mode with its blend factor, the entry of
// the mask and depth family with its stencil reference, and the texture the pass samples.
// Each backend turns these into its own states.

#include "render/frame/batch_draw_state.h"
#include "render/frame/console_batch.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

struct PicturePlacement;
struct PictureTransform;
struct RendererOptions;

enum class PassBlend : uint8_t { plain, alphaWeighted, noColour };

struct ConsolePassLook {
    std::array<float, 4 * BatchDrawInfo::rowCount> block{};
    PassBlend blend = PassBlend::plain;
    uint32_t blendMode = 0; // the console's semi-transparency mode, 0 to 4
    float blendFactor = 1.0f;
    // The sun's mask pass draws with depth and stencil off; every other pass by its mask
    // test, the mask value it sets (also its stencil reference) and its depth kind.
    bool depthOff = false;
    uint32_t maskCheck = 0;
    uint32_t maskSet = 0;
    uint32_t depthKind = 0;
    bool writesDepth = false;
};

// How far the console draws are moved right and down, in target pixels (the `Frame`
// block's viewShift.z): half a pixel, so that each target pixel is covered by the console's
// rule at its corner; none when the frame builder moves the console geometry itself, or
// when the targets are multisampled (each sample then is covered as the console's rule
// covers its pixel).
float coverageShift(const RendererOptions& options);

// The look of a pass from the frame builder's draw information.
ConsolePassLook consolePassLook(const BatchDrawInfo& info, const BatchPass& pass);

// The row of the `Batch` block that carries the transform into a held picture.
void setHeldPictureTransform(ConsolePassLook& look, const PictureTransform& transform);

// Where a batch's picture source sits against the picture it reads: its shift, or the one
// texel of a source a single pixel large.
PicturePlacement picturePlacement(const PictureSource& source);

// A copy inside video memory redrawn at the internal scale from a copy of the mirror's
// source area, rather than from the console's words: when it copies an area and does not
// test the mask bit.
bool redrawsCopyAtScale(const ConsoleBatch& batch);
// Its two passes: the batch without its console texture, reaching the copied area through
// the texture-coordinate scale, drawn by the picture pass from the area's copy; then the
// batch itself by the cut pass from its own image, so that its mask bits reach the stencil.
struct ScaledCopy {
    ConsoleBatch picture;
    BatchPass picturePass;
    BatchPass maskPass;
};
ScaledCopy scaledCopy(const ConsoleBatch& batch, float uScale, float vScale);

// The 1-based number of the frame's image a pass samples, when its source is the batch's
// picture and the number names one of the frame's images; 0 otherwise.
uint32_t passImage(const ConsoleBatch& batch, const BatchPass& pass, size_t images);
// The batch's own console texture's view when the pass samples it; null otherwise.
void* passConsoleTexture(const ConsoleBatch& batch, const BatchPass& pass);

// Which passes a texture's texels reach, by their alpha as the batch program reads it: under
// a quarter a transparent texel, over three quarters one with the semi-transparency bit.
struct TexelKinds {
    bool plain = false;
    bool semi = false;
};
TexelKinds texelKinds(const uint32_t* pixels, size_t count);
// Whether the pass may draw a pixel: the opaque and translucent passes of the batch's own
// texture keep only the texels of their kind, so one draws nothing over a texture that
// holds none.
bool passDrawsTexels(const ConsoleBatch& batch, const BatchPass& pass);

} // namespace qv
