// The scene step: the console texture cache hooked on the frame's capture, the sequence of
// console frames kept, and each frame in sequence built by the frame builder, or video
// memory taken whole into the mirror when the sequence broke. A frame in sequence whose
// mirror was lost (remade at a new scale or sample count, or drawn over by a film) is still
// built after the memory is taken in, drawn over it, so that its world and the depth it
// resolves are not lost for that frame.
#include "render/d3d11/d3d11_impl.h"

#include "base/time_units.h"
#include "console/gpu.h"
#include "render/capture/scene_capture.h"
#include "render/d3d11/device/d3d11_device_door.h"
#include "render/frame/frame_models_objects.h"
#include "render/frame/frame_textures.h"
#include "render/frame_input.h"
#include "render/pictures/bgra_texture.h"
#include "render/pictures/texture_export.h"

#include <functional>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kVramWidth = 1024;
constexpr uint32_t kVramHeight = 512;

} // namespace

int D3D11Renderer::Impl::takeScene(const FrameInput& input)
{
    if (input.inBetween) {
        frameSerial = ++frameCounter;
        buildFrame(input);
        return 2;
    }
    if (!input.gpu) {
        frameSerial = ++frameCounter;
        textureCache.unhook();
        hookedCapture = nullptr;
        textureCache.swapDrawIds();
        buildFrame(input);
        return 2;
    }
    if (!input.capture) {
        planes.owesReseed();
        return 0;
    }
    const SceneCapture* noted = hookedCapture;
    // The capture belongs to the host; its per-command slot is where the cache listens.
    hookScene(const_cast<SceneCapture*>(input.capture));
    frameSerial = ++frameCounter;
    static_cast<void>(scene.updateWorldFlags());
    if (!input.gpu->publishedDraws.empty())
        textureCache.swapDrawIds();

    presentTimings.startPhase(PresentTimings::Phase::Textures);
    textureCache.update(
        replacements, frameSerial,
        [this](const uint32_t* pixels, int width, int height) {
            D3D11ConsoleTexture texture;
            if (device && width > 0 && height > 0) {
                texture.view = createBgraTexture(*device, pixels, width, height);
                texture.kinds = texelKinds(pixels, size_t(width) * size_t(height));
            }
            return texture;
        },
        // A draw that reads a film's frame as its texture gets the decoded frame over its texels.
        std::bind_front(&MoviePacks::makeMovieTexture, &scene.movies));
    presentTimings.stopPhase(PresentTimings::Phase::Textures);

    if (input.movie) {
        planes.owesReseed();
        buildFrame(input);
        return 2;
    }
    const bool inSequence = input.capture == noted && input.frame == lastConsoleFrame + 1;
    if (inSequence && !planes.reseedOwed()) {
        buildFrame(input);
        return 3;
    }
    presentTimings.startPhase(PresentTimings::Phase::Textures);
    reseedMirror(*input.gpu);
    presentTimings.stopPhase(PresentTimings::Phase::Textures);
    planes.reseeded();
    if (inSequence) {
        buildFrame(input);
        return 3;
    }
    lastConsoleFrame = input.frame;
    frameRecord.dropWaiting();
    return 1;
}

void D3D11Renderer::Impl::hookScene(SceneCapture* capture)
{
    FrameTextureInputs inputs;
    // A title's palette staged elsewhere is the one the frame reads the texels through.
    inputs.stagedPalette = [this](const Gpu& console, const DrawCmd& cmd, uint64_t& hash) {
        return scene.stagedPalette(console, cmd, hash);
    };
    inputs.source = &replacements;
    inputs.movies = &scene.movies;
    inputs.options = &options;
    inputs.title = titleModule;
    inputs.sprites = &scene.spriteShapes;
    textureCache.hook(capture, [this, inputs](const Gpu& console, const DrawCmd& cmd) {
        FrameTextures::noteDraw(textureCache, console, cmd, inputs, frameSerial);
    });
    hookedCapture = capture;
}

ConsoleDisplay D3D11Renderer::Impl::consoleDisplay() const
{
    ConsoleDisplay display;
    display.x = displayX;
    display.y = displayY;
    display.width = displayWidth;
    display.height = displayHeight;
    display.depth24 = displayColour24 ? 1 : 0;
    return display;
}

void D3D11Renderer::Impl::buildFrame(const FrameInput& input)
{
    lastConsoleFrame = input.frame;
    const double start = monotonicMs();
    presentTimings.startPhase(PresentTimings::Phase::Build);
    consoleDraw.clearImages();
    builder.build(input, consoleDisplay(), frameSerial, scene, options, nullptr, *this);
    takeObjectModels();
    takeFrameStreaks(input.stage);
    takeStageLights(input.stage);
    // A texture export running writes out the textures this frame was drawn with.
    dumpFrameTextures(replacements.textureExport, builder.shownTextures);
    builtGpu = input.movie ? nullptr : input.gpu;
    // The world's rectangle for the frame's draw: where the title drew its world (the
    // frame's main view over its world batches), none for a frame without one.
    const MainView& view = builder.mainView;
    worldRect = view.found && view.count > 0 ? LedgerRect{view.rect[0], view.rect[1], view.rect[2], view.rect[3]}
                                             : LedgerRect{};
    presentTimings.stopPhase(PresentTimings::Phase::Build);
    frameRecord.built(monotonicMs() - start);
    if (!input.inBetween)
        static_cast<void>(scene.updateWorldFlags());
}

void D3D11Renderer::Impl::reseedMirror(const Gpu& gpu)
{
    if (!device || !context || !planes.made().mirror)
        return;
    layerCollected = layerCollectedLast = false;
    uploadAtmoBlock();
    scene.beginFrame();
    // Video memory is taken afresh: no held picture or world stands any more.
    scene.ledger.clear();
    if (rawPlane)
        copyVramRegionWrapped(*context, *rawPlane, 0, 0, kVramWidth, kVramHeight, gpu.vram.data());
    std::vector<uint32_t> pixels(size_t(kVramWidth) * kVramHeight);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint16_t word = gpu.vram[i];
        const uint32_t red = uint32_t(word & 31) << 3, green = uint32_t(word >> 5 & 31) << 3,
                       blue = uint32_t(word >> 10 & 31) << 3;
        pixels[i] = (word & 0x8000 ? 0xFFu : 0x80u) << 24 | red << 16 | green << 8 | blue;
    }
    gfx::Ref<gfx::D3d11ShaderResourceView> picture = createBgraTexture(*device, pixels.data(), int(kVramWidth),
                                                                       int(kVramHeight));
    if (!picture)
        return;
    builder.batches.clear();
    builder.vertices.clear();
    consoleDraw.clearImages();
    static_cast<void>(consoleDraw.addImage(picture));
    const DrawCmd whole;
    ConsoleBatch& batch = builder.addBatch(BatchKind::upload, nullptr, whole);
    batch.picture = 1;
    builder.addRect(0.0f, 0.0f, float(kVramWidth), float(kVramHeight), 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
    builder.closeBatch();

    inOwnTarget = false;
    bindConsoleState();
    uploadVertices();
    if (planes.made().depthView)
        context->clearDepthStencilView(*planes.made().depthView, gfx::kClearStencil, 0.0f, 0);
    drawBatch(builder.batches.front());
    builder.batches.clear();
    builder.vertices.clear();
    consoleDraw.clearImages();
    ++reseeds;
}

// A frame is marked when its batches draw something into the layer the bloom reads.
bool D3D11Renderer::Impl::markedForBloom() const
{
    return !builder.batches.empty();
}

} // namespace qv
