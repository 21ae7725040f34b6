// The effects the model pass draws over the finished scene: the streaks of the view (the
// world's lamp streaks and flares and the title's effect primitives, from their atlas) and,
// with their lists, smoke and flames, each drawn against the screen's depth.
#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "render/d3d11/model/d3d11_model_frame.h"
#include "render/d3d11/model/d3d11_model_pass.h"
#include "render/model_pass/model_frame.h"
#include "render/model_pass/trail_records.h"
#include "world/host/prim_atlas.h"

#include <algorithm>
#include <cstring>

namespace qv {

using namespace plat::gfx;

namespace {

constexpr uint32_t kEffectRowBytes = 16;
constexpr uint32_t kLeastRows = 256;

constexpr ModelBlend kStreakBlends[5] = {ModelBlend::replaceAddAlpha, ModelBlend::premultipliedColour, ModelBlend::add,
                                         ModelBlend::subtract, ModelBlend::add};

} // namespace

bool D3D11ModelPass::bindScreenDepth(const D3D11ModelFrame& frame)
{
    screenDepthReady = false;
    if (!frame.depth || !frame.depthShaderView)
        return false;
    const uint32_t width = uint32_t(std::max(1.0f, frame.viewport[2]));
    const uint32_t height = uint32_t(std::max(1.0f, frame.viewport[3]));
    if (!ensureTarget(width, height, DXGI_FORMAT_R32_FLOAT, screenDepth)) {
        noteOnce("the device would not give the screen's depth its target");
        return false;
    }
    context->setRenderTargets(0, nullptr, nullptr);
    const bool several = frame.samples >= 2;
    D3d11ShaderResourceView* const views[2] = {several ? frame.depthShaderView : objects.farDepthMsView.get(),
                                               several ? objects.farDepthView.get() : frame.depthShaderView};
    context->setShaderResources(ShaderStage::Pixel, 120, 2, views);
    const int32_t x = int32_t(frame.viewport[0]);
    const int32_t y = int32_t(frame.viewport[1]);
    occlusionRect = {
        std::clamp(frame.scissor[0] - x, 0, int32_t(width)), std::clamp(frame.scissor[1] - y, 0, int32_t(height)),
        std::clamp(frame.scissor[2] - x, 0, int32_t(width)), std::clamp(frame.scissor[3] - y, 0, int32_t(height))};
    const D3d11Rect rect{occlusionRect[0], occlusionRect[1], occlusionRect[2], occlusionRect[3]};
    drawFullScreenTo(screenDepth.targetView.get(), width, height, ModelProgram::psDepthResolve, &rect);
    D3d11ShaderResourceView* const none[2] = {};
    context->setShaderResources(ShaderStage::Pixel, 120, 2, none);
    screenDepthReady = true;
    return true;
}

bool D3D11ModelPass::ensureEffectBuffer(EffectBuffer& effect, const void* rows, uint32_t rowCount)
{
    if (rowCount == 0)
        return false;
    if (!effect.buffer || effect.capacity < rowCount) {
        effect = EffectBuffer{};
        const uint32_t capacity = 2 * std::max(rowCount, kLeastRows);
        const D3d11BufferDesc desc{capacity * kEffectRowBytes, D3d11Usage::Dynamic, kBindShaderResource, kCpuWrite,
                                   kMiscBufferStructured,      kEffectRowBytes};
        D3d11ViewDesc view;
        view.dimension = D3d11ViewDimension::Buffer;
        view.elementCount = capacity;
        if (failed(device->createBuffer(desc, nullptr, effect.buffer)) ||
            failed(device->createShaderResourceView(*effect.buffer, &view, effect.view))) {
            effect = EffectBuffer{};
            return false;
        }
        effect.capacity = capacity;
    }
    D3d11Mapped mapped;
    if (failed(context->map(*effect.buffer, 0, D3d11MapKind::WriteDiscard, mapped)))
        return false;
    std::memcpy(mapped.data, rows, size_t(rowCount) * kEffectRowBytes);
    context->unmap(*effect.buffer, 0);
    return true;
}

bool D3D11ModelPass::drawStreaks(const D3D11ModelFrame& frame, uint32_t count, const std::array<uint32_t, 5>& perKind,
                                 D3d11ShaderResourceView* depthView)
{
    if (!ensureEffectBuffer(streakBuffer, streakRecords.data(), count * uint32_t(sizeof(StreakRecord) / 16))) {
        noteOnce("the device would not give the streaks their buffer");
        return false;
    }
    D3d11RenderTargetView* colour = frame.colour;
    context->setRenderTargets(1, &colour, nullptr);
    setViewport(frame);
    context->setInputLayout(nullptr);
    context->setTopology(D3d11Topology::TriangleList);
    context->setRasterizerState(objects.rasterizers[size_t(ModelRasterizer::noneCcw)].get());
    context->setDepthStencilState(objects.depths[size_t(ModelDepth::off)].get(), 0);
    D3d11ShaderResourceView* streaks = streakBuffer.view.get();
    context->setShaderResources(ShaderStage::Vertex, kStreakSlot, 1, &streaks);
    context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 1, &depthView);
    // Without the atlas the textured streaks sample nothing.
    D3d11ShaderResourceView* atlas = ensureEffectsAtlas(frame) ? atlasView.get() : objects.clearView.get();
    context->setShaderResources(ShaderStage::Pixel, kAtlasSlot, 1, &atlas);
    setVertexProgram(ModelProgram::vsTrailStreak);
    setPixelProgram(ModelProgram::psTrailStreak);
    D3d11Buffer* trailBlock = objects.block(ModelBlock::trail);
    for (uint32_t kind = 0; kind < perKind.size(); ++kind) {
        if (perKind[kind] == 0)
            continue;
        ModelTrailConstants block = trailConstants;
        block.mtrFade[3] = float(kind);
        uploadBlock(trailBlock, &block, sizeof block);
        context->setConstantBuffers(ShaderStage::Vertex, kTrailBlockSlot, 1, &trailBlock);
        context->setConstantBuffers(ShaderStage::Pixel, kTrailBlockSlot, 1, &trailBlock);
        context->setBlendState(objects.blends[size_t(kStreakBlends[kind])].get(), nullptr, 0xFFFFFFFF);
        context->drawInstanced(6, count, 0, 0);
    }
    D3d11ShaderResourceView* const none = nullptr;
    context->setShaderResources(ShaderStage::Vertex, kStreakSlot, 1, &none);
    context->setShaderResources(ShaderStage::Pixel, kAtlasSlot, 1, &none);
    return true;
}

