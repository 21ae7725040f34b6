// The console's records drawn into the frame's destination: each record's passes through
// the draw state with their `Batch` block, textures, blend, mask and depth, and scissor;
// a record that samples a picture drawn earlier reads it from the picture slot that holds
// it, else from a copy of the mirror, and a copy inside video memory at an internal scale
// is redrawn from a copy of the mirror's source area.
#include "render/d3d12/d3d12_impl.h"

#include "render/frame/console_pass.h"
#include "render/frame/wide_batch.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

constexpr uint32_t kBatchRegister = 1;
constexpr uint32_t kBackdropRegister = 5;
constexpr uint32_t kBatchVertexBytes = 40;
constexpr uint32_t kBlendNumbers = 5;

} // namespace

// Whether the frame draws into the mirror of video memory rather than a picture of its own.
bool D3D12Renderer::Impl::drawsIntoMirror() const
{
    const D3D12Texture* target = drawState.targets[0];
    return target == &planes.vramMirror || target == &planes.msaaMirror;
}

void D3D12Renderer::Impl::drawBatchRecord(const ConsoleBatch& batch)
{
    if (drawFeedbackBatch(batch))
        return;
    const BatchDrawState state = batchDrawState(batch, planes.options().depth, frameAtmosphere);
    batchCounts.extraPasses += state.atmosphereAsGradient;
    for (uint32_t i = 0; i < state.passCount; ++i) {
        const BatchPass& pass = state.passes[i];
        D3D12Texture* texture = static_cast<D3D12Texture*>(passConsoleTexture(batch, pass));
        if (const uint32_t image = passImage(batch, pass, frameImages.count()))
            texture = frameImages.image(image);
        drawConsoleBatch(batch, pass, texture);
    }
}

bool D3D12Renderer::Impl::drawFeedbackBatch(const ConsoleBatch& batch)
{
    // The area is copied from the mirror, so only a frame drawing into the mirror reads it.
    float uvScale[2] = {1.0f, 1.0f};
    if (!drawsIntoMirror() || !redrawsCopyAtScale(batch) ||
        !consoleCopies.copyFeedbackArea(consoleMirror(), batch.uploadWords[0], batch.uploadWords[1], batch.pixelRect[2],
                                        batch.pixelRect[3], uvScale))
        return false;
    const ScaledCopy passes = scaledCopy(batch, uvScale[0], uvScale[1]);
    drawConsoleBatch(passes.picture, passes.picturePass, &consoleCopies.feedbackCopy);
    const uint32_t image = passImage(batch, passes.maskPass, frameImages.count());
    drawConsoleBatch(batch, passes.maskPass, image ? frameImages.image(image) : nullptr);
    return true;
}

D3D12Texture* D3D12Renderer::Impl::heldPictureFor(const ConsoleBatch& batch, DisplayMap& map)
{
    const PictureSource& source = batch.feedbackSource;
    const LedgerRect rect{source.x0, source.y0, source.x1, source.y1};
    const int slot = resolve.pictures.findPicture(rect);
    if (slot >= 0 && slot < int(pictureTargets.slots.size()) && slot != resolve.pictures.current &&
        pictureTargets.slots[size_t(slot)].colour.resource) {
        map = resolve.pictures.slots[size_t(slot)].map;
        return &pictureTargets.slots[size_t(slot)].colour;
    }
    const int32_t corners[4] = {rect.x0, rect.y0, rect.x1, rect.y1};
    D3D12Texture* copy = mirrorRectCopy(corners);
    if (!copy)
        return nullptr;
    const float scale = float(std::max(planes.options().internalScale, 1u));
    map = DisplayMap();
    map.originX = float(rect.x0);
    map.originY = float(rect.y0);
    map.width = float(rect.x1 - rect.x0);
    map.height = float(rect.y1 - rect.y0);
    map.scaleX = map.scaleY = scale;
    map.targetWidth = copy->width;
    map.targetHeight = copy->height;
    return copy;
}

