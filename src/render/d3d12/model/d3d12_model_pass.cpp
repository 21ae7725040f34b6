#include "render/d3d12/model/d3d12_model_pass.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_lines.h"
#include "render/d3d12/model/d3d12_model_rays.h"
#include "render/d3d12/model/d3d12_model_scene.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"

#include <cstring>

namespace qv {
namespace {

// The model programs a missing one of which leaves the pass without its resources; the
// motion and streak programs are only for their own passes.
bool neededForLayout(const char* entry)
{
    for (const char* optional : {"vsModelMotion", "psModelMotion", "vsTrailStreak", "psTrailStreak"})
        if (std::strcmp(entry, optional) == 0)
            return false;
    return true;
}

D3D12InputLayout modelVertexLayout()
{
    const auto element = [](const char* semantic, uint32_t index, DXGI_FORMAT format, uint32_t offset) {
        D3D12InputElement e;
        e.semantic = semantic;
        e.semanticIndex = index;
        e.format = format;
        e.offset = offset;
        e.slotClass = D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA;
        return e;
    };
    // The node word's semantic index is 4, as the model programs declare it.
    return {
        element("POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0), element("NORMAL", 0, DXGI_FORMAT_R16G16_SNORM, 12),
        element("TANGENT", 0, DXGI_FORMAT_R16G16_SNORM, 16),    element("TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 20),
        element("TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT, 28),   element("COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM, 36),
        element("TEXCOORD", 2, DXGI_FORMAT_R32_UINT, 40),       element("TEXCOORD", 4, DXGI_FORMAT_R32_UINT, 44)};
}

} // namespace

void D3D12ModelPass::createModelPrograms(const D3D12ModelPrograms::Maker& make, bool dxil, const MicromapAsk& ask,
                                         D3D12Programs& list, bool mipChainReady)
{
    if (programs_.attempted())
        return;
    programs_.createModelPrograms(make, dxil, ask);
    programList_ = &list;
    mipChainReady_ = mipChainReady;
}

bool D3D12ModelPass::createModelLayout()
{
    if (!programs_.failure().empty()) {
        resourceFailure_ = programs_.failure();
        return false;
    }
    bool allMade = programs_.attempted();
    for (size_t i = 0; allMade && i < D3D12ModelPrograms::modelCount; ++i)
        if (!programs_.model(i) && neededForLayout(D3D12ModelPrograms::modelRows[i].entry))
            allMade = false;
    if (!allMade) {
        resourceFailure_ = "the model programs were not made";
        return false;
    }
    if (!programList_ || !mipChainReady_) {
        resourceFailure_ = "no mip chain for the captured sky";
        return false;
    }
    modelLayout_ = programList_->createInputLayout(modelVertexLayout());
    return true;
}

bool D3D12ModelPass::ensureResources(D3D12Gpu& gpu, D3D12DrawState& drawState)
{
    gpu_ = &gpu;
    drawState_ = &drawState;
    if (resourcesTried_)
        return resourcesMade_;
    resourcesTried_ = true;
    resourcesMade_ = createModelLayout() && makeStatePresets(gpu, presets_) &&
                     makeSkyCubes(gpu, sky_, resourceFailure_);
    if (!resourcesMade_) {
        if (resourceFailure_.empty())
            resourceFailure_ = "the device would not give the pass its resources";
        return false;
    }
    // The split-sum table is drawn once, as the resources are made.
    drawFullScreen(sky_.dfg, 0, ModelSkyTargets::cubeSize, ModelSkyTargets::cubeSize, programs_.model("psDfg"), nullptr,
                   nullptr, nullptr);
    fillBlackbodyTable(state_.environment);
    return true;
}

void D3D12ModelPass::uploadPlaced(const D3D12ModelFrame& frame)
{
    runCopies_.clear();
    if (!frame.placedModels)
        return;
    for (const PlacedModelView& model : *frame.placedModels)
        runCopies_.push_back(model.asset ? copies_.uploadModel(*gpu_, *model.asset, false, state_.passFrames,
                                                               state_.uploads, notes_, state_.textures)
                                         : nullptr);
}

void D3D12ModelPass::placeScene(D3D12Gpu& gpu, const D3D12ModelFrame& frame)
{
    static const std::vector<PlacedModelView> none;
    const std::vector<PlacedModelView>& placed = frame.placedModels ? *frame.placedModels : none;
    std::vector<D3D12ModelGpu*> copies;
    for (size_t i = 0; i < placed.size() && i < runCopies_.size(); ++i)
        copies.push_back(runCopies_[i] ? copies_.find(placed[i].asset->serial) : nullptr);
    placeSceneModels(gpu, placed, copies, *frame.rtScene);
}

void D3D12ModelPass::drawModels(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame)
{
    timing_ = frame.timing;
    scopeChanged_ = std::chrono::steady_clock::now();
    ++scopeFrames_;
    state_.passFrames++;
    resetStartOver();
    if (!ensureResources(gpu, drawState)) {
        state_.world.reason = resourceFailure_;
        return;
    }
    const size_t placed = frame.placedModels ? frame.placedModels->size() : 0;
    if (const std::string note = tooManyModelsNote(placed); !note.empty())
        notes_.noteOnce(note);
    uploadPlaced(frame);
    copies_.trimModels(state_.passFrames);
    paints_.trim(state_.passFrames);
    if (rays_.topLevels.lastFrame() != frame.frameNumber)
        rays_.topLevels.beginFrame();
    prepareFrame(frame);
    state_.world.light = state_.lightingText;
    studioConstants(frame.studio ? *frame.studio : defaultStudio(), state_.studio);
    state_.studioKey = studioKey({reinterpret_cast<const uint8_t*>(&state_.studio), sizeof state_.studio});
    // The models' depth check compares the pixels the models draw over: the depth as it is
    // before them tells those pixels. Its copy reads the view's place from this frame's block,
    // bound first (the one bound before may be another frame's, its world in the title's
    // other buffer).
    RayDepthCheck& modelsCheck = depthChecks_.of(RtCheckTarget::Models);
    if (modelsCheck.asked)
        bindFrameBlocks(frame, true);
    modelsCheck.modelsOnly = modelsCheck.asked && bindScreenDepth(frame, checkDepthBefore_);
    drawEnvironment(frame);
    stageNodeBuffers(frame);
    drawSelfShadows(frame);
    drawFloorMap(frame);
    // The top level once a frame number when anything is traced, and the words again with it;
    // a frame asking for nothing by ray after a built top level says why it has none.
    if (frame.rays.any()) {
        rays_.softwareRays = frame.softwareRays;
        if (frame.softwareRays) {
            if (rays_.topLevels.lastFrame() != frame.frameNumber || !state_.topLevelTried) {
                beginScope("models ray tree");
                buildSoftRays(frame);
                state_.topLevelTried = true;
            }
        } else if (frame.rtScene && (!state_.topLevelTried || rays_.topLevels.lastFrame() != frame.frameNumber)) {
            beginScope("models top level");
            if (frame.rtScene->ofPlacedModels)
                placeScene(gpu, frame);
            updateTopLevel(gpu, rays_, *frame.rtScene, frame.frameNumber);
            state_.topLevelTried = true;
        }
        rtConstants(frame);
    } else if (rays_.topLevels.builds() > 0) {
        rays_.softTreeStaged = false;
        state_.topLevelReason = "not asked (renderer.rt_shadows and renderer.rt_ao off, or DXBC, or no DXR 1.1)";
    }
    gatePathTracer(frame);
    beginFrameHistory(frame);
    drawFloorReflection(frame);
    drawModelPasses(frame);
    if (depthChecks_.anyAsked()) {
        beginScope("models depth check");
        checkRtDepth(frame);
    }
    beginScope(nullptr);
    releaseSlots(drawState);
    state_.world.drew = true;
    state_.worldFrame = frame.frameNumber;
    state_.worldFrameKnown = true;
}

void D3D12ModelPass::drawInset(D3D12Gpu& gpu, D3D12DrawState& drawState, const D3D12ModelFrame& frame)
{
    timing_ = frame.timing;
    scopeChanged_ = std::chrono::steady_clock::now();
    state_.inset = Outcome{};
    if (!ensureResources(gpu, drawState)) {
        state_.inset.reason = resourceFailure_;
        return;
    }
    if (!state_.world.drew || !state_.worldFrameKnown || state_.worldFrame != frame.frameNumber) {
        state_.inset.reason = "the world's models did not draw this frame";
        return;
    }
    if (!frame.depth || frame.depth->depthViewSlot == 0) {
        state_.inset.reason = "no depth to start over";
        return;
    }
    // The inset draws with the pass's record, blocks and words; the world's are put back after.
    const Outcome world = state_.world;
    const ModelFrame block = state_.frameBlock;
    const ModelLightingWords words = state_.lighting;
    const std::array<bool, 11> switches = state_.lookFlags;
    const uint8_t lookMode = state_.lookMode;
    const bool worldDepthBound = state_.worldDepthBound;
    const bool overDepthBound = state_.overDepthBound;
    resetStartOver();
    uploadPlaced(frame);
    prepareFrame(frame);
    state_.inset.light = state_.lightingText;
    // The inset starts over on a depth of its own, inside its rectangle only.
    const std::array<int32_t, 4> area = insetDepthArea(frame);
    const D3D12_RECT inset = {LONG(area[0]), LONG(area[1]), LONG(area[2]), LONG(area[3])};
    clearDepth(*frame.depth, 0.0f, 0, {&inset, 1});
    // The inset's placements stage node matrices of their own; the world's come back after.
    swapStagedNodes(state_.slots, insetNodes_);
    stageNodeBuffers(frame);
    insetRunning_ = true;
    drawModelPasses(frame);
    insetRunning_ = false;
    swapStagedNodes(state_.slots, insetNodes_);
    beginScope(nullptr);
    // The title's own quads over the inset's finished picture.
    if (frame.streaks && !frame.streaks->empty()) {
        std::vector<StreakRecord> streaks;
        std::array<uint32_t, 5> counts{};
        collectStreaks(*frame.streaks, frame.eye, streaks, counts);
        if (!streaks.empty()) {
            prepareFrame(frame);
            bindFrameBlocks(frame, false);
            if (bindScreenDepth(frame, worldDepth_) && drawStreaks(frame, streaks, counts))
                state_.world.streaks = uint32_t(streaks.size());
        }
    }
    releaseSlots(drawState);
    state_.world.drew = true;
    state_.inset = state_.world;
    state_.world = world;
    state_.frameBlock = block;
    state_.lighting = words;
    state_.lookFlags = switches;
    state_.lookMode = lookMode;
    state_.worldDepthBound = worldDepthBound;
    state_.overDepthBound = overDepthBound;
}

void D3D12ModelPass::releaseSlots(D3D12DrawState& drawState)
{
    for (size_t slot = 90; slot <= 126; ++slot)
        drawState.textures[slot] = nullptr;
    drawState.texturesChanged = true;
    if (drawState.target0View != 0 || drawState.depthView != 0) {
        drawState.target0View = 0;
        drawState.depthView = 0;
        drawState.targetsChanged = true;
    }
}

} // namespace qv
