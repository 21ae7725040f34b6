// The path tracer's passes after the surfaces pass wrote its G-buffer: the radiance cache,
// the first surface's own light and then the bounces from it, the moving bodies' shading,
// the denoiser and the composite into the frame's picture.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/d3d12/rays/d3d12_rays_door.h"

namespace qv {
namespace {

constexpr DXGI_FORMAT kPathSignal = DXGI_FORMAT_R16G16B16A16_FLOAT;
constexpr float kOpaqueFactor[4] = {1, 1, 1, 1};

uint32_t eightGroups(uint32_t pixels)
{
    return (pixels + 7) / 8;
}

} // namespace

void D3D12ModelPass::drawPathTracer(const D3D12ModelFrame& frame)
{
    const uint32_t w = uint32_t(frame.viewport[2]), h = uint32_t(frame.viewport[3]);
    ModelFrame& block = state_.frameBlock;
    ModelPathTargets& t = pathTargets_;
    uint32_t flags = pathGate_.flags();
    // What the report says of this frame's lights and radiance cache.
    PathPassRecord& record = pathPasses_.record();
    record.rtxdiStaged = lights_.ring.lightsStaged();
    record.rtxdiReason = lights_.ring.reason();
    record.gridEmitters = state_.grid.stats.emitters;
    record.cacheOn = cache_.on();
    record.cacheReason = cache_.reason();
    record.cacheLeastRay = frame.cache.leastRay;
    record.cacheMoverRay = frame.cache.moverRay;
    record.cacheFill = int32_t(frame.cache.fill);
    drawPathCache(frame, w, h);

    PathDenoiserAsk ask;
    ask.rayReconstruction = pathGate_.rayReconstruction();
    ask.accumulating = pathGate_.accumulating();
    if (!ask.rayReconstruction && !ask.accumulating) {
        ask.targetsMade = true;
        for (D3D12KeptTarget* target : {&t.diffuseIn, &t.specularIn, &t.diffuseOut, &t.specularOut})
            ask.targetsMade = ask.targetsMade && ensureTarget(*gpu_, w, h, kPathSignal, *target, true, nullptr);
        if (ask.targetsMade) {
            const D3D12Texture* const inputs[2] = {&t.diffuseIn.texture, &t.specularIn.texture};
            ask.tableRoom = gpu_->makeViewTable(inputs, 2, &ask.tableIndex);
        }
    }
    const bool inputs = pathPasses_.takeDenoiserInputs(ask, flags, block);
    pathGate_.setFlags(flags);

    if (!drawPathPasses(frame, flags, inputs))
        return;
    const bool historyUsable = rays_.history.valid();
    pathPasses_.passesDone(historyUsable);
    rays_.history.keepHistory(historyUsable);
    if ((flags & kPtMovers) != 0 && !pathGate_.studyView())
        drawPathMovers(frame);
    if (pathGate_.accumulating())
        pathGate_.countMeanFrame();

    bool denoised = false;
    if (inputs) {
        beginScope("models path denoised");
        NrdDenoiser::Inputs request = denoiserRequest(t.diffuseIn.texture, t.diffuseOut.texture);
        request.specularIn = &t.specularIn.texture;
        request.specularOut = &t.specularOut.texture;
        request.splitScreen = frame.nrdSplit;
        std::string text;
        denoised = runDenoiser(request, text);
        if (const std::string note = pathPasses_.denoiserDone(denoised, text); !note.empty())
            notes_.noteOnce(note);
    }
    drawPathComposite(frame, flags, denoised);
}

bool D3D12ModelPass::drawPathPasses(const D3D12ModelFrame& frame, uint32_t& flags, bool denoiserInputs)
{
    const uint32_t w = uint32_t(frame.viewport[2]), h = uint32_t(frame.viewport[3]);
    ModelFrame& block = state_.frameBlock;
    ModelPathTargets& t = pathTargets_;
    ModelHistorySlot& now = historySlot();
    D3D12DrawState& s = *drawState_;
    D3D12Gpu& gpu = *gpu_;
    bindFrameBlocks(frame, false);
    beginScope("models path");
    setTexture(62, &now.viewDepth.texture);
    setTexture(65, &now.motion.texture);
    const D3D12ModelHistory& history = rays_.history;
    setTexture(64, history.motionsReady() ? const_cast<D3D12Texture*>(&history.motionView()) : nullptr);
    setTexture(74, &t.gbufferA.texture);
    setTexture(75, &t.gbufferB.texture);
    const bool lights = lights_.ring.lightsStaged();
    const auto reservoirs = [&] {
        if (lights && lights_.reservoirs.resource)
            gpu.transition(lights_.reservoirs, d3d12_state::unordered);
    };
    const auto denoiserIns = [&] {
        if (denoiserInputs)
            for (D3D12KeptTarget* in : {&t.diffuseIn, &t.specularIn})
                gpu.transition(in->texture, d3d12_state::unordered);
    };
    if (lights) {
        setTexture(69, &lights_.keptRows);
        setTexture(70, &lights_.lampMap);
        setTexture(71, &lights_.offsets);
    }
    reservoirs();
    denoiserIns();
    gpu.flushBarriers();
    s.unordered[0] = &t.light.texture;
    s.unordered[1] = &now.normal.texture;
    s.unordered[2] = &now.air.texture;
    s.unordered[3] = &t.hit.texture;
    stagePlainDraw();

    bool passed = false;
    bool dispatched = false;
    // DXIL reaches the first pass's light through the heap; the other form writes it at u1
    // (where the bounces write the normal) and the bounces read it at t88.
    const bool heap = programs_.pathDxil();
    const D3D12Texture* const first[1] = {&t.firstLight.texture};
    uint32_t firstIndex = 0;
    if (heap && !gpu.makeViewTable(first, 1, &firstIndex)) {
        notes_.noteOnce("the path tracer: no room in the frame's heap for its first pass's light");
        pathGate_.setReason("no room in the frame's heap for its first pass's light");
    } else {
        block.mfGlow[3] = float(firstIndex);
        bindFrameBlocks(frame, false);
        // Where the heap is not reached the first pass keeps its ReSTIR DI reservoirs at u2,
        // the bounces' air, and, while the denoiser's inputs take the normal's register in
        // the bounces, writes the normal at u0.
        if (!heap) {
            s.unordered[0] = denoiserInputs ? &now.normal.texture : &t.light.texture;
            s.unordered[1] = &t.firstLight.texture;
            s.unordered[2] = lights ? &lights_.reservoirs : nullptr;
        }
        gpu.transition(t.firstLight.texture, d3d12_state::unordered);
        gpu.flushBarriers();
        const PathPrograms programs = pathPrograms(plainPathWanted(frame, flags), flags, w, h);
        const bool study = pathGate_.studyView();
        passed = study || s.dispatchCompute(programs_.path(programs.first), programs.groups[0], programs.groups[1], 1);
        reservoirs();
        if (heap) {
            gpu.transition(t.firstLight.texture, d3d12_state::unordered);
        } else {
            s.unordered[0] = &t.light.texture;
            s.unordered[1] = denoiserInputs ? &t.diffuseIn.texture : &now.normal.texture;
            s.unordered[2] = &now.air.texture;
            s.unordered[3] = denoiserInputs ? &t.specularIn.texture : &t.hit.texture;
            setTexture(88, &t.firstLight.texture);
        }
        gpu.flushBarriers();
        beginScope("models path bounces");
        bindCacheViews(true);
        if (study) {
            // The study views write the light alone and read the cache through its views.
            s.unordered[3] = nullptr;
            passed = s.dispatchCompute(programs_.path("csPathHitView"), eightGroups(w), eightGroups(h), 1);
        } else if (passed) {
            passed = s.dispatchCompute(programs_.path(programs.bounces), programs.groups[0], programs.groups[1], 1);
        }
        dispatched = true;
        block.mfGlow[3] = 0;
        bindFrameBlocks(frame, false);
    }
    for (D3D12Texture*& u : s.unordered)
        u = nullptr;
    if (dispatched && !passed) {
        notes_.noteOnce("the path tracer's dispatch failed: " + s.failure);
        pathGate_.setReason("its dispatch failed");
    }
    if (lights) {
        reservoirs();
        lights_.ring.noteReservoirsWritten();
    }
    denoiserIns();
    gpu.flushBarriers();
    for (const size_t slot : {61, 64, 65, 68, 69, 70, 71, 74, 75, 88})
        setTexture(slot, nullptr);
    bindCacheViews(false);
    return passed;
}

void D3D12ModelPass::drawPathMovers(const D3D12ModelFrame& frame)
{
    const uint32_t w = uint32_t(frame.viewport[2]), h = uint32_t(frame.viewport[3]);
    ModelPathTargets& t = pathTargets_;
    for (std::array<D3D12KeptTarget, 2>* pair : {&t.moverSums, &t.moverHeld})
        for (D3D12KeptTarget& target : *pair)
            if (!ensureTarget(*gpu_, w, h, kPathSignal, target, true, nullptr))
                return;
    beginScope("models path movers");
    D3D12DrawState& s = *drawState_;
    const DrawBindings saved = s.bindings();
    ModelHistorySlot& now = historySlot();
    ModelHistorySlot& before = keptHistorySlot();
    setTexture(62, &now.viewDepth.texture);
    setTexture(65, &now.motion.texture);
    setTexture(73, &now.normal.texture);
    const D3D12ModelTopLevels& levels = rays_.topLevels;
    const std::vector<std::array<float, 4>>& gathered = levels.movingBodySpheres();
    const std::array<Float4, 5> spheres = moverSpheres(gathered, levels.movingBodyCount());
    const uint32_t* largest = programList_ ? programList_->largestConstants() : nullptr;
    const auto stage = [&](const PathMoverBlock& b) {
        s.constants[1] = gpu_->uploadConstants(&b, sizeof b, largest ? largest[1] : 0);
    };
    const uint32_t passes = moverPassCount(frame.moverPasses);
    bool ran = true;
    for (uint32_t i = 0; i < passes && ran; ++i) {
        stage(moverPassBlock(i, spheres));
        setTexture(76, i == 0 ? &t.light.texture : nullptr);
        setTexture(89, i == 0 ? nullptr : &t.moverSums[(i - 1) & 1u].texture);
        s.unordered[2] = &t.moverSums[i & 1u].texture;
        ran = s.dispatchCompute(programs_.path("csMoverShade"), eightGroups(w), eightGroups(h), 1);
    }
    bool held = false;
    if (ran) {
        const bool valid = pathPasses_.holdValid(state_.frameBlock);
        stage(moverHoldBlock(valid, moverHoldFrames(frame.moverHoldFrames), spheres));
        const uint32_t j = pathPasses_.holdIndex() ^ 1u;
        setTexture(76, nullptr);
        setTexture(89, &t.moverSums[(passes - 1) & 1u].texture);
        setTexture(56, valid ? &t.moverHeld[j ^ 1u].texture : nullptr);
        setTexture(60, valid ? &before.motion.texture : nullptr);
        setTexture(61, valid ? &before.viewDepth.texture : nullptr);
        const D3D12ModelHistory& history = rays_.history;
        setTexture(64, history.motionsReady() ? const_cast<D3D12Texture*>(&history.motionView()) : nullptr);
        s.unordered[2] = &t.moverHeld[j].texture;
        held = s.dispatchCompute(programs_.path("csMoverShadeHold"), eightGroups(w), eightGroups(h), 1);
    }
    for (D3D12Texture*& u : s.unordered)
        u = nullptr;
    s.setBindings(saved);
    pathPasses_.moversDone(ran, held);
}

void D3D12ModelPass::drawPathComposite(const D3D12ModelFrame& frame, uint32_t flags, bool denoised)
{
    beginScope("models path composite");
    ModelFrame& block = state_.frameBlock;
    const float flagsBefore = block.mfDbg[3];
    if (denoised)
        block.mfDbg[3] = float(flags | kPtNrdOut);
    bindFrameBlocks(frame, false);
    D3D12DrawState& s = *drawState_;
    s.targets[0] = frame.picture;
    s.targets[1] = s.targets[2] = nullptr;
    s.depthTarget = nullptr;
    s.targetsChanged = true;
    setViewport(frame);
    s.setBlend(presets_.opaque, kOpaqueFactor);
    ModelPathTargets& t = pathTargets_;
    ModelHistorySlot& now = historySlot();
    // The surfaces pass's view depth says which pixels the path tracer has.
    setTexture(62, &now.viewDepth.texture);
    setTexture(76, &t.light.texture);
    setTexture(54, denoised ? &t.diffuseOut.texture : nullptr);
    setTexture(72, denoised ? &t.specularOut.texture : nullptr);
    setTexture(66, &now.air.texture);
    setTexture(74, &t.gbufferA.texture);
    setTexture(75, &t.gbufferB.texture);
    setTexture(88, &t.hit.texture);
    const uint64_t draws = s.draws;
    drawFullScreenBlock(programs_.path("psPathComposite"), presets_.off, programs_.model("vsModelFull"));
    pathPasses_.compositeDone(s.draws > draws, pathGate_.rayReconstruction());
    for (const size_t slot : {54, 62, 66, 72, 74, 75, 76, 88})
        setTexture(slot, nullptr);
    block.mfDbg[3] = flagsBefore;
    bindFrameBlocks(frame, false);
}

} // namespace qv
