#include "render/hud/d3d11_hud_renderer.h"

#include "platform/log.h"
#include "render/hud/scale2x.h"
#include "render/shaders/shader_log.h"

#include <algorithm>
#include <cstring>

namespace qv {

using namespace plat::gfx;

namespace {

constexpr uint8_t kOverlaySource = 5;
constexpr Format kPlaneFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
constexpr Format kGlowFormat = DXGI_FORMAT_R16G16B16A16_FLOAT;
// The largest side of a texture the device takes.
constexpr uint64_t kTextureSideLimit = 16384;

D3d11TargetBlend premultipliedOver()
{
    D3d11TargetBlend t;
    t.enable = true;
    t.source = t.sourceAlpha = D3d11Blend::One;
    t.destination = t.destinationAlpha = D3d11Blend::InvSrcAlpha;
    return t;
}

D3d11TargetBlend added()
{
    D3d11TargetBlend t;
    t.enable = true;
    t.source = t.sourceAlpha = D3d11Blend::One;
    t.destination = t.destinationAlpha = D3d11Blend::One;
    return t;
}

D3d11TargetBlend brightest()
{
    D3d11TargetBlend t = added();
    t.op = t.alphaOp = D3d11BlendOp::Max;
    return t;
}

D3d11TargetBlend unwritten()
{
    D3d11TargetBlend t;
    t.writeMask = 0;
    return t;
}

D3d11BlendDesc planes(const D3d11TargetBlend& paint, const D3d11TargetBlend& light)
{
    D3d11BlendDesc d;
    d.independentBlend = true;
    d.targets[0] = paint;
    d.targets[1] = light;
    return d;
}

D3d11BlendDesc single(const D3d11TargetBlend& target)
{
    D3d11BlendDesc d;
    d.targets[0] = target;
    return d;
}

// One entry point of the overlay's source through the shader log's compile; the reason of a
// failure is "overlay " followed by the compiler's words.
[[nodiscard]] bool compileOverlayProgram(const ShaderLogHandle& shaders, const char* entry, const char* profile,
                                         Ref<ShaderBlob>& blob, std::string& reason)
{
    if (shaders.compileShader(kOverlaySource, entry, profile, blob, &reason))
        return true;
    reason = "overlay " + reason;
    return false;
}

} // namespace

HudBatchKind hudBatchKind(const HudBatch& batch)
{
    // Kinds the style does not name draw as paint.
    return batch.blend == 1 ? HudBatchKind::glow : batch.blend == 2 ? HudBatchKind::light : HudBatchKind::paint;
}

HudOverlayBlock hudOverlayBlock(const HudBatch& batch, uint32_t targetWidth, uint32_t targetHeight, uint32_t imageWidth,
                                uint32_t imageHeight)
{
    HudOverlayBlock b;
    b.target = {float(targetWidth), float(targetHeight), 1.0f / float(targetWidth), 1.0f / float(targetHeight)};
    const bool textured = batch.image && imageWidth > 0 && imageHeight > 0;
    const bool fourX = textured && batch.imageRef.sampling == HudImageRef::pixelArt;
    b.mode = {hudBatchKind(batch) == HudBatchKind::paint ? 1.0f : 0.0f, textured ? 1.0f : 0.0f, 0.0f,
              textured ? float(batch.imageRef.sampling) : 0.0f};
    b.texel = {float(imageWidth), float(imageHeight), imageWidth ? 1.0f / float(imageWidth) : 0.0f,
               imageHeight ? 1.0f / float(imageHeight) : 0.0f};
    // The batch's mask gives the rounded box's outer half sizes; the block its inner ones.
    const float radius = batch.mask[2];
    b.circle = {batch.mask[0], batch.mask[1], radius, fourX ? 4.0f : 1.0f};
    if (radius > 0.0f)
        b.box = {batch.mask[3] - radius, batch.mask[4] - radius, 0.0f, 0.0f};
    return b;
}

HudOverlayBlock hudCompositeBlock(uint32_t targetWidth, uint32_t targetHeight, uint32_t planeWidth,
                                  uint32_t planeHeight, const plat::gfx::D3d11Rect& area,
                                  const plat::gfx::D3d11Rect& placed, float glow, uint32_t samples)
{
    HudOverlayBlock b;
    b.target = {float(targetWidth), float(targetHeight), 1.0f / float(targetWidth), 1.0f / float(targetHeight)};
    b.mode[2] = glow * 0.5f / 3.0f;
    b.mode[3] = float(samples);
    b.texel = {float(planeWidth), float(planeHeight), 1.0f / float(planeWidth), 1.0f / float(planeHeight)};
    b.circle[3] = 1.0f;
    b.box = {float(placed.left - area.left), float(placed.top - area.top), 0.0f, 0.0f};
    return b;
}

bool D3D11HudRenderer::createOverlay(D3d11Device& device, const ShaderLogHandle& shaders, std::string& reason)
{
    ready_ = false;
    device_ = Ref<D3d11Device>::share(&device);
    struct Program {
        const char* entry;
        const char* target;
        ShaderStage stage;
        Ref<D3d11Shader>* out;
    };
    Ref<ShaderBlob> vertexBlob;
    const Program programs[] = {
        {"OverlayVS", "vs_5_0", ShaderStage::Vertex, &vertexProgram_},
        {"OverlayPS", "ps_5_0", ShaderStage::Pixel, &overlayProgram_},
        {"GlowShapePS", "ps_5_0", ShaderStage::Pixel, &glowProgram_},
        {"FullVS", "vs_5_0", ShaderStage::Vertex, &fullProgram_},
        {"CompositePS", "ps_5_0", ShaderStage::Pixel, &compositeProgram_},
        {"CompositeSamplesPS", "ps_5_0", ShaderStage::Pixel, &compositeSamplesProgram_},
        {"DownPS", "ps_5_0", ShaderStage::Pixel, &downProgram_},
        {"UpPS", "ps_5_0", ShaderStage::Pixel, &upProgram_},
    };
    for (const Program& program : programs) {
        Ref<ShaderBlob> blob;
        if (!compileOverlayProgram(shaders, program.entry, program.target, blob, reason))
            return false;
        program.out->reset();
        if (failed(device.createShader(program.stage, blob->data(), blob->size(), *program.out))) {
            reason = "overlay shaders";
            return false;
        }
        if (program.out == &vertexProgram_)
            vertexBlob = blob;
    }
    const std::vector<D3d11InputElement> elements = {
        {"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0},
        {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 8},
        {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0, 16},
    };
    layout_.reset();
    if (failed(device.createInputLayout(elements, vertexBlob->data(), vertexBlob->size(), layout_))) {
        reason = "overlay input layout";
        return false;
    }

    D3d11BufferDesc block;
    block.byteWidth = sizeof(HudOverlayBlock);
    block.usage = D3d11Usage::Dynamic;
    block.bindFlags = kBindConstantBuffer;
    block.cpuAccess = kCpuWrite;
    D3d11RasterizerDesc shapes;
    shapes.cull = D3d11Cull::None;
    shapes.scissor = true;
    shapes.multisample = true;
    D3d11RasterizerDesc glowShapes = shapes;
    glowShapes.multisample = false;
    D3d11DepthStencilDesc depthOff;
    depthOff.depthTest = false;
    depthOff.depthWrite = false;
    D3d11SamplerDesc linear;
    linear.filter = D3d11Filter::Linear;
    D3d11SamplerDesc point;
    point.filter = D3d11Filter::Point;
    D3d11TargetBlend keepAlpha = premultipliedOver();
    keepAlpha.sourceAlpha = D3d11Blend::Zero;
    keepAlpha.destinationAlpha = D3d11Blend::One;
    const uint32_t white = 0xFFFFFFFFu;
    const D3d11InitialData whitePixel{&white, 4, 4};
    Ref<D3d11Texture2D> blankTexture;
    D3d11Texture2DDesc blank;
    blank.width = blank.height = 1;
    blank.format = kPlaneFormat;
    blank.usage = D3d11Usage::Immutable;
    blank.bindFlags = kBindShaderResource;

    for (auto* state : {&planeBlends_[0], &planeBlends_[1], &planeBlends_[2], &glowBlends_[0], &glowBlends_[1],
                        &glowBlends_[2], &compositeBlend_, &addBlend_, &opaqueBlend_})
        state->reset();
    block_.reset();
    rasterizer_.reset();
    glowRasterizer_.reset();
    depthOff_.reset();
    linear_.reset();
    point_.reset();
    blank_.reset();
    // The paint kind covers what lies below it in both planes; the glow kind adds light;
    // the light kind lights without glowing, keeping the brightest light. The glow plane
    // has a state for each kind too, though the glow layer leaves the light kind out.
    const bool made = succeeded(device.createBuffer(block, nullptr, block_)) &&
                      succeeded(
                          device.createBlendState(planes(premultipliedOver(), premultipliedOver()), planeBlends_[0])) &&
                      succeeded(device.createBlendState(planes(unwritten(), added()), planeBlends_[1])) &&
                      succeeded(device.createBlendState(planes(unwritten(), brightest()), planeBlends_[2])) &&
                      succeeded(device.createBlendState(single(premultipliedOver()), glowBlends_[0])) &&
                      succeeded(device.createBlendState(single(added()), glowBlends_[1])) &&
                      succeeded(device.createBlendState(single(brightest()), glowBlends_[2])) &&
                      succeeded(device.createBlendState(single(keepAlpha), compositeBlend_)) &&
                      succeeded(device.createBlendState(single(added()), addBlend_)) &&
                      succeeded(device.createBlendState(D3d11BlendDesc{}, opaqueBlend_)) &&
                      succeeded(device.createRasterizerState(shapes, rasterizer_)) &&
                      succeeded(device.createRasterizerState(glowShapes, glowRasterizer_)) &&
                      succeeded(device.createDepthStencilState(depthOff, depthOff_)) &&
                      succeeded(device.createSamplerState(linear, linear_)) &&
                      succeeded(device.createSamplerState(point, point_)) &&
                      succeeded(device.createTexture2D(blank, &whitePixel, blankTexture)) &&
                      succeeded(device.createShaderResourceView(*blankTexture, nullptr, blank_));
    if (!made) {
        reason = "overlay states";
        return false;
    }
    ready_ = true;
    return true;
}

void D3D11HudRenderer::release()
{
    *this = D3D11HudRenderer{};
}

uint32_t D3D11HudRenderer::sampleCount(uint32_t asked)
{
    uint32_t count = asked < 2 ? 1 : asked < 4 ? 2 : asked < 8 ? 4 : 8;
    while (count > 1) {
        uint32_t levels = 0;
        if (succeeded(device_->checkMultisampleQualityLevels(kPlaneFormat, count, levels)) && levels > 0)
            break;
        count /= 2;
    }
    return count;
}

bool D3D11HudRenderer::makePlane(uint32_t width, uint32_t height, uint32_t samples, Plane& plane)
{
    plane = Plane{};
    D3d11Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = kPlaneFormat;
    desc.sampleCount = samples;
    desc.bindFlags = kBindShaderResource | kBindRenderTarget;
    return succeeded(device_->createTexture2D(desc, nullptr, plane.texture)) &&
           succeeded(device_->createShaderResourceView(*plane.texture, nullptr, plane.view)) &&
           succeeded(device_->createRenderTargetView(*plane.texture, nullptr, plane.target));
}

bool D3D11HudRenderer::makeHudTargets(uint32_t width, uint32_t height, uint32_t samples)
{
    if (!ready_)
        return false;
    samples = sampleCount(samples);
    if (paint_.target && light_.target && planeWidth_ == width && planeHeight_ == height && planeSamples_ == samples)
        return true;
    planeWidth_ = planeHeight_ = planeSamples_ = 0;
    if (!makePlane(width, height, samples, paint_) || !makePlane(width, height, samples, light_)) {
        // Made again on the next draw.
        paint_ = Plane{};
        return false;
    }
    planeWidth_ = width;
    planeHeight_ = height;
    planeSamples_ = samples;
    logStatus("d3d11", "the HUD's paint and light planes made at %ux%u, %ux multisampled: %.1f MiB", width, height,
              samples, double(2ull * width * height * 4 * samples) / 1048576.0);
    return true;
}

bool D3D11HudRenderer::makeGlowChain(uint32_t width, uint32_t height)
{
    if (glow_[0].target && glow_[0].width == width && glow_[0].height == height)
        return true;
    uint32_t w = width;
    uint32_t h = height;
    uint64_t bytes = 0;
    for (uint32_t i = 0; i <= glowLevels; ++i) {
        GlowLevel& level = glow_[i];
        level = GlowLevel{};
        D3d11Texture2DDesc desc;
        desc.width = w;
        desc.height = h;
        desc.format = kGlowFormat;
        desc.bindFlags = kBindShaderResource | kBindRenderTarget;
        if (failed(device_->createTexture2D(desc, nullptr, level.texture)) ||
            failed(device_->createShaderResourceView(*level.texture, nullptr, level.view)) ||
            failed(device_->createRenderTargetView(*level.texture, nullptr, level.target))) {
            glow_[0] = GlowLevel{};
            return false;
        }
        level.width = w;
        level.height = h;
        bytes += uint64_t(w) * h * 8;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    logStatus("d3d11", "the HUD's glow chain made from %ux%u: %.1f MiB", width, height, double(bytes) / 1048576.0);
    return true;
}

bool D3D11HudRenderer::uploadVertices(D3d11Context& context, const HudMesh& mesh)
{
    const uint64_t needed = uint64_t(mesh.vertices.size()) * vertexBytes;
    if (needed > UINT32_MAX / 2)
        return false;
    if (!vertices_ || vertexCapacity_ < needed) {
        vertices_.reset();
        vertexCapacity_ = 0;
        D3d11BufferDesc desc;
        desc.byteWidth = std::max(minVertexBufferBytes, uint32_t(needed * 2));
        desc.usage = D3d11Usage::Dynamic;
        desc.bindFlags = kBindVertexBuffer;
        desc.cpuAccess = kCpuWrite;
        if (failed(device_->createBuffer(desc, nullptr, vertices_)))
            return false;
        vertexCapacity_ = desc.byteWidth;
    }
    D3d11Mapped mapped;
    if (failed(context.map(*vertices_, 0, D3d11MapKind::WriteDiscard, mapped)))
        return false;
    if (needed != 0)
        std::memcpy(mapped.data, mesh.vertices.data(), needed);
    context.unmap(*vertices_, 0);
    return true;
}

void D3D11HudRenderer::setOverlayBlock(D3d11Context& context, const HudOverlayBlock& block)
{
    D3d11Mapped mapped;
    if (failed(context.map(*block_, 0, D3d11MapKind::WriteDiscard, mapped)))
        return;
    std::memcpy(mapped.data, &block, sizeof(block));
    context.unmap(*block_, 0);
    D3d11Buffer* buffer = block_.get();
    context.setConstantBuffers(ShaderStage::Vertex, 0, 1, &buffer);
    context.setConstantBuffers(ShaderStage::Pixel, 0, 1, &buffer);
}

void D3D11HudRenderer::bindBatch(D3d11Context& context, const HudBatch& batch, HudLayer layer,
                                 const HudOverlayBlock& block, D3d11ShaderResourceView* image)
{
    setOverlayBlock(context, block);
    D3d11ShaderResourceView* view = image ? image : blank_.get();
    context.setShaderResources(ShaderStage::Pixel, 0, 1, &view);
    const size_t kind = size_t(hudBatchKind(batch));
    D3d11BlendState* blend = layer == HudLayer::main ? planeBlends_[kind].get() : glowBlends_[kind].get();
    context.setBlendState(blend, nullptr, 0xFFFFFFFF);
}

void D3D11HudRenderer::unbindViews(D3d11Context& context)
{
    D3d11ShaderResourceView* none[6] = {};
    context.setShaderResources(ShaderStage::Pixel, 0, 6, none);
}

void D3D11HudRenderer::draw(D3d11Context& context, const HudMesh& mesh, D3d11RenderTargetView& target, uint32_t width,
                            uint32_t height, uint32_t samples, float glow)
{
    stats_ = Stats{};
    ++frameStamp_;
    if (!ready_ || mesh.vertices.empty() || width == 0 || height == 0)
        return;
    const bool glowAsked = glow > 0.0f && std::any_of(mesh.batches.begin(), mesh.batches.end(), [](const HudBatch& b) {
                               return hudBatchKind(b) == HudBatchKind::glow;
                           });
    placeHudAreas(mesh, width, height, glowAsked, planes_);
    if (planes_.areas.empty())
        return;
    const uint32_t planeWidth = hudPlaneSide(planes_.width, planeWidth_, width);
    const uint32_t planeHeight = hudPlaneSide(planes_.height, planeHeight_, height);
    const D3d11Texture2D* lastPlane = paint_.texture.get();
    const D3d11Texture2D* lastGlow = glow_[0].texture.get();
    if (!makeHudTargets(planeWidth, planeHeight, samples)) {
        planes_.redrawAll();
        return;
    }
    const uint32_t count = planeSamples_;
    const bool glowing = glowAsked && makeGlowChain(planeWidth, planeHeight);
    const HudMesh& moved = planes_.mesh;
    planes_.skipHeldAreas(paint_.texture.get() == lastPlane && (!glowing || glow_[0].texture.get() == lastGlow));
    if (!bindShapes(context, moved, planeWidth, planeHeight)) {
        planes_.redrawAll();
        return;
    }

    // The planes hold nothing outside the areas that anything reads: only the areas drawn again
    // are cleared; the others hold what the last draw left.
    std::vector<D3d11Rect> drawnAreas, reach;
    for (size_t i = 0; i < planes_.areas.size(); ++i)
        if (planes_.redraws(uint32_t(i))) {
            drawnAreas.push_back(planes_.placed[i]);
            reach.push_back(hudAreaGrown(planes_.chains[i], hudChainMargin[0], planeWidth, planeHeight));
        }
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!drawnAreas.empty()) {
        context.clearView(*paint_.target, clear, drawnAreas.data(), uint32_t(drawnAreas.size()));
        context.clearView(*light_.target, clear, drawnAreas.data(), uint32_t(drawnAreas.size()));
        if (glowing)
            context.clearView(*glow_[0].target, clear, reach.data(), uint32_t(reach.size()));
    }
    HudLayerCounts counts;
    drawOverlayLayers(context, HudLayer::main, *paint_.target, moved, planeWidth, planeHeight, counts);
    if (glowing)
        drawOverlayLayers(context, HudLayer::glow, *glow_[0].target, moved, planeWidth, planeHeight, counts);
    stats_.batches = counts.batches;
    // The HUD's triangles, those its planes still hold among them.
    stats_.triangles = counts.triangles + planes_.heldTriangles;
    stats_.imageFailures = counts.missingImages;
    unbindViews(context);
    context.setRenderTargets(0, nullptr, nullptr);

    context.setInputLayout(nullptr);
    context.setRasterizerState(glowRasterizer_.get());
    context.setShader(ShaderStage::Vertex, fullProgram_.get());
    if (glowing) {
        std::vector<D3d11Rect> chains;
        for (size_t i = 0; i < planes_.areas.size(); ++i)
            if (planes_.redraws(uint32_t(i)))
                chains.push_back(planes_.chains[i]);
        runGlowChain(context, chains, planeWidth, planeHeight);
    }

    D3d11RenderTargetView* out = &target;
    context.setRenderTargets(1, &out, nullptr);
    const D3d11Viewport viewport{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    context.setViewports(1, &viewport);
    // A multisampled plane is read sample by sample where the composite draws, in place of a
    // resolve of the whole plane.
    const bool samplesRead = count > 1;
    context.setShader(ShaderStage::Pixel, samplesRead ? compositeSamplesProgram_.get() : compositeProgram_.get());
    D3d11ShaderResourceView* glowView = glowing ? glow_[1].view.get() : blank_.get();
    D3d11ShaderResourceView* single[4] = {blank_.get(), paint_.view.get(), glowView, light_.view.get()};
    D3d11ShaderResourceView* sampled[6] = {blank_.get(), blank_.get(),      glowView,
                                           blank_.get(), paint_.view.get(), light_.view.get()};
    if (samplesRead)
        context.setShaderResources(ShaderStage::Pixel, 0, 6, sampled);
    else
        context.setShaderResources(ShaderStage::Pixel, 0, 4, single);
    context.setBlendState(compositeBlend_.get(), nullptr, 0xFFFFFFFF);
    for (size_t i = 0; i < planes_.areas.size(); ++i) {
        const D3d11Rect& area = planes_.areas[i];
        setOverlayBlock(context, hudCompositeBlock(width, height, planeWidth, planeHeight, area, planes_.placed[i],
                                                   glowing ? glow : 0.0f, count));
        context.setScissorRects(1, &area);
        context.draw(3, 0);
    }
    // The passes after this one find the scissor over the whole target, as before it.
    const D3d11Rect whole{0, 0, int32_t(width), int32_t(height)};
    context.setScissorRects(1, &whole);

    unbindViews(context);
    context.setRenderTargets(0, nullptr, nullptr);
    stats_.samples = count;
    stats_.width = width;
    stats_.height = height;
}

void D3D11HudRenderer::fullScreenPass(D3d11Context& context, D3d11Shader* program, D3d11RenderTargetView* target,
                                      uint32_t width, uint32_t height, D3d11ShaderResourceView* source,
                                      uint32_t sourceWidth, uint32_t sourceHeight, D3d11BlendState* blend,
                                      const D3d11Rect& area)
{
    HudOverlayBlock block;
    block.target = {float(width), float(height), 1.0f / float(width), 1.0f / float(height)};
    block.texel = {float(sourceWidth), float(sourceHeight), 1.0f / float(sourceWidth), 1.0f / float(sourceHeight)};
    block.circle[3] = 1.0f;
    setOverlayBlock(context, block);
    unbindViews(context);
    context.setRenderTargets(1, &target, nullptr);
    const D3d11Viewport viewport{0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f};
    context.setViewports(1, &viewport);
    context.setScissorRects(1, &area);
    context.setShader(ShaderStage::Pixel, program);
    D3d11ShaderResourceView* views[3] = {blank_.get(), blank_.get(), source};
    context.setShaderResources(ShaderStage::Pixel, 0, 3, views);
    context.setBlendState(blend, nullptr, 0xFFFFFFFF);
    context.draw(3, 0);
}

void D3D11HudRenderer::runGlowChain(D3d11Context& context, const std::vector<D3d11Rect>& areas, uint32_t width,
                                    uint32_t height)
{
    const auto at = [&](const D3d11Rect& area, int32_t margin, const GlowLevel& level) {
        return hudAreaAt(hudAreaGrown(area, margin, width, height), width, height, level.width, level.height);
    };
    // Down the chain with plain writes, then back up to the first smaller level, each level
    // adding the blurred smaller one to what it holds; the composite reads that level.
    for (uint32_t i = 1; i <= glowLevels; ++i)
        for (const D3d11Rect& area : areas)
            fullScreenPass(context, downProgram_.get(), glow_[i].target.get(), glow_[i].width, glow_[i].height,
                           glow_[i - 1].view.get(), glow_[i - 1].width, glow_[i - 1].height, opaqueBlend_.get(),
                           at(area, hudChainMargin[i], glow_[i]));
    for (uint32_t i = glowLevels; i > 1; --i)
        for (const D3d11Rect& area : areas)
            fullScreenPass(context, upProgram_.get(), glow_[i - 1].target.get(), glow_[i - 1].width,
                           glow_[i - 1].height, glow_[i].view.get(), glow_[i].width, glow_[i].height, addBlend_.get(),
                           at(area, hudUpMargin[i - 1], glow_[i - 1]));
    unbindViews(context);
    context.setRenderTargets(0, nullptr, nullptr);
}

bool D3D11HudRenderer::imageTexture(const OverlayImage& image, Ref<D3d11ShaderResourceView>& view, uint32_t& width,
                                    uint32_t& height)
{
    ImageKey key;
    key.fourX = image.sampling == HudImageRef::pixelArt;
    key.picture = image.pictureId;
    if (image.pictureId == 0) {
        key.depth = image.colourMode;
        key.pageX = image.source[0];
        key.pageY = image.source[1];
        key.clutX = image.source[2];
        key.clutY = image.source[3];
    }
    ImageEntry& entry = images_[key];
    if (entry.view && (image.pictureId != 0 || entry.stamp == frameStamp_)) {
        view = entry.view;
        width = entry.width;
        height = entry.height;
        return true;
    }

    std::vector<uint32_t> pixels;
    uint32_t w = 0;
    uint32_t h = 0;
    if (!imageSource || !imageSource(image, pixels, w, h) || w == 0 || h == 0 || pixels.size() < uint64_t(w) * h)
        return false;
    pixels.resize(uint64_t(w) * h);
    if (!entry.view || w != entry.width || h != entry.height || pixels != entry.pixels) {
        const uint64_t scale = key.fourX ? 4 : 1;
        if (w * scale > kTextureSideLimit || h * scale > kTextureSideLimit)
            return false;
        entry.pixels = std::move(pixels);
        entry.width = w;
        entry.height = h;
        std::vector<uint32_t> scaled;
        const std::vector<uint32_t>* upload = &entry.pixels;
        uint32_t tw = w;
        uint32_t th = h;
        if (key.fourX) {
            std::vector<uint32_t> twice;
            scale2x(entry.pixels.data(), w, h, twice);
            scale2x(twice.data(), w * 2, h * 2, scaled);
            upload = &scaled;
            tw = w * 4;
            th = h * 4;
        }
        if (!entry.texture || entry.textureWidth != tw || entry.textureHeight != th) {
            entry.view.reset();
            entry.texture.reset();
            D3d11Texture2DDesc desc;
            desc.width = tw;
            desc.height = th;
            desc.format = kPlaneFormat;
            desc.bindFlags = kBindShaderResource;
            if (failed(device_->createTexture2D(desc, nullptr, entry.texture)) ||
                failed(device_->createShaderResourceView(*entry.texture, nullptr, entry.view))) {
                entry.texture.reset();
                entry.view.reset();
                return false;
            }
            entry.textureWidth = tw;
            entry.textureHeight = th;
        }
        D3d11Context& context = *device_->immediateContext();
        context.updateSubresource(*entry.texture, 0, nullptr, upload->data(), 4 * tw, 0);
    }
    entry.stamp = frameStamp_;
    view = entry.view;
    width = entry.width;
    height = entry.height;
    return true;
}

} // namespace qv
