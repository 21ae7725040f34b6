// The movie pass of the scan-out: the film's Y, Cb and Cr planes and the game's pixels kept
// over it written into their textures, then each layer of the plan drawn over its own
// rectangle by the movie programs, and the HUD over the film.
#include "render/d3d12/d3d12_impl.h"

#include "render/display/hud_canvas_layout.h"
#include "render/movie/movie_display.h"
#include "render/movie/movie_packs.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

constexpr uint8_t kMovieGroup = 14;
constexpr uint32_t kMovieRegister = 2;
constexpr uint32_t kMovieBlockBytes = 64;
constexpr size_t kOverlaySlot = 3;

} // namespace

bool D3D12Renderer::Impl::drawScanOutPlan(D3D12Texture& target, ScanOutPlan& plan)
{
    // The film's planes: a plane the device refuses, as a texture or in its upload, drops
    // the film for this refresh.
    if (!movieTextures.write(gpu, plan))
        return false;

    D3D12DrawState& s = drawState;
    s.targets[0] = &target;
    s.targets[1] = s.targets[2] = nullptr;
    s.depthTarget = nullptr;
    s.target0View = 0;
    s.depthView = 0;
    s.targetsChanged = true;
    s.scissor = {0, 0, LONG(target.width), LONG(target.height)};
    s.desc.raster = copyFixedState(fixedStates).raster;
    s.depthStencil = fixedStates.noDepth;
    s.stencilRef = 0;
    if (s.samplers[0] != fixedStates.linearClampSampler) {
        s.samplers[0] = fixedStates.linearClampSampler;
        s.samplersChanged = true;
    }
    s.vertexProgram = programSet.program(kMovieGroup, "vsMovie");
    s.desc.vertexProgram = s.vertexProgram ? s.vertexProgram->id : 0;
    bool drew = true;
    for (const ScanOutLayer& layer : plan.layers) {
        const bool overlay = layer.kind[0] != 0;
        if (overlay && !plan.overlay)
            continue;
        s.viewport = {layer.x, layer.y, layer.width, layer.height, 0.0f, 1.0f};
        s.pixelAsked = programSet.program(kMovieGroup, overlay ? "psMovieOverlay" : "psMovie");
        s.setBlend(layer.kind[1] != 0 ? fixedStates.premultipliedBlend : fixedStates.opaqueBlend, nullptr);
        s.constants[kMovieRegister] = gpu.uploadConstants(layer.values, kMovieBlockBytes, kMovieBlockBytes);
        // Each item reads its own textures: the kept pixels at t3, or the film's planes.
        std::fill(std::begin(s.textures), std::end(s.textures), nullptr);
        if (overlay)
            s.textures[kOverlaySlot] = &movieTextures.overlay();
        else
            for (size_t i = 0; i < D3D12MovieTextures::planeCount; ++i)
                s.textures[i] = &movieTextures.plane(i);
        s.texturesChanged = true;
        if (!s.drawInstanced(3, 1, 0)) {
            ++drawFailures;
            drew = false;
        }
    }
    std::fill(std::begin(s.textures), std::end(s.textures), nullptr);
    s.texturesChanged = true;
    // A refresh counts as showing the film only when all of its items were drawn.
    if (drew)
        movieTextures.countPicture();
    return true;
}

bool D3D12Renderer::Impl::drawMovieScanOut(D3D12Texture& target, const D3D12_RECT& region, bool placed, uint32_t width,
                                           uint32_t height)
{
    // The console lends its capture for the frame; its recogniser counts the askings of a
    // replay about another area, so it is reached as the capture the texture cache hooks.
    showConsoleDisplay(resolve.movies, const_cast<SceneCapture*>(hookedCapture), publishedFrame);
    const MoviePlan movie = resolve.movies.planDisplay(region.right - region.left, region.bottom - region.top);
    ScanOutPlan& plan = movieTextures.prepare(movie, placed ? region.left : 0, placed ? region.top : 0);
    if (!plan.shown)
        return false;
    clearScanOutTarget(target);
    if (!drawScanOutPlan(target, plan))
        return false;
    shownRect = {plan.pictureRect[0], plan.pictureRect[1], plan.pictureRect[2], plan.pictureRect[3]};
    drawHud(resolve.hud, hudCanvasLayout(plan), target, width, height, true);
    return true;
}

} // namespace qv
