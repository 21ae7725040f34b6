#include "render/hud/hud_stage.h"

#include "core/hud_canvas.h"
#include "core/hud_state.h"
#include "core/title_module.h"
#include "render/hud/hud_geometry_builder.h"
#include "world/render_settings/renderer_options.h"

#include <algorithm>
#include <chrono>

namespace qv {

void HudStage::keep(HudRead read)
{
    reads.push_front(std::move(read));
    if (reads.size() > readLimit)
        reads.pop_back();
}

bool HudStage::canDraw() const
{
    return settings && settings->hudMode != LayerMode::game && overlayAble && overlayStarted;
}

void HudStage::noteEmptyFrame(const std::array<int32_t, 4>& display, uint64_t frame)
{
    emptyDisplay = display;
    emptyFrame = frame;
    if (drawsRecreated() && !reads.empty())
        ++emptyFrames;
}

void HudStage::notePictureFrame(uint64_t picture, uint64_t frame)
{
    pictureFrames.emplace_back(picture, frame);
    if (pictureFrames.size() > pictureFrameLimit)
        pictureFrames.pop_front();
}

void HudStage::notePictureCopy(uint64_t source, uint64_t copy)
{
    for (auto pair = pictureFrames.rbegin(); pair != pictureFrames.rend(); ++pair)
        if (pair->first == source) {
            notePictureFrame(copy, pair->second);
            return;
        }
}

void HudStage::countBarePresent()
{
    // Only a present that took the console's own HUD out and put nothing in its place.
    if (primitivesLeftOut != 0)
        ++presentsLeftBare;
}

bool HudStage::prepare(const CanvasLayout& layout, int32_t outputWidth, HudShapeList& shapes, HudMesh& mesh,
                       HudDrawResult& result, bool drawAlone)
{
    mesh.vertices.clear();
    mesh.batches.clear();
    mesh.strokes = mesh.fills = mesh.images = mesh.reused = 0;
    drawn = false;

    const bool withState = drawsRecreated() && !reads.empty();
    if (!withState && !captionSet)
        return false;

    int32_t x = layout.leftX;
    int32_t w = layout.canvasWidth;
    int32_t h = layout.canvasHeight;
    if (settings && settings->hudWide && !drawAlone) {
        x = 0;
        w = outputWidth;
        h = layout.pictureHeight;
    }
    if (h <= 0 || layout.pictureHeight <= 0 || layout.consoleHeight == 0) {
        countBarePresent();
        return false;
    }

    const float consoleHeight = float(layout.consoleHeight);
    const float width = consoleHeight * float(w) / float(layout.pictureHeight);
    const float scale = float(layout.pictureHeight) / consoleHeight;
    if (!drawTitle(width, consoleHeight, scale, shapes, withState, drawAlone)) {
        countBarePresent();
        return false;
    }
    buildHudGeometry(shapes, float(x), float(layout.topY), scale, mesh, &shapeCache);
    const bool advanced = settings && settings->hudMode == LayerMode::advanced;
    result.samples = settings ? settings->hudSamples : 0;
    result.glow = advanced ? settings->hudGlow : 0.0f;
    result.alone = settings && settings->hudAlone;
    return true;
}

uint32_t HudStage::chooseBack()
{
    const uint32_t oldest = uint32_t(reads.size() - 1);
    matched = false;
    if (recorded) {
        for (uint32_t k = 0; k < reads.size(); ++k)
            if (reads[k].vsync <= recordedTarget) {
                matched = true;
                return k;
            }
        return oldest;
    }
    if (displayedPicture != 0)
        for (auto pair = pictureFrames.rbegin(); pair != pictureFrames.rend(); ++pair) {
            if (pair->first != displayedPicture)
                continue;
            for (uint32_t k = 0; k < reads.size(); ++k)
                if (reads[k].frame == pair->second) {
                    matched = true;
                    return k;
                }
            break;
        }
    return std::min(lag, oldest);
}

bool HudStage::drawTitle(float width, float height, float scale, HudShapeList& shapes, bool withState, bool drawAlone)
{
    if (!(scale > 0.0f))
        scale = 1.0f;
    shapes.canvasWidth = width;
    shapes.canvasHeight = height;
    shapes.shapes.clear();
    shapes.points.clear();
    shapes.contourCounts.clear();
    drawn = false;
    if (!title || (!withState && !captionSet))
        return false;

    HudDrawAsk ask;
    ask.style = settings && settings->hudMode == LayerMode::advanced ? "advanced" : "modern";
    ask.pictures = settings && settings->hudPicturesEnhanced;
    ask.caption = captionSet ? &caption : nullptr;
    ask.captionAlone = !drawAlone;
    uint32_t back = 0;
    if (withState && !reads.empty()) {
        back = chooseBack();
        frameSlot(ask, back);
    }

    // The title draws in console units; its canvas turns pixel tolerances into those units.
    HudCanvas canvas(width, 1.0f, 0.0f, 0.0f, scale);
    HudDraw draw;
    draw.state = ask.record;
    draw.stateSize = ask.recordSize;
    draw.previous = ask.next;
    draw.previousSize = ask.nextSize;
    draw.t = ask.amount;
    const auto start = std::chrono::steady_clock::now();
    drawn = title->hudNumbers(draw, canvas);
    lastDrawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    drawMsTotal += lastDrawMs;
    ++drawCalls;

    HudShapeList& drawnShapes = canvas.shapeList();
    shapes.shapes = std::move(drawnShapes.shapes);
    shapes.points = std::move(drawnShapes.points);
    shapes.contourCounts = std::move(drawnShapes.contourCounts);
    if (drawn) {
        ++drawsMade;
        shapeCount = shapes.shapes.size();
    }
    readsBackUsed = back;
    return drawn;
}

void HudStage::frameSlot(HudDrawAsk& ask, uint32_t back)
{
    if (back >= reads.size())
        return;
    const HudRead& read = reads[back];
    ask.record = read.record.data();
    ask.recordSize = read.record.size();
    ask.back = back;
    ask.vsync = now;
    ask.next = nullptr;
    ask.nextSize = 0;
    ask.amount = 0.0f;
    towardVsync = 0;
    towardAmount = 0.0f;
    const bool smooth = settings && settings->hudSmooth;

    if (recorded) {
        if (!smooth)
            return;
        for (uint32_t k = 0; k < back && recordedAmount > 0.0f; ++k)
            if (reads[k].vsync == recordedTarget) {
                ask.next = reads[k].record.data();
                ask.nextSize = reads[k].record.size();
                ask.amount = recordedAmount;
                towardVsync = recordedTarget;
                towardAmount = recordedAmount;
                break;
            }
        return;
    }

    if (read.vsync != chosenVsync) {
        chosenVsync = read.vsync;
        firstDrawnAt = now;
    }
    if (!smooth || back == 0)
        return;
    const HudRead& next = reads[back - 1];
    const uint64_t gap = next.vsync > read.vsync ? next.vsync - read.vsync : 0;
    if (gap < 1 || gap > smoothGapLimit || now < firstDrawnAt)
        return;
    const float amount = std::min(1.0f, float(now - firstDrawnAt) / float(gap));
    ask.next = next.record.data();
    ask.nextSize = next.record.size();
    ask.amount = amount;
    towardVsync = next.vsync;
    towardAmount = amount;
}

} // namespace qv
