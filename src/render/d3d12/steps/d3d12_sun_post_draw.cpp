// The advanced sun's post chain: the layer plane, the bloom chain and the shaft buffer made
// for the shown picture, the shafts and the chain drawn from it once a frame before the
// scan-out's picture pass, and the composite the scan-out draws with psFinal in its place.
#include "render/d3d12/frame/d3d12_frame_door.h"

#include "render/d3d12/d3d12_impl.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/frame/sun_post_frame.h"
#include "render/sun/sun_show.h"
#include "world/atmosphere/atmo_constants.h"
#include "world/render_settings/render_setting_keys.h"
#include "world/stage/sun_light.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr uint8_t kSunGroup = 1;
constexpr uint32_t kPostBlock = 0;
constexpr uint32_t kAtmoBlock = 3;
constexpr uint32_t kSourceSlot = 0, kBloomSlot = 1, kLayerSlot = 2, kShaftSlot = 3;
constexpr uint32_t kHudDisplaySlot = 49; // the HUD's picture in display values
constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kNoLayer[4] = {0.0f, 0.0f, 0.0f, 0.0f};

D3D12_BLEND_DESC addingBlend()
{
    D3D12_BLEND_DESC blend{};
    D3D12_RENDER_TARGET_BLEND_DESC& t = blend.RenderTarget[0];
    t.BlendEnable = TRUE;
    t.SrcBlend = t.DestBlend = D3D12_BLEND_ONE;
    t.SrcBlendAlpha = t.DestBlendAlpha = D3D12_BLEND_ONE;
    t.BlendOp = t.BlendOpAlpha = D3D12_BLEND_OP_ADD;
    t.LogicOp = D3D12_LOGIC_OP_NOOP;
    t.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    return blend;
}

} // namespace

const SunBodyRecord& D3D12Renderer::Impl::displayedFrameRecord() const
{
    return displayedSunBody(resolve, displayRect());
}

bool D3D12Renderer::Impl::showsWorldPicture(int slot) const
{
    return slot >= 0 && slot <= 1 && pictureTargets.slots[size_t(slot)].world;
}

void D3D12Renderer::Impl::decideSunStages()
{
    const SunBodyRecord& record = displayedFrameRecord();
    const bool sunInView = record.nearView(float(display.x), float(display.y), float(display.width),
                                           float(display.height));
    // A world's picture on display was drawn from a frame's records, so its layer holds them
    // though no frame is drawn now (the title draws nothing while it shows a held picture).
    const bool layerHolds = !builder.batches.empty() || showsWorldPicture(resolve.pictures.classifyRect(displayRect()));
    sunPost.stages = sunShowStages(planes.options(), sunInView, layerHolds, record.weight);
}

bool D3D12Renderer::Impl::makeLayerPlanes()
{
    const RendererOptions& options = planes.options();
    const BloomSize base = bloomBase(resolve, displayRect(), options.internalScale);
    const uint32_t scale = std::max(options.internalScale, 1u);
    const uint32_t samples = std::max(options.msaa, 1u);
    D3D12LayerPlanes& made = sunPost.planes;
    if (made.layer.resource && made.baseWidth == base.width && made.baseHeight == base.height && made.scale == scale &&
        made.samples == samples)
        return true;
    made.drop();
    const auto refuse = [&made](const char* why) {
        made.drop();
        made.note = why;
        return false;
    };
    const uint32_t width = 1024 * scale, height = 512 * scale;
    if (!makeTargetOfFormat(gpu, width, height, made.layer, DXGI_FORMAT_R8_UNORM, kNoLayer))
        return refuse("the device would not give us a layer plane");
    if (samples > 1) {
        D3D12TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.samples = samples;
        desc.format = DXGI_FORMAT_R8_UNORM;
        desc.renderTarget = true;
        desc.clearColour = kNoLayer;
        if (!gpu.createCommittedTexture(desc, made.multisampled, nullptr))
            return refuse("the device would not give us a multisample layer plane");
    }
    const std::array<BloomSize, kBloomLevels> levels = bloomLevels(base);
    for (size_t i = 0; i < levels.size(); ++i)
        if (!makeTargetOfFormat(gpu, levels[i].width, levels[i].height, made.bloom[i], DXGI_FORMAT_R11G11B10_FLOAT,
                                kBlack))
            return refuse("the device would not give us a bloom chain");
    if (!makeShaftBuffer(base.width, base.height))
        return refuse("the device would not give us a shaft buffer");
    clearColourTarget(gpu, made.layer, kNoLayer);
    if (made.multisampled.resource)
        clearColourTarget(gpu, made.multisampled, kNoLayer);
    made.baseWidth = base.width;
    made.baseHeight = base.height;
    made.scale = scale;
    made.samples = samples;
    made.note.clear();
    return true;
}

