// The console frame taken from the host: what is copied out of the frame input, the
// console texture cache hooked on the frame's capture with its uploads, and the frame
// built in sequence, or video memory taken whole when the stream of frames was broken.
#include "render/d3d12/d3d12_impl.h"

#include "base/time_units.h"
#include "console/gpu.h"
#include "render/capture/scene_capture.h"
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/frame_textures.h"
#include "render/frame/pick_title_picture.h"
#include "render/frame_input.h"
#include "render/movie/movie_picture.h"
#include "render/pictures/texture_export.h"

#include <algorithm>
#include <functional>

namespace qv {

namespace {

constexpr int32_t kVramWidth = 1024;
constexpr int32_t kVramHeight = 512;

} // namespace

void D3D12Renderer::Impl::takeFrame(const FrameInput& input)
{
    if (!gpu.device() || chain.failed())
        return;
    held = input.movie != nullptr;
    if (input.inBetween && !held) {
        takePose(input);
        return;
    }
    const bool published = input.gpu != nullptr;
    if (!published && !held)
        return;
    frameFlow.taken(published && !held ? monotonicMs() : 0.0);

    hostInterface.take(input);
    // With one frame in flight the device layer waits for each frame's work itself.
    gpu.setOneFrameInFlight(framesInFlight(settings.get(), hostInterface.inside()) == 1);

    // The picture's widening, the HUD's caption and the title's picture go to the frame's
    // shared state.
    resolve.pictureAsk.asked = input.wide;
    resolve.pictureAsk.widthFactor = input.wide ? std::max(input.widen, 1.0f) : 1.0f;
    resolve.hud.captionSet = input.hudShown;
    resolve.hud.caption = input.hudShown && input.hudText ? *input.hudText : std::string();
    if (published) {
        const GpuDisplayState& shown = input.gpu->publishedDisplay;
        pickTitlePicture(resolve.titlePicture, &input.gpu->vram, shown.startX, shown.startY, shown.width, shown.height,
                         shown.colour24);
    } else {
        resolve.titlePicture.forget();
    }

    if (published && !held) {
        const GpuDisplayState& shown = input.gpu->publishedDisplay;
        display.x = shown.startX;
        display.y = shown.startY;
        display.width = shown.width != 0 ? shown.width : 320;
        display.height = shown.height != 0 ? shown.height : 240;
        display.colour24 = shown.colour24;
        display.interlace = shown.interlace;
        display.published = true;
    } else {
        const MoviePicture& picture = *input.movie;
        display.colour24 = picture.colour24;
        display.x = std::max(picture.displayX, 0);
        display.y = std::max(picture.displayY, 0);
        const int32_t width = picture.ownSize ? picture.displayWidth : input.pictureWidth;
        const int32_t height = picture.ownSize ? picture.displayHeight : input.pictureHeight;
        display.width = width >= 1 ? width : 320;
        display.height = height >= 1 ? height : 240;
        display.interlace = false;
        display.published = false;
    }

    reflex.markSubmitStart();
    gpu.openCommandList();

    if (!input.inBetween) {
        D3D12PlaneTarget target;
        target.referenceWidth = hostInterface.referenceWidth();
        target.referenceHeight = hostInterface.referenceHeight();
        target.showsInside = hostInterface.inside();
        target.chainWidth = chain.buffers().width();
        target.chainHeight = chain.buffers().height();
        target.consoleHeight = uint32_t(display.height);
        target.fitsOutput = published && !held;
        planes.updatePlanes(*optionsSource, settings.get(), target, maker.adapter().memoryMb, maker.runsOnCpu());
        if (surface && hostWindow && surface.ownedByCallingThread()) {
            int32_t width = 0, height = 0, ownWidth = 0, ownHeight = 0;
            hostWindow->clientSize(width, height);
            surface.clientSize(ownWidth, ownHeight);
            if (width > 0 && height > 0 && (width != ownWidth || height != ownHeight))
                surface.setClientSize(width, height);
        }
    }
    hookScene(input);
}

int D3D12Renderer::Impl::hookScene(const FrameInput& input)
{
    if (input.inBetween) {
        if (!held)
            return 0;
        frameFlow.hook();
        buildTakenFrame(input);
        return 2;
    }
    display.off = input.gpu && !input.gpu->publishedDisplay.enabled;
    if (!input.gpu) {
        frameFlow.hook();
        textureCache.unhook();
        hookedCapture = nullptr;
        textureCache.swapDrawIds();
        buildTakenFrame(input);
        return 2;
    }
    if (!input.capture) {
        frameFlow.askRedraw();
        return 0;
    }
    const bool sameCapture = input.capture == hookedCapture;
    // The capture belongs to the host; its per-command slot is where the cache listens.
    SceneCapture* capture = const_cast<SceneCapture*>(input.capture);
    FrameTextureInputs inputs;
    // A title's palette staged elsewhere is the one the frame reads the texels through.
    inputs.stagedPalette = [this](const Gpu& console, const DrawCmd& cmd, uint64_t& hash) {
        return resolve.stagedPalette(console, cmd, hash);
    };
    inputs.source = &replacements;
    inputs.movies = &resolve.movies;
    inputs.title = title;
    inputs.options = &planes.options();
    inputs.sprites = &resolve.spriteShapes;
    const auto note = [this, inputs](const Gpu& console, const DrawCmd& cmd) {
        FrameTextures::noteDraw(textureCache, console, cmd, inputs, frameFlow.hooked());
    };
    // While the renderer was lent to the pictures' thread the cache did not listen, so the
    // frame drawn meanwhile named none of its textures by draw: its draws are noted now, from
    // the frame's own list, against video memory as the frame left it.
    const bool unheard = textureCache.capture != capture;
    textureCache.hook(capture, note);
    hookedCapture = input.capture;
    frameFlow.hook();
    static_cast<void>(resolve.updateWorldFlags());
    if (unheard)
        for (const DrawCmd& cmd : input.gpu->publishedDraws)
            note(*input.gpu, cmd);
    if (!input.gpu->publishedDraws.empty())
        textureCache.swapDrawIds();

    frameTimes.startPhase(PresentTimings::Phase::Textures);
    textureCache.update(
        replacements, frameFlow.hooked(),
        [this](const uint32_t* pixels, int width, int height) {
            auto texture = std::make_shared<D3D12Texture>();
            if (width < 1 || height < 1 || !gpu.textureFromPixels(pixels, uint32_t(width), uint32_t(height), *texture))
                return std::shared_ptr<D3D12Texture>();
            return texture;
        },
        // A draw that reads a film's frame as its texture gets the decoded frame over its texels.
        std::bind_front(&MoviePacks::makeMovieTexture, &resolve.movies));
    frameTimes.stopPhase(PresentTimings::Phase::Textures);

    if (held) {
        frameFlow.askRedraw();
        buildTakenFrame(input);
        return 2;
    }
    if (!sameCapture || !frameFlow.continues(input.frame)) {
        frameTimes.startPhase(PresentTimings::Phase::Textures);
        redrawVideoMemory(*input.gpu);
        frameTimes.stopPhase(PresentTimings::Phase::Textures);
        frameFlow.redrawn(input.frame);
        return 1;
    }
    buildTakenFrame(input);
    return 3;
}

ConsoleDisplay D3D12Renderer::Impl::consoleDisplay() const
{
    ConsoleDisplay shown;
    shown.x = display.x;
    shown.y = display.y;
    shown.width = display.width;
    shown.height = display.height;
    shown.depth24 = display.colour24 ? 1 : 0;
    return shown;
}

void D3D12Renderer::Impl::buildTakenFrame(const FrameInput& input)
{
    const bool overOneNeverDrawn = frameFlow.startBuild(input.frame);
    // The last frame's pictures go back to the pool; the build adds this frame's.
    returnImageTextures();
    frameImages.forgetRecords();
    frameTimes.startPhase(PresentTimings::Phase::Build);
    builder.build(input, consoleDisplay(), frameFlow.hooked(), resolve, planes.options(), nullptr, *this);
    takeObjectModels();
    standIn = resolve.objectModels && input.gpu
                  ? modelStandIn(resolve.objectModels->resolver, input.gpu->publishedDraws)
                  : ModelStandIn{};
    takeFrameEffects(input.stage);
    titleSteps = input.stage ? input.stage->steps : StageFrame::Interpolation{};
    // A texture export running writes out the textures this frame was drawn with.
    dumpFrameTextures(replacements.textureExport, builder.shownTextures);
    frameTimes.stopPhase(PresentTimings::Phase::Build);
    publishedFrame = held ? nullptr : input.gpu;
    // The world's rectangle for the frame's draw: where the title drew its world (the
    // frame's main view over its world batches), none for a frame without one.
    const MainView& view = builder.mainView;
    worldRect = view.found && view.count > 0 ? LedgerRect{view.rect[0], view.rect[1], view.rect[2], view.rect[3]}
                                             : LedgerRect{};
    if (overOneNeverDrawn)
        showOwnWorld();
    frameFlow.finishBuild();
    if (!input.inBetween)
        static_cast<void>(resolve.updateWorldFlags());
}

void D3D12Renderer::Impl::showOwnWorld()
{
    // The buffer on display holds the world of the frame built over, never drawn here, so
    // what the mirror holds there is older still: the frame shows the world it draws, where
    // the title draws it, as a pose does.
    if (worldRect.x1 > worldRect.x0 && worldRect.y1 > worldRect.y0) {
        display.x = worldRect.x0;
        display.y = worldRect.y0;
    }
}

void D3D12Renderer::Impl::redrawVideoMemory(const Gpu& published)
{
    const size_t words = size_t(kVramWidth) * kVramHeight;
    // Video memory is taken afresh: no held picture or world stands any more.
    resolve.beginFrame();
    resolve.ledger.clear();
    const uint16_t* source = published.vram.data();
    consoleWords.writeVramWords(0, 0, kVramWidth, kVramHeight, source);
    std::vector<uint32_t> pixels(words);
    vramPicture(consoleWords.words().data(), words, pixels.data());
    auto texture = std::make_unique<D3D12Texture>();
    if (!gpu.textureFromPixels(pixels.data(), kVramWidth, kVramHeight, *texture))
        return;
    // The frame's pictures so far go back to the pool; the redraw is the frame's one picture,
    // drawn over the mirror as one upload of the whole memory: its colour, then its mask
    // bits into the stencil.
    builder.batches.clear();
    builder.vertices.clear();
    returnImageTextures();
    const uint32_t picture = frameImages.add(std::move(texture));
    ConsoleBatch& whole = builder.batches.emplace_back();
    whole.batchKind = BatchKind::upload;
    whole.picture = picture;
    whole.clip[2] = kVramWidth;
    whole.clip[3] = kVramHeight;
    builder.addRect(0.0f, 0.0f, float(kVramWidth), float(kVramHeight), 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    whole.vertexCount = uint32_t(builder.vertices.size());
    gpu.openCommandList();
    lightRecords = 0;
    static_cast<void>(setRadiance(false));
    bindFrameConstants();
    stageBatchVertices();
    clearDepthPlane(false, true);
    drawBatchRecord(whole);
    builder.batches.clear();
    builder.vertices.clear();
    frameFlow.countRedraw();
}

void D3D12Renderer::Impl::forgetFrame()
{
    publishedFrame = nullptr;
    // The frames may now be drawn on another thread while the capture lives on with the
    // console: the cache stops listening, and the next frame hooks it again.
    textureCache.unhook();
}

} // namespace qv