bool D3D11ModelPass::drawSmoke(const D3D11ModelFrame& frame, uint32_t count)
{
    const uint32_t width = (screenDepth.width + 1) / 2;
    const uint32_t height = (screenDepth.height + 1) / 2;
    if (!ensureEffectBuffer(smokeBuffer, smokeRecords.data(), count * uint32_t(sizeof(TrailRecord) / 16)) ||
        !ensureTarget(width, height, DXGI_FORMAT_R16G16B16A16_FLOAT, smokeLayer))
        return false;
    const float clear[4] = {0, 0, 0, 0};
    context->clearRenderTargetView(*smokeLayer.targetView, clear);
    const D3d11Viewport half{0, 0, float(width), float(height), 0, 1};
    const D3d11Rect halfRect{occlusionRect[0] / 2, occlusionRect[1] / 2, (occlusionRect[2] + 1) / 2,
                             (occlusionRect[3] + 1) / 2};
    context->setViewports(1, &half);
    context->setScissorRects(1, &halfRect);
    context->setDepthStencilState(objects.depths[size_t(ModelDepth::off)].get(), 0);
    D3d11ShaderResourceView* records = smokeBuffer.view.get();
    D3d11ShaderResourceView* depthView = screenDepth.shaderView.get();
    context->setShaderResources(ShaderStage::Vertex, kSmokeSlot, 1, &records);
    context->setShaderResources(ShaderStage::Pixel, kSmokeSlot, 1, &records);
    context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 1, &depthView);
    D3d11RenderTargetView* accumulation = smokeLayer.targetView.get();
    context->setRenderTargets(1, &accumulation, nullptr);
    context->setBlendState(objects.blends[size_t(ModelBlend::premultiplied)].get(), nullptr, 0xFFFFFFFF);
    context->setRasterizerState(objects.rasterizers[size_t(ModelRasterizer::backCcw)].get());
    setVertexProgram(ModelProgram::vsTrail);
    setPixelProgram(ModelProgram::psTrail);
    context->drawInstanced(36, count, 0, 0);

    context->setRenderTargets(0, nullptr, nullptr);
    D3d11RenderTargetView* colour = frame.colour;
    context->setRenderTargets(1, &colour, nullptr);
    setViewport(frame);
    context->setRasterizerState(objects.rasterizers[size_t(ModelRasterizer::noneCcw)].get());
    context->setBlendState(objects.blends[size_t(ModelBlend::premultipliedColour)].get(), nullptr, 0xFFFFFFFF);
    D3d11ShaderResourceView* layer = smokeLayer.shaderView.get();
    context->setShaderResources(ShaderStage::Pixel, kAccumulationSlot, 1, &layer);
    setVertexProgram(ModelProgram::vsModelFull);
    setPixelProgram(ModelProgram::psTrailComposite);
    context->draw(3, 0);
    D3d11ShaderResourceView* const none = nullptr;
    context->setShaderResources(ShaderStage::Pixel, kAccumulationSlot, 1, &none);
    return true;
}