bool D3D12Renderer::Impl::makeShaftBuffer(uint32_t width, uint32_t height)
{
    sunPost.planes.shaftsBlack = false;
    return makeTargetOfFormat(gpu, width, height, sunPost.planes.shafts, DXGI_FORMAT_R11G11B10_FLOAT, kBlack);
}

void D3D12Renderer::Impl::dropLayerPlanes()
{
    sunPost.planes.drop();
    sunPost.collected = sunPost.collectedLast = false;
}

bool D3D12Renderer::Impl::drawPostPass(const char* entry, D3D12Texture& into, D3D12Texture* source, D3D12Texture* layer,
                                       uint32_t sourceWidth, uint32_t sourceHeight, bool add)
{
    const D3D12_RECT rect{0, 0, LONG(into.width), LONG(into.height)};
    static const D3D12_BLEND_DESC adding = addingBlend();
    setFullScreenPass(into, rect, programSet.program(kSunGroup, "vs"), programSet.program(kSunGroup, entry),
                      add ? adding : fixedStates.opaqueBlend);
    drawState.clearTextures();
    bindAtmosphere();
    PostConstants& block = sunPost.block;
    block.texel = {1.0f / float(std::max(sourceWidth, 1u)), 1.0f / float(std::max(sourceHeight, 1u)), float(into.width),
                   float(into.height)};
    block.origin[0] = block.origin[1] = 0.0f;
    drawState.constants[kPostBlock] = gpu.uploadConstants(&block, uint32_t(sizeof block), uint32_t(sizeof block));
    drawState.textures[kSourceSlot] = source;
    drawState.textures[kLayerSlot] = layer;
    drawState.texturesChanged = true;
    return drawFullScreen();
}