void D3D12Renderer::Impl::drawConsoleBatch(const ConsoleBatch& batch, const BatchPass& pass, D3D12Texture* texture)
{
    const RendererOptions& options = planes.options();
    // The pass's draw information: the `Batch` block's thirteen rows and its draw kind. A
    // record drawn while the frame draws its picture in radiance is drawn as light.
    BatchDrawInfo info = batchDrawInfo(batch, pass, texture != nullptr, UINT32_MAX, frameAtmosphere, resolve, &options,
                                       inRadiance(), 0.0f);

    // A record that samples a picture drawn earlier reads it through the transform from
    // this frame's map into the picture's (the block's tenth row); without it, it draws from
    // its console texture.
    D3D12Texture* held = nullptr;
    if (batch.feedbackSource.known && texture) {
        DisplayMap pictureMap;
        held = heldPictureFor(batch, pictureMap);
        if (held) {
            const PictureTransform into = displayMapTransform(picturePlacement(batch.feedbackSource), frameMap,
                                                              pictureMap);
            info.fbMap = {into.scaleX, into.scaleY, into.offsetX, into.offsetY};
            ++batchCounts.heldPictures;
        } else if (pass.kind < 0.5f) {
            ++batchCounts.withoutPicture;
        }
        if (!resolve.feedback.countRead(batch, held != nullptr, pass.kind < 0.5f))
            return;
    }

    std::array<float, 4 * BatchDrawInfo::rowCount> block{};
    for (size_t row = 0; row < BatchDrawInfo::rowCount; ++row)
        std::copy(info.row(row).begin(), info.row(row).end(), block.begin() + 4 * row);
    const uint32_t bytes = uint32_t(sizeof block);
    drawState.constants[kBatchRegister] = gpu.uploadConstants(
        block.data(), bytes, std::max(bytes, programs.largestConstants()[kBatchRegister]));
    // The sky drawn from the title's record reads the backdrop its fit to the frame's camera
    // made (its turn, the boundaries' lines and colours, the band) beside its own block.
    if (pass.kind > 10.5f && pass.kind < 11.5f) {
        const auto& backdrop = resolve.skyFit.constants;
        const uint32_t extra = uint32_t(sizeof backdrop);
        drawState.constants[kBackdropRegister] = gpu.uploadConstants(
            backdrop.data(), extra, std::max(extra, programs.largestConstants()[kBackdropRegister]));
    }

    // A pass without a texture samples a blank texel, so that the program's texture is
    // always a view.
    if (!texture && !blankTexture.resource) {
        const uint32_t clear = 0;
        static_cast<void>(gpu.textureFromPixels(&clear, 1, 1, blankTexture));
    }
    drawState.textures[0] = texture ? texture : blankTexture.resource ? &blankTexture : nullptr;
    drawState.textures[47] = held;
    drawState.textures[57] = texture && batch.nextTexture ? static_cast<D3D12Texture*>(batch.nextTexture->view)
                                                          : nullptr;
    // The record's two light tables: this backend hands out no table, so both name none.
    drawState.textures[2] = nullptr;
    drawState.textures[3] = nullptr;
    drawState.texturesChanged = true;

    // The blend of the draw kind: 2 writes no colour, 1 weighs the source by its alpha, else
    // the console's own; each by the pass's blend number, with its colour scale.
    const uint32_t blendNumber = std::min<uint32_t>(pass.blend, kBlendNumbers - 1);
    const D3D12_BLEND_DESC& blend = info.fadeByAlpha == 2   ? fixedStates.noColourBlend
                                    : info.fadeByAlpha == 1 ? fixedStates.alphaWeightedBlend[blendNumber]
                                                            : fixedStates.consoleBlend[blendNumber];
    const float scale = blendNumber == 1 ? 0.5f : blendNumber == 4 ? 0.25f : 1.0f;
    const float factor[4] = {scale, scale, scale, scale};
    drawState.setBlend(blend, factor);
    // The sun's mask (layer 6) draws with depth and stencil off; every other pass with the
    // table's entry of its mask bit, its depth and its mask check, the bit its reference.
    if (pass.kind > 5.5f && pass.kind < 6.5f) {
        drawState.depthStencil = fixedStates.noDepth;
        drawState.stencilRef = 0;
    } else {
        const uint32_t group = pass.maskSet != 0 ? 1 : 0;
        const uint32_t slot = std::min<uint32_t>(uint32_t(pass.depthMode), 2);
        drawState.depthStencil = fixedStates.maskDepth[maskDepthIndex(group, slot, pass.maskCheck != 0)];
        drawState.stencilRef = group;
    }
    const DisplayMap::TargetRect cut = frameMap.toTargetRect(batch.clip[0], batch.clip[1], batch.clip[2],
                                                             batch.clip[3]);
    drawState.scissor = {cut.left, cut.top, cut.right, cut.bottom};
    // The atmosphere's sky is drawn by its own program, which reads the sky's tables, and the sun
    // batch by its own, which reads the sun's place and size.
    const D3D12Program* consoleProgram = drawState.pixelAsked;
    if (pass.kind > 9.5f && pass.kind < 10.5f)
        drawState.pixelAsked = programSet.program(kConsoleGroup, "psSky");
    else if (pass.kind > 6.5f && pass.kind < 7.5f)
        drawState.pixelAsked = programSet.program(kConsoleGroup, "psSun");
    if (drawsWidened(frameMap))
        drawWidened(batch, pass);
    else if (!drawState.draw(batch.vertexCount, batch.firstVertex))
        ++drawFailures;
    drawState.pixelAsked = consoleProgram;
}

void D3D12Renderer::Impl::drawWidened(const ConsoleBatch& batch, const BatchPass& pass)
{
    const DisplayMap view = frameMap;
    const bool jitters = frameBlockJitters;
    // A piece whose view block is the one bound already draws with it.
    for (const DisplayMap& piece :
         widenedPieces(resolve.wide, batch, pass, builder.vertices, view, drawsIntoMirror(), frameFlow.built())) {
        if (viewBlockFor(piece, jitters) != frameBlock) {
            stageViewConstants(piece, jitters);
            ++batchCounts.pieceBlocks;
        }
        if (!drawState.draw(batch.vertexCount, batch.firstVertex))
            ++drawFailures;
    }
    if (viewBlockFor(view, jitters) != frameBlock)
        stageViewConstants(view, jitters);
}

void D3D12Renderer::Impl::stageBatchVertices()
{
    const std::vector<ConsoleVertex>& vertices = builder.vertices;
    static_assert(sizeof(ConsoleVertex) == kBatchVertexBytes);
    stageLightRecords(vertices.data(), uint32_t(vertices.size()));
}

} // namespace qv
