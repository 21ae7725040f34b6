// The road of one vertical blank through the backend: the frame taken from the host, the
// end of the frame run by prerender or present, and the present.
#include "render/d3d11/d3d11_impl.h"

#include "base/time_units.h"
#include "console/gpu.h"
#include "platform/clock.h"
#include "render/display/quiet_frame.h"
#include "render/frame/pick_title_picture.h"
#include "render/frame/sun_post_frame.h"
#include "render/frame_input.h"
#include "render/movie/movie_picture.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

void D3D11Renderer::Impl::takeFrame(const FrameInput& input)
{
    if (!device || deviceLost())
        return;
    if (input.inBetween && !input.movie) {
        takePose(input);
        return;
    }
    frameRecord.askMovie(input.movie != nullptr);
    if (!input.gpu && !input.movie)
        return;
    frameTakenMs = input.gpu && !input.movie ? monotonicMs() : 0.0;
    hostPictureX = input.pictureX;
    hostPictureY = input.pictureY;
    hostPictureWidth = input.pictureWidth;
    hostPictureHeight = input.pictureHeight;
    offscreen = input.offscreen;
    drawHostUi = input.drawHostUi;
    hostWidth = input.hostUiWidth;
    hostHeight = input.hostUiHeight;

    frameRecord.ask(input.wide, input.widen, input.gpu && !input.movie);
    scene.pictureAsk.asked = frameRecord.wideAsked();
    scene.pictureAsk.widthFactor = frameRecord.wideScale();
    scene.hud.captionSet = input.hudShown;
    scene.hud.caption = input.hudShown && input.hudText ? *input.hudText : std::string();
    frameGpu = input.gpu;
    frameCapture = input.gpu ? input.capture : nullptr;
    if (input.gpu) {
        const GpuDisplayState& display = input.gpu->publishedDisplay;
        pickTitlePicture(scene.titlePicture, &input.gpu->vram, display.startX, display.startY, display.width,
                         display.height, display.colour24);
    } else {
        scene.titlePicture.forget();
    }

    if (frameRecord.consoleFrame()) {
        const GpuDisplayState& display = input.gpu->publishedDisplay;
        displayX = display.startX;
        displayY = display.startY;
        displayWidth = display.width != 0 ? display.width : 320;
        displayHeight = display.height != 0 ? display.height : 240;
        displayColour24 = display.colour24;
        displayInterlaced = display.interlace;
    } else {
        const MoviePicture& movie = *input.movie;
        displayX = std::max(movie.displayX, 0);
        displayY = std::max(movie.displayY, 0);
        if (movie.ownSize) {
            displayWidth = movie.displayWidth;
            displayHeight = movie.displayHeight;
        } else if (input.pictureWidth > 0 && input.pictureHeight > 0) {
            displayWidth = input.pictureWidth;
            displayHeight = input.pictureHeight;
        } else {
            displayWidth = 320;
            displayHeight = 240;
        }
        displayColour24 = movie.colour24;
    }

    if (!input.otherThread) {
        setupTargets();
        if (presentWindow && parent && presentWindow.ownedByCallingThread()) {
            int32_t width = 0, height = 0, ownWidth = 0, ownHeight = 0;
            parent->clientSize(width, height);
            presentWindow.clientSize(ownWidth, ownHeight);
            if (width > 0 && height > 0 && (width != ownWidth || height != ownHeight))
                presentWindow.setClientSize(width, height);
        }
    }
    if (input.gpu && input.capture)
        frameRecord.takeNumber(input.frame);

    if (takeScene(input) == 3)
        frameRecord.setQuiet(isQuietFrame(input.gpu, displayRect(), worldRect));
}

void D3D11Renderer::Impl::forgetFrame()
{
    frameGpu = nullptr;
    frameCapture = nullptr;
}

const SunBodyRecord& D3D11Renderer::Impl::displayedFrameRecord() const
{
    return displayedSunBody(scene, displayRect());
}

void D3D11Renderer::Impl::updateShowStages()
{
    // The shown rectangle is the display rectangle until the frame pictures plan the display.
    const SunBodyRecord& record = displayedFrameRecord();
    const bool sunInView = record.nearView(float(displayX), float(displayY), float(displayWidth), float(displayHeight));
    showStages = sunShowStages(options, sunInView, markedForBloom(), record.weight);
}

void D3D11Renderer::Impl::endFrame()
{
    remakeSwapChain();
    if (!chain)
        return;
    resizeSwapChain();
    workOffModels();

    if (!gpuClock.working() && device && context)
        static_cast<void>(gpuClock.makeQueries(*device, *context));
    gpuTiming.setClock(&gpuClock);
    gpuTiming.beginFrame();

    updateShowStages();

    if (frameRecord.takeWaiting()) {
        const double drawStart = monotonicMs();
        presentTimings.startPhase(PresentTimings::Phase::Draw);
        drawFrame();
        presentTimings.stopPhase(PresentTimings::Phase::Draw);
        frameRecord.drew(monotonicMs() - drawStart);
    }
    presentTimings.startPhase(PresentTimings::Phase::ScanOut);
    scanOut();
    presentTimings.stopPhase(PresentTimings::Phase::ScanOut);

    if (gpuTiming.frameOpen())
        gpuTiming.endFrame();

    frameRecord.ended();
}

bool D3D11Renderer::Impl::chainAfterRetry()
{
    // A chain that could not be made again for another kind is tried again here, as the end
    // of the frame that would try it is not reached without a chain.
    if (!chain)
        remakeSwapChain();
    return bool(chain);
}

void D3D11Renderer::Impl::present(const PresentAsk& ask)
{
    if (!device || !parent || deviceLost() || !chainAfterRetry())
        return;
    if (!frameRecord.endedForPresent()) {
        endFrame();
        if (!frameRecord.endedForPresent())
            return;
    }
    frameRecord.forgetEnded();
    presentFrame(ask, frameRecord.drawAfterPresent());
    if (frameTakenMs > 0.0)
        scaleFit.measured(std::max(monotonicMs() - frameTakenMs, gpuTiming.lastFrameMs()));
    frameTakenMs = 0.0;
}

bool D3D11Renderer::Impl::prerender()
{
    if (!device || !parent || deviceLost() || !chainAfterRetry())
        return false;
    if (!frameRecord.endedForPresent()) {
        endFrame();
        context->flush();
    }
    return frameRecord.endedForPresent();
}

} // namespace qv
