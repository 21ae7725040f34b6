// The model passes of one run, in the order of the frame: the backdrop and the floor, the
// depth pre-pass, the opaque sweeps, the wireframe, the glass and what is laid over the
// finished models.
#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_lines.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/model_pass/model_frame_constants.h"
#include "render/model_pass/model_pass_lighting.h"

#include <algorithm>
#include <cstring>

namespace qv {
namespace {

// The look flags, in their order.
enum LookFlag : size_t {
    kDepthDrawn,
    kOcclusionWanted,
    kFloorWanted,
    kFloorReflected,
    kPhotographBehind,
    kModelBackdrop,
    kExhausts,
    kExhaustHaze,
    kPhotographOver,
    kEdges,
    kLens,
};

const ModelLighting& lookOf(const D3D12ModelFrame& frame)
{
    static const ModelLighting defaults;
    return frame.look ? *frame.look : defaults;
}

constexpr float kOne[4] = {1, 1, 1, 1};

} // namespace

void D3D12ModelPass::setTexture(size_t slot, D3D12Texture* texture)
{
    if (drawState_->textures[slot] != texture) {
        drawState_->textures[slot] = texture;
        drawState_->texturesChanged = true;
    }
}

void D3D12ModelPass::usePrograms(const char* vertex, const char* pixel)
{
    D3D12DrawState& s = *drawState_;
    s.vertexProgram = programs_.model(vertex);
    s.desc.vertexProgram = s.vertexProgram ? s.vertexProgram->id : 0;
    s.pixelAsked = pixel ? programs_.model(pixel) : nullptr;
    s.desc.inputLayout = modelLayout_;
}

DrawOptions D3D12ModelPass::drawOptions(const PlacedModelView& model, uint32_t* counter, const RasterPair& pair,
                                        bool colour)
{
    DrawOptions o;
    o.level = model.level;
    o.fadeLevel = model.fadeLevel;
    o.rasterPair = &pair;
    o.paintSheet = colour;
    o.consoleWithheld = state_.consoleWithheld;
    o.drawnCounter = counter;
    o.triangles = &state_.world.triangles;
    o.eye = state_.eye;
    o.flames = state_.lookFlags[6];
    return o;
}

void D3D12ModelPass::bindSharedTextures()
{
    // The last frame's half of the G-buffer history, when this frame has the last one.
    ModelHistorySlot& kept = keptHistorySlot();
    const bool history = state_.frameBlock.mfPrevOn[0] > 0.5f;
    setTexture(60, history ? &kept.motion.texture : nullptr);
    setTexture(61, history ? &kept.viewDepth.texture : nullptr);
    setTexture(67, history ? &kept.air.texture : nullptr);
    setTexture(68, history ? &kept.normal.texture : nullptr);
    // The top level is bound by the passes that trace; until a run has it its slots stay
    // empty, but for the trees the rays walked in software take. The models read their self-shadow slices from the map
    // the frame's shadow step drew: a model it gave no slice this frame reads none.
    setTexture(77, rays_.softTreeStaged ? rays_.softForest : nullptr);
    setTexture(78, nullptr);
    setTexture(79, rays_.softTreeStaged ? rays_.softWorld : nullptr);
    setTexture(106, shadowMap_.slices > 0 && shadowMap_.map.resource ? &shadowMap_.map : nullptr);
    setTexture(127, rays_.softTreeStaged ? &rays_.softTree : nullptr);
    setTexture(84, rays_.softTreeStaged ? rays_.softGroundHeight : nullptr);
    setTexture(85, rays_.softTreeStaged ? rays_.softGroundColour : nullptr);
    for (size_t k = 0; k < lampArrays_.size(); ++k)
        setTexture(57 + k, state_.gridInUse ? &lampArrays_[k] : nullptr);
    setTexture(103, &sky_.prefiltered);
    setTexture(104, &sky_.dfg);
    setTexture(105, &sky_.coefficients);
    setTexture(108, &sky_.captured);
}

bool D3D12ModelPass::backdropDrawn() const
{
    return state_.lookFlags[kPhotographBehind] || state_.lookFlags[kModelBackdrop];
}

bool D3D12ModelPass::floorDrawn() const
{
    return state_.lookFlags[kFloorWanted] && state_.floor.map.texture.shaderViewSlot != 0;
}

void D3D12ModelPass::drawBackdrop(const D3D12ModelFrame& frame)
{
    const ModelLighting& look = lookOf(frame);
    if (state_.lookFlags[kPhotographBehind]) {
        setTexture(115, &rays_.photo.texture);
        drawFullScreenBlock(programs_.model("psPhotoBackdrop"), presets_.always, programs_.model("vsModelBackdrop"));
        state_.world.photograph = photographLineText(look.photographName, look.photoValue, look.photoSwitch);
    } else if (state_.lookFlags[kModelBackdrop]) {
        drawFullScreenBlock(programs_.model("psModelBackdrop"), presets_.always, programs_.model("vsModelBackdrop"));
    }
}

void D3D12ModelPass::drawFloor()
{
    ModelFloor& floor = state_.floor;
    if (!floorDrawn())
        return;
    ModelDrawBlock block = modelDrawDefaults();
    const bool placed = floor.chosen >= 0 && size_t(floor.chosen) < floor.placements.size();
    if (placed)
        std::copy(floor.placements[size_t(floor.chosen)].matrix.begin(),
                  floor.placements[size_t(floor.chosen)].matrix.end(), block.begin());
    std::copy(floor.rows.begin(), floor.rows.end(), block.begin() + 16);
    block[31] = placed ? float(floor.chosen) : -1.0f; // byte 124
    block[35] = placed ? floor.placements[size_t(floor.chosen)].value : 0.0f;
    const uint32_t* largest = programList_ ? programList_->largestConstants() : nullptr;
    drawState_->constants[5] = gpu_->uploadConstants(block.data(), sizeof block, largest ? largest[5] : 0);
    setTexture(116, floor.reflectionReady ? &floor.reflection[0].texture : nullptr);
    setTexture(117, &floor.map.texture);
    drawFullScreenBlock(programs_.model("psFloor"), presets_.lay, programs_.model("vsModelFull"));
    state_.world.depthWrites++;
    setTexture(116, nullptr);
    setTexture(117, nullptr);
}

void D3D12ModelPass::drawGlass(const D3D12ModelFrame& frame, const std::vector<PlacedModelView>& placed)
{
    if (glass_.empty())
        return;
    beginScope("models glass");
    D3D12DrawState& s = *drawState_;
    bool behind = false;
    for (const ModelGlassItem& item : glass_) {
        const ModelAssetView& asset = *placed[item.model].asset;
        const int32_t material = asset.primitives[item.primitive].material;
        behind = behind || asset.materials[size_t(material)].readsBehind;
    }
    setTexture(119, behind && copyPicture(frame) ? &colourCopy_ : nullptr);
    bindFrameTargets(frame, false);
    s.setBlend(presets_.transmission, kOne);
    s.depthStencil = presets_.test;
    usePrograms("vsModel", "psModelTransparent");
    const RasterPair oneSided = {&presets_.oneSided, &presets_.oneSidedMirrored};
    const RasterPair backFaces = {&presets_.backFaces, &presets_.backFacesMirrored};
    for (const ModelGlassItem& item : glass_) {
        const PlacedModelView& model = placed[item.model];
        // A double-sided primitive's back faces are counted with its front, once.
        const DrawOptions o = drawOptions(model, item.backFaces ? nullptr : &state_.world.transparent,
                                          item.backFaces ? backFaces : oneSided, true);
        drawModelGlass(model, *runCopies_[item.model], item.model, o, item.primitive);
    }
    s.setBlend(presets_.opaque, kOne);
    setTexture(119, nullptr);
}

void D3D12ModelPass::drawOver(const D3D12ModelFrame& frame)
{
    const ModelLighting& look = lookOf(frame);
    const bool photographOver = state_.lookFlags[kPhotographOver];
    const bool edges = state_.lookFlags[kEdges];
    const bool lens = state_.lookFlags[kLens];
    if (!photographOver && !edges && !lens)
        return;
    beginScope("models over");
    D3D12DrawState& s = *drawState_;
    if (frame.depth) {
        if (!state_.overDepthTried) {
            state_.overDepthTried = true;
            state_.overDepthBound = bindScreenDepth(frame, overDepth_);
        }
        bindFrameBlocks(frame, false);
        const auto pictureOnly = [&] {
            s.targets[0] = frame.picture;
            s.targets[1] = s.targets[2] = nullptr;
            s.depthTarget = nullptr;
            s.targetsChanged = true;
            setViewport(frame);
        };
        if (photographOver) {
            // Where it draws: photograph × (1 − opacity) + picture × opacity.
            bindFrameTargets(frame, false);
            const float opacity = std::clamp(look.photoValue, 0.0f, 1.0f);
            const float factor[4] = {opacity, opacity, opacity, opacity};
            setTexture(115, &rays_.photo.texture);
            s.setBlend(presets_.factorMix, factor);
            drawFullScreenBlock(programs_.model("psPhotoOver"), presets_.over, programs_.model("vsModelFull"));
            s.setBlend(presets_.opaque, kOne);
        }
        if (edges && state_.overDepthBound) {
            pictureOnly();
            setTexture(118, &overDepth_.texture);
            s.setBlend(presets_.alphaOverColour, kOne);
            drawFullScreenBlock(programs_.model("psEdges"), presets_.off, programs_.model("vsModelFull"));
            s.setBlend(presets_.opaque, kOne);
        }
        if (lens && state_.overDepthBound && frame.picture && copyPicture(frame)) {
            pictureOnly();
            setTexture(118, &overDepth_.texture);
            setTexture(119, &colourCopy_);
            s.setBlend(presets_.opaque, kOne);
            drawFullScreenBlock(programs_.model("psDof"), presets_.off, programs_.model("vsModelFull"));
            setTexture(118, nullptr);
            setTexture(119, nullptr);
        }
    }
    if (lens)
        state_.world.lens = lensLineText(look.fNumber, state_.frameBlock.mfLens[1], frame.metresPerUnit,
                                         state_.frameBlock.mfLens[2]);
}

void D3D12ModelPass::drawModelPasses(const D3D12ModelFrame& frame)
{
    static const std::vector<PlacedModelView> none;
    const std::vector<PlacedModelView>& placed = frame.placedModels ? *frame.placedModels : none;
    state_.drawn = drawnModels(placed, runCopies_, state_.slots.nodesReady);
    glass_ = buildGlassList(placed, state_.drawn, frame.eye, state_.frameBlock.mfRt[0] < 0.5f);
    state_.worldDepthBound = false;
    state_.overDepthBound = false;
    state_.overDepthTried = false;
    Outcome& report = state_.world;
    D3D12DrawState& s = *drawState_;

    bindFrameBlocks(frame, true);
    bindSharedTextures();
    const bool probesAsked = state_.frameBlock.mfRt10[0] > 0;
    drawGlobalIllumination(frame);
    if (probesAsked && !(state_.frameBlock.mfRt10[0] > 0))
        bindFrameBlocks(frame, true);
    if (backdropDrawn() || floorDrawn())
        beginScope("models backdrop");
    bindFrameTargets(frame, true);
    s.setBlend(presets_.opaque, kOne);
    drawBackdrop(frame);
    drawFloor();

    const RasterPair oneSided = {&presets_.oneSided, &presets_.oneSidedMirrored};
    const RasterPair twoSided = {&presets_.twoSided, &presets_.twoSidedMirrored};
    // The colour passes bind the paint sheet and count the triangles.
    const auto options = [&](const PlacedModelView& model, uint32_t* counter, const RasterPair& pair, bool colour) {
        DrawOptions o = drawOptions(model, counter, pair, colour);
        o.doubleSidedPair = &pair == &oneSided ? &twoSided : nullptr;
        return o;
    };
    const auto eachDrawn = [&](auto&& draw) {
        for (size_t i = 0; i < kModelSlots && i < placed.size(); ++i)
            if (state_.drawn[i])
                draw(placed[i], *runCopies_[i], uint32_t(i));
    };

    // The world's depth, for the light by ray.
    const bool pathLights = state_.world.pathShaded;
    if (frame.rays.gi && !pathLights) {
        beginScope("models world depth");
        state_.worldDepthBound = bindScreenDepth(frame, worldDepth_);
    }

    // Depth first, so that the opaque sweep shades each covered pixel once. Cut-outs are
    // laid too when the occlusion or the light by ray reads the depth.
    beginScope("models depth");
    const bool cutOutsToo = frame.rays.gi || state_.lookFlags[kOcclusionWanted] || pathLights;
    // Where the occlusion is searched over the screen's depth, the depth pass marks the
    // models' pixels, and the occlusion is made only where they read it.
    const bool marked = cutOutsToo && markModelPixels(frame, placed);
    s.targets[0] = marked ? &occlusion_.mask.texture : nullptr;
    s.targets[1] = s.targets[2] = nullptr;
    s.depthTarget = frame.depth;
    s.targetsChanged = true;
    if (marked) {
        // The picture before's marks are taken off inside the depth pass, by a triangle over
        // the whole mask that neither tests nor writes the depth: a clear of its own would
        // be a rendering of the mask alone, with a barrier before the pass's.
        const D3D12Texture& mask = occlusion_.mask.texture;
        s.viewport = {0.0f, 0.0f, float(mask.width), float(mask.height), 0.0f, 1.0f};
        s.scissor = {0, 0, LONG(mask.width), LONG(mask.height)};
        drawFullScreenBlock(programs_.model("psModelUnmark"), presets_.off, programs_.model("vsModelFull"));
    }
    setViewport(frame);
    s.depthStencil = presets_.lay;
    for (int32_t sweep = 0; sweep < 2; ++sweep) {
        usePrograms("vsModel", sweep == 0 ? (marked ? "psModelMark" : nullptr)
                               : marked   ? "psModelDepthCutMark"
                                          : "psModelDepthCut");
        eachDrawn([&](const PlacedModelView& model, const D3D12ModelGpu& copy, uint32_t slot) {
            drawModelDepth(model, copy, slot, options(model, &report.depthFirstCalls, oneSided, false), cutOutsToo,
                           sweep);
        });
    }

    ModelScreenLine screen;
    screen.occlusionMade = drawModelOcclusion(frame);
    // The shading blurs the raw occlusion itself where the depth marked the models' pixels.
    const bool blurInShading = screen.occlusionMade && occlusion_.blurInShading;
    setTexture(114, screen.occlusionMade && !blurInShading ? &occlusion_.blurred.texture : nullptr);
    setTexture(122, blurInShading ? &occlusion_.raw[occlusion_.halfThisFrame ? 1 : 0].texture : nullptr);
    // The shading reads the light at each pixel, its history textures and the lamps' shadows.
    const ModelLightEachPixel& light = occlusion_.light;
    screen.lightDrawn = light.drawn;
    // Undrawn, or never denoised at this size, the light at each pixel adds nothing to the
    // shading (its strength is mfRt10.w): the noisy light is the denoiser's alone, and the
    // models take their probes' light instead.
    const bool lightShades = light.drawn && light.denoisedPresent;
    if (!lightShades)
        state_.frameBlock.mfRt10[3] = 0;
    if (!light.drawn || !occlusion_.lamps.drawn)
        lights_.ring.standDown(state_.frameBlock);
    if (frame.rays.gi) {
        bindFrameBlocks(frame, true);
        setTexture(115, nullptr);
        const ModelHistorySlot& now = historySlot();
        const auto drawnOr = [&](const D3D12Texture& texture) {
            return light.drawn ? const_cast<D3D12Texture*>(&texture) : nullptr;
        };
        setTexture(54, lightShades ? const_cast<D3D12Texture*>(&light.denoised.texture) : nullptr);
        setTexture(62, drawnOr(now.viewDepth.texture));
        setTexture(65, drawnOr(now.motion.texture));
        setTexture(66, drawnOr(now.air.texture));
        setTexture(72, light.drawn && occlusion_.lamps.drawn ? &occlusion_.lamps.out.texture : nullptr);
    }
    if (screen.occlusionMade) {
        // The shading reads the occlusion texture when mfAo.w carries 4, and blurs the raw
        // texels itself with 8 (at half the size with 16).
        ModelFrame& block = state_.frameBlock;
        screen.occlusionBits = uint32_t(block.mfAo[3]) & 3u;
        const uint32_t blurBits = blurInShading ? (occlusion_.halfThisFrame ? 24u : 8u) : 0u;
        block.mfAo[3] = float(screen.occlusionBits + 4 + blurBits);
        screen.occlusionByRay = block.mfRt[2] > 0;
        // Walked in software, what the occlusion's rays took: the models' tree, and the
        // world's and the forest's trees and the ground's maps where its words let it take them.
        const bool walked = screen.occlusionByRay && rays_.softTreeStaged;
        screen.softTriangles = walked ? rays_.softTriangles : 0;
        screen.softWorldTriangles = walked && block.mfRt8[3] > 0.5f && rays_.softWorld ? rays_.softWorldTriangles : 0;
        screen.softForestTrees = walked && block.mfRt8[2] > 0.5f && rays_.softForest ? rays_.softForestTrees : 0;
        screen.softGround = walked && block.mfRt8[1] > 0.5f && block.mfRt4[3] > 0 && rays_.softGroundHeight;
        screen.gtaoHalf = occlusion_.halfThisFrame;
        bindFrameBlocks(frame, true);
    }
    screen.wanted = state_.lookFlags[kOcclusionWanted] || frame.rays.gi;
    screen.pathLights = pathLights;
    screen.width = screenScissor_.right - screenScissor_.left;
    screen.height = screenScissor_.bottom - screenScissor_.top;
    if (screen.occlusionMade) {
        const std::array<int32_t, 4>& area = occlusion_.modelsArea;
        screen.modelsLeft = area[0];
        screen.modelsTop = area[1];
        screen.modelsWidth = area[2] - area[0];
        screen.modelsHeight = area[3] - area[1];
        screen.modelsRects = occlusion_.modelsRects;
        screen.modelsMarked = occlusion_.marked;
        screen.modelsPixels = int64_t(occlusion_.modelsPixels);
        screen.cutToModels = screen.modelsWidth < screen.width || screen.modelsHeight < screen.height;
    }
    report.screen = screenLineText(screen);

    // The opaque pass's barriers are recorded with its first draw; the path's targets are
    // made and cleared before it.
    if (pathLights)
        beginScope("models opaque barriers");
    bindFrameTargets(frame, true);
    bindSharedTextures();
    if (state_.lookFlags[kPhotographBehind])
        setTexture(115, &rays_.photo.texture);
    const bool pathShades = pathLights && ensurePathTargets(frame);
    const bool direct = !pathShades && frame.indirectOff && programs_.path("psModelDirect");
    report.pathShaded = pathShades;
    report.directOnly = direct;
    usePrograms("vsModel", nullptr);
    if (pathShades) {
        // The study views and the overrides take the full surfaces program.
        const ModelFrame& block = state_.frameBlock;
        const bool full = frame.path.programs == 2 || block.mfShow[0] != 0 || block.mfTexel[2] >= 0.5f ||
                          block.mfDbg[0] > 0 || block.mfDbg[1] != 0;
        s.pixelAsked = programs_.path(full ? "psModelPtFull" : "psModelPt");
    } else {
        s.pixelAsked = direct ? programs_.path("psModelDirect") : programs_.model("psModel");
    }
    // The raster program's draws that read through one sampler take its one-sampler form,
    // but while the guides are drawn: psModel's guide-writing variant then stands in for it.
    const D3D12Program* oneSampler = !pathShades && !direct && !s.variantTarget ? programs_.model("psModelOneSampler")
                                                                                : nullptr;

    beginScope(pathShades ? "models surfaces" : "models opaque");
    for (int32_t sweep = 0; sweep < 2; ++sweep) {
        s.depthStencil = sweep == 0 ? presets_.test : presets_.lay;
        const uint32_t before = report.calls;
        eachDrawn([&](const PlacedModelView& model, const D3D12ModelGpu& copy, uint32_t slot) {
            if (sweep == 0)
                report.instances++;
            DrawOptions o = options(model, &report.calls, oneSided, true);
            o.oneSamplerPixel = oneSampler;
            drawModelOpaque(model, copy, slot, o, true, cutOutsToo, sweep);
        });
        if (sweep == 1)
            report.depthWrites += report.calls - before;
    }
    report.depthWrites += report.depthFirstCalls;
    if (pathShades) {
        s.directTarget = nullptr;
        s.directSet = {};
        setTexture(64, nullptr);
        s.targetsChanged = true;
        drawPathTracer(frame);
        bindFrameTargets(frame, true);
        bindSharedTextures();
    }

    if (state_.lookMode == 7) {
        beginScope("models wireframe");
        s.depthStencil = presets_.test;
        usePrograms("vsModel", "psModelWire");
        const RasterPair wire = {&presets_.wire, &presets_.wireMirrored};
        eachDrawn([&](const PlacedModelView& model, const D3D12ModelGpu& copy, uint32_t slot) {
            drawModelWire(model, copy, slot, options(model, &report.wire, wire, false));
        });
    }

    drawGlass(frame, placed);
    if (state_.lookFlags[kExhausts])
        drawExhausts(frame);
    drawOver(frame);
}

} // namespace qv