bool D3D11ModelPass::ensureEffectsAtlas(const D3D11ModelFrame& frame)
{
    const PrimAtlasImage* atlas = frame.atlas;
    if (!atlas || !atlas->whole())
        return false;
    if (atlasView && atlasVersion == atlas->version && atlasWidth == atlas->width && atlasHeight == atlas->height)
        return true;
    if (!atlasTexture || atlasWidth != atlas->width || atlasHeight != atlas->height) {
        atlasTexture.reset();
        atlasView.reset();
        D3d11Texture2DDesc desc;
        desc.width = atlas->width;
        desc.height = atlas->height;
        desc.format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.bindFlags = kBindShaderResource;
        if (failed(device->createTexture2D(desc, nullptr, atlasTexture)) ||
            failed(device->createShaderResourceView(*atlasTexture, nullptr, atlasView))) {
            atlasTexture.reset();
            atlasView.reset();
            noteOnce("the device would not give the effects' atlas a texture");
            return false;
        }
        atlasWidth = atlas->width;
        atlasHeight = atlas->height;
    }
    context->updateSubresource(*atlasTexture, 0, nullptr, atlas->texels.data(), atlas->width * 4, 0);
    atlasVersion = atlas->version;
    return true;
}

bool D3D11ModelPass::drawFlames(const D3D11ModelFrame& frame, uint32_t count)
{
    if (!ensureEffectBuffer(flameBuffer, flameRows.data(), count * 3))
        return false;
    D3d11RenderTargetView* colour = frame.colour;
    context->setRenderTargets(1, &colour, nullptr);
    setViewport(frame);
    context->setRasterizerState(objects.rasterizers[size_t(ModelRasterizer::backCcw)].get());
    context->setDepthStencilState(objects.depths[size_t(ModelDepth::off)].get(), 0);
    context->setBlendState(objects.blends[size_t(ModelBlend::add)].get(), nullptr, 0xFFFFFFFF);
    D3d11ShaderResourceView* rows = flameBuffer.view.get();
    D3d11ShaderResourceView* depthView = screenDepth.shaderView.get();
    context->setShaderResources(ShaderStage::Vertex, kFlameSlot, 1, &rows);
    context->setShaderResources(ShaderStage::Pixel, kFlameSlot, 1, &rows);
    context->setShaderResources(ShaderStage::Pixel, kScreenDepthSlot, 1, &depthView);
    setVertexProgram(ModelProgram::vsTrailFlame);
    setPixelProgram(ModelProgram::psTrailFlame);
    context->drawInstanced(36, count, 0, 0);
    return true;
}

