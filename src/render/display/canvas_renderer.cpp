#include "render/display/canvas_renderer.h"

#include "base/ascii_case.h"
#include "console/gpu.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/window.h"
#include "render/frame_input.h"

#include <algorithm>
#include <cstdio>

namespace qv {

CanvasRenderer::CanvasRenderer(std::unique_ptr<const CanvasOptions> chosen) : options(std::move(chosen)) {}

void CanvasRenderer::takeFrame(const FrameInput& frame)
{
    if (!frame.gpu)
        return;
    frame.gpu->displayToXrgb(raster, rasterWidth, rasterHeight);
    if (!window)
        compose(rasterHeight * 4 / 3, rasterHeight, {});
}

void CanvasRenderer::present(const PresentAsk&)
{
    if (!window || raster.empty())
        return;
    int32_t clientWidth = 0, clientHeight = 0;
    window->clientSize(clientWidth, clientHeight);
    if (clientWidth <= 0 || clientHeight <= 0)
        return;
    plat::LentPicture lent;
    if (window->lendPicture(lent)) {
        if (!lent.kept)
            shown = {};
        compose(clientWidth, clientHeight,
                {lent.pixels, std::min(lent.width, clientWidth), std::min(lent.height, clientHeight), lent.pitch,
                 0xFF000000u});
        window->showLentPicture();
        return;
    }
    if (screen.width() != clientWidth || screen.height() != clientHeight)
        screen.resize(clientWidth, clientHeight);
    compose(clientWidth, clientHeight, {screen.row(0), clientWidth, clientHeight, clientWidth, 0xFF000000u});
    window->present(screen);
}

void CanvasRenderer::compose(int32_t windowWidth, int32_t windowHeight, const CanvasTarget& target)
{
    if (windowWidth <= 0 || windowHeight <= 0 || raster.empty())
        return;
    const int64_t t0 = plat::monotonicNs();
    const bool fill = readScaling();
    const Placed result = place(windowWidth, windowHeight, fill);
    draw(target, shown);
    if (result == Placed::unchanged) {
        ++unchanged;
        return;
    }
    if (result == Placed::anew) {
        composeTotalMs = 0.0;
        composes = 0;
        unchanged = 0;
    }
    ++composes;
    lastComposeMs = double(plat::monotonicNs() - t0) / 1e6;
    composeTotalMs += lastComposeMs;
}

// Draws the placed raster into the target: all of it (the border cleared) when the target
// or the placement is new, the frame alone when only the raster changed, nothing otherwise.
void CanvasRenderer::draw(const CanvasTarget& target, Drawn& drawn)
{
    if (!target.pixels || !placed.placed)
        return;
    const bool sameTarget = drawn.pixels == target.pixels && drawn.width == target.width &&
                            drawn.height == target.height && drawn.pitch == target.pitch && drawn.placing == placings;
    if (sameTarget && drawn.raster == rasters)
        return;
    if (!sameTarget)
        for (int32_t y = 0; y < target.height; ++y) {
            uint32_t* row = target.pixels + size_t(y) * size_t(target.pitch);
            std::fill(row, row + target.width, target.alpha);
        }
    placed.scaler.scaleRaster(placed.lastRaster, placed.lastWidth, placed.lastHeight, placed.frame, placed.fill,
                              target);
    drawn = {target.pixels, target.width, target.height, target.pitch, placings, rasters};
}

// The canvas readPicture gives: the placed raster without alpha, drawn when asked.
void CanvasRenderer::drawCanvas()
{
    if (!placed.placed)
        return;
    placed.canvas.resize(size_t(placed.canvasWidth) * size_t(placed.canvasHeight));
    draw({placed.canvas.data(), placed.canvasWidth, placed.canvasHeight, placed.canvasWidth, 0}, canvasDrawn);
}

bool CanvasRenderer::readScaling()
{
    const std::string written = options->scaling();
    size_t first = written.find_first_not_of(" \t");
    size_t last = written.find_last_not_of(" \t");
    const std::string word = first == std::string::npos ? "" : toLower(written.substr(first, last - first + 1));
    if (word == "integer" || word == "fill") {
        badWord.clear();
        return word == "fill";
    }
    if (word != badWord) {
        badWord = word;
        logStatus("canvas", "display.scaling '%s' is not integer or fill; using integer", written.c_str());
    }
    return false;
}

CanvasRenderer::Placed CanvasRenderer::place(int32_t windowWidth, int32_t windowHeight, bool fill)
{
    CanvasPlacement& p = placed;
    const bool samePlace = p.placed && p.windowWidth == windowWidth && p.windowHeight == windowHeight &&
                           p.lastWidth == rasterWidth && p.lastHeight == rasterHeight && p.fill == fill;
    Placed result = Placed::sameRasterNew;
    if (samePlace) {
        if (p.lastRaster == raster)
            return Placed::unchanged;
    } else {
        result = Placed::anew;
        const int32_t rw = rasterWidth ? int32_t(rasterWidth) : 320;
        const int32_t rh = rasterHeight ? rasterHeight : 240;
        int32_t boxWidth, boxHeight;
        if (windowWidth * 3 / 4 > windowHeight) {
            boxHeight = windowHeight;
            boxWidth = windowHeight * 4 / 3;
        } else {
            boxWidth = windowWidth;
            boxHeight = windowWidth * 3 / 4;
        }
        if (!fill) {
            boxHeight = boxHeight < rh ? rh : boxHeight / rh * rh;
            boxWidth = boxHeight * 4 / 3;
        }
        p.windowWidth = windowWidth;
        p.windowHeight = windowHeight;
        p.placedRasterWidth = rw;
        p.placedRasterHeight = rh;
        p.frame = {(windowWidth - boxWidth) / 2, (windowHeight - boxHeight) / 2, boxWidth, boxHeight};
        p.xScale = float(boxWidth) / float(rw);
        p.yScale = float(boxHeight) / float(rh);
        p.canvasWidth = windowWidth;
        p.canvasHeight = windowHeight;
        p.fill = fill;
        p.placed = true;
        ++placings;
    }
    ++rasters;
    p.lastRaster = raster;
    p.lastWidth = rasterWidth;
    p.lastHeight = rasterHeight;
    return result;
}

bool CanvasRenderer::readPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    drawCanvas();
    if (placed.canvas.empty())
        return false;
    pixels = placed.canvas;
    width = uint32_t(placed.canvasWidth);
    height = uint32_t(placed.canvasHeight);
    return true;
}

std::string CanvasRenderer::info(const std::string&)
{
    const CanvasPlacement& p = placed;
    char text[768];
    std::snprintf(text, sizeof text,
                  "canvas: raster %ux%u on a window %ux%u\n"
                  "frame: %dx%d at (%d,%d), %.3f x %.3f window pixels a raster pixel\n"
                  "scaling: %s%s%s - %u of %d rows and %u of %d columns mixed from two\n"
                  "compose: %.2f ms last, %.2f ms mean over %llu frames since the placement changed (CPU); "
                  "%llu more showed the same raster and were not composed again\n",
                  rasterWidth, unsigned(rasterHeight), unsigned(p.canvasWidth), unsigned(p.canvasHeight), p.frame.width,
                  p.frame.height, p.frame.x, p.frame.y, double(p.xScale), double(p.yScale), p.fill ? "fill" : "integer",
                  badWord.empty() ? "" : ", since display.scaling is not a word this build knows: ", badWord.c_str(),
                  p.scaler.down.mixed, p.frame.height, p.scaler.across.mixed, p.frame.width, lastComposeMs,
                  composes ? composeTotalMs / double(composes) : 0.0, (unsigned long long)composes,
                  (unsigned long long)unchanged);
    return text;
}

} // namespace qv