bool D3D12Renderer::Impl::drawSunPost()
{
    D3D12SunPost& post = sunPost;
    const RendererOptions& options = planes.options();
    const LedgerRect shown = displayRect();
    const int slot = resolve.pictures.classifyRect(shown);
    const bool worldPicture = showsWorldPicture(slot);
    if ((options.sunMode != SunMode::advanced && !worldPicture) || display.colour24 || !gpu.device())
        return false;
    const SunShowStages& stages = post.stages;
    if (!stages.chain && !stages.shafts && !stages.ghosts && !worldPicture) {
        ++post.skipped;
        return false;
    }
    if ((!post.collected && slot < 0) || !makeLayerPlanes())
        return false;
    for (const char* entry : {"vs", "psBright", "psDown", "psUp", "psShaft", "psFinal"})
        if (!programSet.program(kSunGroup, entry))
            return false;
    for (const char* entry : kFixedComposites)
        if (!programSet.program(kSunGroup, entry))
            return false;

    const auto [x, y, width, height] = shownSourceRect(resolve, shown);
    const std::string mode = settings ? settings->text(setting::debugSunShow) : std::string();
    const SunLight sun = shownSun(resolve, displayedFrameRecord());
    const SunShowFrame frame{&sun, displayedFrameRecord().weight};
    post.block = PostConstants{};
    fillSunShowConstants(post.block, post.ghosts, frame, &options, x, y, width, height, sunShowMode(mode), slot >= 0);
    if (slot >= 0) {
        D3D12PictureSlot& picture = pictureTargets.slots[size_t(slot)];
        const bool linear = picture.flag && picture.linearColour.resource;
        post.source = linear ? &picture.linearColour : &picture.colour;
        post.layer = picture.layer.resource ? &picture.layer : nullptr;
        post.sourceWidth = picture.width;
        post.sourceHeight = picture.height;
    } else {
        const uint32_t scale = std::clamp(options.internalScale, 1u, 16u);
        post.source = &planes.vramMirror;
        post.layer = &post.planes.layer;
        post.sourceWidth = 1024 * scale;
        post.sourceHeight = 512 * scale;
    }
    if (!post.source->resource)
        return false;

    // The atmosphere's block the passes read, as the stage holds it for the frame.
    AtmoConstants atmosphere;
    resolve.atmosphere.envConstants(atmosphere);
    const D3D12_GPU_VIRTUAL_ADDRESS atmoBlock = gpu.uploadConstants(
        &atmosphere, uint32_t(sizeof atmosphere),
        std::max(uint32_t(sizeof atmosphere), programs.largestConstants()[kAtmoBlock]));
    const DrawBindings saved = drawState.bindings();
    const uint32_t chainSampler[2] = {fixedStates.linearClampSampler, fixedStates.linearClampSampler};
    const auto bindShared = [&] {
        drawState.constants[kAtmoBlock] = atmoBlock;
        for (const uint32_t i : {0u, 1u})
            drawState.samplers[i] = chainSampler[i];
        drawState.samplersChanged = true;
    };
    D3D12LayerPlanes& planesOf = post.planes;

    timing.beginSpan(GpuTiming::Span::Shafts);
    if (stages.shafts) {
        openPass("shafts");
        bindShared();
        static_cast<void>(drawPostPass("psShaft", planesOf.shafts, post.source, post.layer, post.sourceWidth,
                                       post.sourceHeight, false));
        ++post.shaftFrames;
        planesOf.shaftsBlack = false;
        closePass();
    } else if (!planesOf.shaftsBlack) {
        clearColourTarget(gpu, planesOf.shafts, kBlack);
        planesOf.shaftsBlack = true;
        ++post.blackClears;
    }
    timing.endSpan(GpuTiming::Span::Shafts);

    timing.beginSpan(GpuTiming::Span::SunChain);
    std::array<D3D12Texture, kBloomLevels>& levels = planesOf.bloom;
    if (stages.chain) {
        openPass("bloom");
        bindShared();
        static_cast<void>(
            drawPostPass("psBright", levels[0], post.source, post.layer, post.sourceWidth, post.sourceHeight, false));
        for (size_t i = 1; i < levels.size(); ++i) {
            bindShared();
            static_cast<void>(drawPostPass("psDown", levels[i], &levels[i - 1], nullptr, levels[i - 1].width,
                                           levels[i - 1].height, false));
        }
        for (size_t i = levels.size() - 1; i >= 1; --i) {
            bindShared();
            static_cast<void>(
                drawPostPass("psUp", levels[i - 1], &levels[i], nullptr, levels[i].width, levels[i].height, true));
        }
        planesOf.bloomBlack = false;
        closePass();
    } else if (!planesOf.bloomBlack) {
        clearColourTarget(gpu, levels[0], kBlack);
        planesOf.bloomBlack = true;
        ++post.blackClears;
    }
    timing.endSpan(GpuTiming::Span::SunChain);

    drawState.clearTextures();
    drawState.setBindings(saved);
    ++post.composited;
    return true;
}

