// Scan-out: the frame's picture onto the window's back buffer or the interface picture.
// The console's words are uploaded, the display plan says where the display's picture
// goes and which picture it is (a slot's, or the video-memory mirror), the picture pass
// draws it there, and the recreated HUD goes over it; a film due on the display is shown
// in its place.
#include "render/d3d12/d3d12_impl.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/display/display_plan.h"
#include "render/display/hud_canvas_layout.h"

#include <algorithm>

namespace qv {

uint32_t D3D12Renderer::Impl::hudReferenceHeight() const
{
    const uint32_t chainWidth = chain.buffers().width(), chainHeight = chain.buffers().height();
    return hostInterface.referenced(chainWidth, chainHeight) ? hostInterface.referenceHeight() : chainHeight;
}

uint32_t D3D12Renderer::Impl::snapHeight(bool intoPicture) const
{
    const RendererOptions& options = planes.options();
    uint64_t lines = uint64_t(std::max(display.height, 1));
    if (!display.colour24) {
        if (!options.internalScaleAuto && display.interlace && lines > 256)
            lines /= 2;
        lines *= std::max(options.internalScale, 1u);
    }
    // A host interface drawn for a smaller window scales the picture's lines with it.
    const uint32_t chainWidth = chain.buffers().width(), chainHeight = chain.buffers().height();
    if (!intoPicture && !hostInterface.placesGame() && hostInterface.referenced(chainWidth, chainHeight) &&
        hostInterface.referenceHeight() < chainHeight)
        lines = lines * chainHeight / std::max(hudReferenceHeight(), 1u);
    return uint32_t(std::min<uint64_t>(lines, UINT32_MAX));
}

uint32_t D3D12Renderer::Impl::scanOutSampler(const DisplayFit::Rect& rect) const
{
    const RendererOptions& options = planes.options();
    switch (options.outputFilter) {
    case OutputFilter::nearest: return fixedStates.pointClampSampler;
    case OutputFilter::linear: return fixedStates.linearClampSampler;
    case OutputFilter::automatic: break;
    }
    const int64_t across = int64_t(display.width) * options.internalScale;
    const int64_t down = int64_t(display.height) * options.internalScale;
    const bool whole = rect.width > 0 && rect.height > 0 && across > 0 && down > 0 && rect.width % across == 0 &&
                       rect.height % down == 0;
    return whole ? fixedStates.pointClampSampler : fixedStates.linearClampSampler;
}

void D3D12Renderer::Impl::clearScanOutTarget(D3D12Texture& target)
{
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gpu.list()->ClearRenderTargetView(gpu.targetHandle(target.targetViewSlot), black, 0, nullptr);
    ++scanOutClears;
}

void D3D12Renderer::Impl::scanOut(D3D12Texture& target, bool intoPicture)
{
    // Each timed step adds its milliseconds to the frame's named times.
    NamedTimes& named = frameTimes.named;
    D3D12Stopwatch step;
    timing.probe("composite: before it");
    resolveMirror();
    timing.probe("composite: the mirror resolved");
    named.add("scan-out's mirror resolved", step.ms());
    step = D3D12Stopwatch();
    uploadConsoleWords();
    named.add("scan-out's console words uploaded", step.ms());
    step = D3D12Stopwatch();
    gpu.openCommandList();
    const bool post = drawSunPost();
    timing.probe("composite: the sun's chain");
    named.add("scan-out's post chain", step.ms());

    gpu.transition(target, d3d12_state::renderTarget);
    gpu.flushBarriers();

    const uint32_t width = intoPicture ? target.width : chain.buffers().width();
    const uint32_t height = intoPicture ? target.height : chain.buffers().height();
    int32_t regionX = 0, regionY = 0, regionWidth = int32_t(width), regionHeight = int32_t(height);
    if (!intoPicture && hostInterface.placesGame()) {
        regionX = hostInterface.x();
        regionY = hostInterface.y();
        regionWidth = hostInterface.width();
        regionHeight = hostInterface.height();
    }
    // A film due on the console's display takes the place of its picture.
    const D3D12_RECT region{regionX, regionY, regionX + regionWidth, regionY + regionHeight};
    if (!intoPicture && drawMovieScanOut(target, region, hostInterface.placesGame(), width, height))
        return;
    DisplayRequest request;
    request.display = {display.x, display.y, display.x + display.width, display.y + display.height};
    request.windowWidth = regionWidth;
    request.windowHeight = regionHeight;
    request.offsetX = regionX;
    request.offsetY = regionY;
    request.freeFit = intoPicture;
    request.pictureHeight = snapHeight(intoPicture);
    const DisplayPlan plan = resolve.pictures.planDisplay(request);
    shownRect = plan.chosen;

    // The slot the plan shows when it holds a picture, else the console's picture as drawn.
    D3D12Texture* picture = &planes.vramMirror;
    const bool fromSlot = plan.slot == 0 || plan.slot == 1;
    if (fromSlot) {
        D3D12PictureSlot& slot = pictureTargets.slots[size_t(plan.slot)];
        if (slot.colour.resource)
            picture = &slot.colour;
    }
    const DisplayFit::Rect& out = plan.chosen;
    // While the console's display is switched off it shows nothing: the target stays black
    // under the HUD. A picture drawn over the whole target leaves nothing of it to clear.
    const bool shown = !display.off && picture->resource && out.width > 0 && out.height > 0;
    const uint32_t sampler = shown ? scanOutSampler(out) : 0;
    // A slot drawn for part of the displayed rows fills only theirs: the rest of the
    // display comes straight from video memory, drawn first under it.
    const bool partial = shown && picture != &planes.vramMirror && plan.rowsMoved;
    const DisplayFit::Rect& placed = partial ? plan.picture : out;
    const bool placedShows = shown && placed.width > 0 && placed.height > 0;

    // What draws into other targets goes first, so that the target's clear, its picture and
    // the HUD's composite are one rendering of it: the sun's composite at the picture's own
    // size, then the HUD's planes.
    SunComposite sunComposite = SunComposite::refused;
    if (placedShows && post) {
        openPass("bloom composite");
        sunComposite = composeSunAtPictureSize(placed, sampler, target.format);
        closePass();
    }
    step = D3D12Stopwatch();
    bool hudAlone = false;
    const bool hudDue = drawHudPlanes(resolve.hud, hudCanvasLayout(plan, uint32_t(std::max(display.height, 1))), width,
                                      height, hudAlone);
    timing.probe("composite: the HUD's planes");
    named.add("scan-out's HUD (inside the picture onto the window)", step.ms());

    if (!shown || out.x > 0 || out.y > 0 || int64_t(out.x) + out.width < int64_t(width) ||
        int64_t(out.y) + out.height < int64_t(height))
        clearScanOutTarget(target);
    timing.probe("composite: the window cleared");
    if (shown) {
        // A 24-bit display is read from the console's raw words beside the picture.
        const D3D12Program* pixel = display.colour24 ? programSet.program(kConsoleGroup, "bps24") : nullptr;
        const auto draw = [&](const DisplayFit::Rect& at, D3D12Texture& source, const float area[4]) {
            drawState.textures[1] = vramTexture.resource ? &vramTexture : nullptr;
            return drawPicture(target, {at.x, at.y, at.x + at.width, at.y + at.height}, source, area, pixel, sampler);
        };
        const auto unbindWords = [&] {
            drawState.textures[1] = nullptr;
            drawState.texturesChanged = true;
        };
        if (partial) {
            const float shownArea[4] = {float(display.x), float(display.y), float(display.width),
                                        float(display.height)};
            static_cast<void>(draw(out, planes.vramMirror, shownArea));
            unbindWords();
        }
        // The sun's composite takes the plain picture's place when its chain ran.
        bool composed = false;
        if (sunComposite == SunComposite::atPictureSize) {
            const float whole[4] = {0, 0, 1024, 512};
            composed = drawPicture(target, {placed.x, placed.y, placed.x + placed.width, placed.y + placed.height},
                                   sunPost.planes.atPictureSize, whole, nullptr, fixedStates.pointClampSampler);
        } else if (placedShows && sunComposite == SunComposite::intoWindow) {
            openPass("bloom composite");
            composed = drawSunComposite(target, placed, sampler);
            closePass();
        }
        if (placedShows && !composed) {
            static_cast<void>(draw(placed, *picture, plan.source));
            unbindWords();
        }
        ++scanOutDraws;
        static_cast<void>(drawDepthShow(target, out, fromSlot));
        static_cast<void>(drawMotionShow(target, out, fromSlot));
        timing.probe("composite: the picture onto the window");
    }
    step = D3D12Stopwatch();
    if (hudDue)
        compositeHud(target, hudAlone);
    timing.probe("composite: the HUD");
    named.add("scan-out's HUD (inside the picture onto the window)", step.ms());
}

} // namespace qv