uint32_t D3D11ModelPass::collectFrameStreaks(const D3D11ModelFrame& frame, std::array<uint32_t, 5>& perKind)
{
    static const std::vector<Streak> kNone;
    return uint32_t(collectStreaks(frame.streaks ? *frame.streaks : kNone, frame.eye, streakRecords, perKind));
}

void D3D11ModelPass::prepareTrailConstants(const D3D11ModelFrame& frame)
{
    const double metresPerUnit = frame.block && frame.block->mfDepth[2] > 0.0f ? frame.block->mfDepth[2] : 1.0;
    smokeMarchParams(trailConstants, frame.eye, metresPerUnit, 0, screenDepth.width, screenDepth.height);
}

void D3D11ModelPass::drawSmokeFlamesStreaks(D3d11Device* lentDevice, D3d11Context* lentContext,
                                            const D3D11ModelFrame& frame)
{
    device = lentDevice;
    context = lentContext;
    effectStatus = "nothing to draw";
    streaksDrawn = 0;
    smokeDrawn = {};
    flamesDrawn = 0;

    static const std::vector<TrailRecord> kNone;
    const std::vector<TrailRecord>& puffs = frame.puffs ? *frame.puffs : kNone;
    const std::vector<TrailRecord>& ribbons = frame.ribbons ? *frame.ribbons : kNone;
    const uint32_t smoke = uint32_t(
        buildTrailRecords(puffs, ribbons, frame.effectOrigin, frame.eye, smokeRecords, smokeOrder));

    std::array<uint32_t, 5> perKind{};
    const uint32_t count = collectFrameStreaks(frame, perKind);
    flameRecords(frame.flames, frame.eye, flameRows);
    const uint32_t flames = uint32_t(flameRows.size());
    if (count == 0 && smoke == 0 && flames == 0)
        return;
    if (!ensureResources()) {
        effectStatus = "cannot draw: " + error;
        return;
    }
    if (frame.block)
        uploadBlock(objects.block(ModelBlock::frame), frame.block, sizeof(ModelFrame));
    bindPassState();
    bindSharedTextures();
    if (!bindScreenDepth(frame)) {
        effectStatus = "no depth to march against";
        return;
    }
    effectStatus.clear();
    prepareTrailConstants(frame);
    D3d11Buffer* trailBlock = objects.block(ModelBlock::trail);
    uploadBlock(trailBlock, &trailConstants, sizeof trailConstants);
    context->setConstantBuffers(ShaderStage::Vertex, kTrailBlockSlot, 1, &trailBlock);
    context->setConstantBuffers(ShaderStage::Pixel, kTrailBlockSlot, 1, &trailBlock);
    context->setInputLayout(nullptr);
    context->setTopology(D3d11Topology::TriangleList);
    if (smoke != 0) {
        if (drawSmoke(frame, smoke)) {
            smokeDrawn = {uint32_t(puffs.size()), uint32_t(ribbons.size())};
        } else {
            noteOnce("the device would not give the smoke its buffers");
            effectStatus = "the device would not give the smoke its buffers";
        }
    }
    if (flames != 0) {
        if (drawFlames(frame, flames)) {
            flamesDrawn = flames;
        } else {
            noteOnce("the device would not give the flames their buffer");
            effectStatus += (effectStatus.empty() ? "" : "; ") +
                            std::string("the device would not give the flames their buffer");
        }
    }
    if (count != 0) {
        if (drawStreaks(frame, count, perKind, screenDepth.shaderView.get()))
            streaksDrawn = count;
        else
            effectStatus += (effectStatus.empty() ? "" : "; ") +
                            std::string("the device would not give the streaks their buffer");
    }

    D3d11ShaderResourceView* const none[10] = {};
    context->setShaderResources(ShaderStage::Vertex, 118, 8, none);
    context->setShaderResources(ShaderStage::Pixel, 103, 4, none);
    context->setShaderResources(ShaderStage::Pixel, 118, 10, none);
    context->setBlendState(objects.blends[size_t(ModelBlend::opaque)].get(), nullptr, 0xFFFFFFFF);
    context->setRenderTargets(0, nullptr, nullptr);
}

} // namespace qv
