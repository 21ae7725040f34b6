#include "render/movie/movie_display.h"

#include "console/gpu.h"
#include "render/capture/scene_capture.h"
#include "render/movie/movie_packs.h"

namespace qv {

namespace {

// The capture's answer for the area, as the display plan reads it: the decode on display,
// its box, the words drawn over it and which words of the area the picture decoder wrote.
void recognise(SceneCapture& capture, uint32_t x, uint32_t y, uint32_t width, uint32_t height, MovieRecognition& out)
{
    MovieDisplay shown;
    capture.movieOnDisplay(x, y, width, height, shown);
    out = MovieRecognition{};
    out.x = x;
    out.y = y;
    out.width = width;
    out.height = height;
    out.state = shown.state;
    if (shown.state == MovieDisplay::noFrame)
        return;
    out.decodeId = shown.decode.id;
    out.fingerprint = shown.decode.fingerprint;
    out.boxX = shown.decode.x;
    out.boxY = shown.decode.y;
    out.boxWidth = shown.decode.width;
    out.boxHeight = shown.decode.height;
    out.drawnOver = shown.count;
    out.flags = std::move(shown.mask);
}

} // namespace

void showConsoleDisplay(MoviePacks& movies, SceneCapture* capture, const Gpu* gpu)
{
    MoviePacks::Display& display = movies.display;
    display = MoviePacks::Display{};
    if (!capture || !gpu)
        return;
    const GpuDisplayState& state = gpu->publishedDisplay;
    display.captured = true;
    display.pal = state.pal;
    display.replayRecordedMovies = capture->movieState.mode == 1;
    display.replayOtherArea = capture->movieState.mismatches;
    display.capture = capture;
    display.vram = &gpu->vram;
    display.x = state.startX;
    display.y = state.startY;
    display.width = state.width;
    display.height = state.height;
    display.colour24 = state.colour24;
    display.recognise = [capture](uint32_t x, uint32_t y, uint32_t width, uint32_t height, MovieRecognition& out) {
        recognise(*capture, x, y, width, height, out);
    };
}

} // namespace qv