D3D12Renderer::Impl::SunComposite
D3D12Renderer::Impl::composeSunAtPictureSize(const DisplayFit::Rect& shown, uint32_t outputSampler, DXGI_FORMAT format)
{
    D3D12SunPost& post = sunPost;
    if (!post.source || !programSet.program(kSunGroup, "vs"))
        return SunComposite::refused;
    // A window that reads the picture through its nearest texel shows one texel's picture,
    // layer and HUD at each of the window's pixels over it: the composite is drawn once a
    // texel, at the shown rectangle's own size in the picture, and that scaled onto the
    // window by the same nearest texel. Only the bloom and shafts, smooth over many texels,
    // are then read at the texel's centre, the layer's edge falls on the texel's, and the
    // dither's cells are a texel's. The ghosts and the debug views are drawn at the window's
    // pixels.
    const PostConstants& framePost = post.block;
    const bool wholeSource = framePost.origin[2] > 0.5f;
    const uint32_t pictureWidth = wholeSource
                                      ? post.sourceWidth
                                      : uint32_t(std::lround(framePost.disp[2] * float(post.sourceWidth) / 1024.0f));
    const uint32_t pictureHeight = wholeSource
                                       ? post.sourceHeight
                                       : uint32_t(std::lround(framePost.disp[3] * float(post.sourceHeight) / 512.0f));
    const bool atPictureSize = outputSampler == fixedStates.pointClampSampler && !compositeShinesGhosts(framePost) &&
                               !(framePost.dbg[0] > 0.5f) && pictureWidth > 0 && pictureHeight > 0 &&
                               uint32_t(shown.width) > pictureWidth && uint32_t(shown.height) > pictureHeight &&
                               ensureCompositeAtPictureSize(pictureWidth, pictureHeight, format);
    if (!atPictureSize)
        return SunComposite::intoWindow;
    if (!drawSunComposite(post.planes.atPictureSize, {0, 0, int32_t(pictureWidth), int32_t(pictureHeight)},
                          outputSampler))
        return SunComposite::refused;
    ++post.atPictureSizeFrames;
    // Read from now, with no barrier among the window's draws.
    gpu.transition(post.planes.atPictureSize, d3d12_state::shaderRead);
    gpu.flushBarriers();
    return SunComposite::atPictureSize;
}

bool D3D12Renderer::Impl::drawSunComposite(D3D12Texture& into, const DisplayFit::Rect& out, uint32_t outputSampler)
{
    D3D12SunPost& post = sunPost;
    AtmoConstants atmosphere;
    resolve.atmosphere.envConstants(atmosphere);
    // The program that takes the frame's choices as given: a device that runs each branch of
    // a program under a mask would do the work of all of them at every pixel of the window.
    const D3D12Program* vertex = programSet.program(kSunGroup, "vs");
    const D3D12Program* pixel = programSet.program(kSunGroup, compositeProgram(post.block, atmosphere));
    if (!post.source || !vertex || !pixel)
        return false;
    const D3D12_RECT rect{out.x, out.y, out.x + out.width, out.y + out.height};
    setFullScreenPass(into, rect, vertex, pixel, fixedStates.opaqueBlend);
    drawState.clearTextures();
    // With the atmosphere's transport the composite grades the light through its tables.
    bindAtmosphere();
    PostConstants block = post.block;
    block.texel = {1.0f / float(std::max(post.sourceWidth, 1u)), 1.0f / float(std::max(post.sourceHeight, 1u)),
                   float(out.width), float(out.height)};
    block.origin[0] = float(out.x);
    block.origin[1] = float(out.y);
    drawState.constants[kPostBlock] = gpu.uploadConstants(&block, uint32_t(sizeof block), uint32_t(sizeof block));
    drawState.constants[kAtmoBlock] = gpu.uploadConstants(
        &atmosphere, uint32_t(sizeof atmosphere),
        std::max(uint32_t(sizeof atmosphere), programs.largestConstants()[kAtmoBlock]));
    const uint32_t samplers[2] = {fixedStates.linearClampSampler, outputSampler};
    for (const uint32_t i : {0u, 1u})
        drawState.samplers[i] = samplers[i];
    drawState.samplersChanged = true;
    drawState.textures[kSourceSlot] = post.source;
    drawState.textures[kBloomSlot] = &post.planes.bloom[0];
    drawState.textures[kLayerSlot] = post.layer;
    drawState.textures[kShaftSlot] = &post.planes.shafts;
    drawState.textures[kHudDisplaySlot] = post.source;
    drawState.texturesChanged = true;
    return drawFullScreen();
}

bool D3D12Renderer::Impl::ensureCompositeAtPictureSize(uint32_t width, uint32_t height, DXGI_FORMAT format)
{
    D3D12Texture& made = sunPost.planes.atPictureSize;
    if (made.resource && made.width == width && made.height == height && made.format == format)
        return true;
    made.reset();
    return makeTargetOfFormat(gpu, width, height, made, format, kBlack);
}

} // namespace qv
