#include "render/frame/console_pass.h"

#include "console/gpu.h"
#include "render/display/display_map.h"
#include "render/frame/console_frame_backend.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kBlendModes = 5;
constexpr size_t kHeldPictureRow = 9; // fbMap

} // namespace

float coverageShift(const RendererOptions& options)
{
    // Multisampled, a pixel is covered sample by sample about its centre: moved by half a
    // pixel, an edge on the pixels' edges would lie through the centres of the pixels the
    // console covers whole, and leave them half drawn (the HUD's glyphs lost their first
    // column). Unmoved, the samples of exactly the console's pixels are covered.
    return options.consoleGeometry || options.msaa > 1 ? 0.0f : 0.5f;
}

ConsolePassLook consolePassLook(const BatchDrawInfo& info, const BatchPass& pass)
{
    ConsolePassLook look;
    for (size_t row = 0; row < BatchDrawInfo::rowCount; ++row)
        std::copy(info.row(row).begin(), info.row(row).end(), look.block.begin() + 4 * row);
    look.blend = info.fadeByAlpha == 2   ? PassBlend::noColour
                 : info.fadeByAlpha == 1 ? PassBlend::alphaWeighted
                                         : PassBlend::plain;
    look.blendMode = std::min<uint32_t>(pass.blend, kBlendModes - 1);
    look.blendFactor = look.blendMode == 1 ? 0.5f : look.blendMode == 4 ? 0.25f : 1.0f;
    look.depthOff = pass.kind > 5.5f && pass.kind < 6.5f;
    look.maskCheck = pass.maskCheck ? 1 : 0;
    look.maskSet = pass.maskSet != 0 ? 1 : 0;
    look.depthKind = std::min<uint32_t>(uint32_t(pass.depthMode), 2);
    look.writesDepth = pass.depthMode == PassDepth::opaque;
    return look;
}

void setHeldPictureTransform(ConsolePassLook& look, const PictureTransform& transform)
{
    float* row = look.block.data() + 4 * kHeldPictureRow;
    row[0] = transform.scaleX;
    row[1] = transform.scaleY;
    row[2] = transform.offsetX;
    row[3] = transform.offsetY;
}

PicturePlacement picturePlacement(const PictureSource& source)
{
    PicturePlacement placement;
    placement.dx = source.dx;
    placement.dy = source.dy;
    placement.singleTexel = source.x1 - source.x0 == 1 && source.y1 - source.y0 == 1;
    placement.px = source.x0;
    placement.py = source.y0;
    return placement;
}

bool redrawsCopyAtScale(const ConsoleBatch& batch)
{
    return batch.batchKind == BatchKind::upload && batch.uploadFlag == VramWrite::copy && !batch.maskCheck &&
           batch.pixelRect[2] != 0 && batch.pixelRect[3] != 0;
}

ScaledCopy scaledCopy(const ConsoleBatch& batch, float uScale, float vScale)
{
    ScaledCopy out;
    out.picture = batch;
    out.picture.texture = nullptr;
    out.picture.pictureScale[0] = uScale;
    out.picture.pictureScale[1] = vScale;
    out.picturePass.kind = float(PassKind::picture);
    out.picturePass.textureSource = PassTexture::batchPicture;
    out.maskPass.kind = float(PassKind::pictureCut);
    out.maskPass.textureSource = PassTexture::batchPicture;
    out.maskPass.maskSet = 1;
    out.maskPass.fogged = 0;
    return out;
}

uint32_t passImage(const ConsoleBatch& batch, const BatchPass& pass, size_t images)
{
    if (pass.textureSource != PassTexture::batchPicture || batch.picture < 1 || batch.picture > images)
        return 0;
    return batch.picture;
}

void* passConsoleTexture(const ConsoleBatch& batch, const BatchPass& pass)
{
    if (pass.textureSource != PassTexture::batchTexture || !batch.texture)
        return nullptr;
    return batch.texture->view;
}

TexelKinds texelKinds(const uint32_t* pixels, size_t count)
{
    TexelKinds kinds;
    for (size_t i = 0; i < count && !(kinds.plain && kinds.semi); ++i) {
        // The alpha byte read as a unorm: below 64 under a quarter, from 192 over three quarters.
        const uint32_t alpha = pixels[i] >> 24;
        kinds.semi = kinds.semi || alpha >= 192;
        kinds.plain = kinds.plain || (alpha >= 64 && alpha < 192);
    }
    return kinds;
}

bool passDrawsTexels(const ConsoleBatch& batch, const BatchPass& pass)
{
    if (!passConsoleTexture(batch, pass))
        return true;
    if (pass.kind == float(PassKind::textureOpaque))
        return batch.texture->plainTexels != 0;
    if (pass.kind == float(PassKind::textureTranslucent))
        return batch.texture->semiTexels != 0;
    return true;
}

} // namespace qv
