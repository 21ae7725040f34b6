// The ground renderer's frame: the near passes, the far passes and the shadow cascades, in
// their fixed orders, over the pass bodies (patches, buildings, foliage, city).
#include "render/d3d12/ground/d3d12_terrain.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_forest_objects.h"
#include "render/d3d12/ground/d3d12_patch_choice.h"
#include "render/d3d12/ground/d3d12_shading_rates.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/pass_prep/pass_probe_label.h"
#include "render/present/gpu_timing.h"
#include "world/ground/forest_threads.h"
#include "world/ground/grid_patch.h"
#include "world/ground/ground_patch.h"
#include "world/ground/ground_points.h"
#include "world/ground/patch_groups.h"
#include "world/ground/terrain_stage.h"
#include "world/ground/water_waves.h"
#include "world/render_settings/renderer_options.h"
#include "world/terrain/structure_set.h"
#include "world/terrain/terrain_set.h"
#include "world/trees/tree_buckets.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>

namespace qv {

namespace {

constexpr uint32_t kPatchArraySlot = 7;
constexpr uint32_t kNearForestSlot = 21;
constexpr uint32_t kBuildingListSlot = 14;
constexpr uint32_t kCityFirstSlot = 60;
constexpr uint32_t kStructTexturesSlot = 77;
constexpr uint32_t kStructMaterialsSlot = 78;
constexpr uint32_t kHazeLightSlot = 81;   // tHazeL
constexpr uint32_t kHazeThroughSlot = 82; // tHazeT

// Indices into the terrain programs' table.
enum TerrainProgram : uint32_t {
    VsPatch = 0,
    VsBuilding = 1,
    PsPatch = 2,
    PsPatchShadow = 3,
    PsBuilding = 4,
    PsPatchStencil = 5,
    PsBuildingStencil = 6,
    VsFoliage = 7,
    PsFoliage = 8,
    PsFoliageFar = 9,
    PsFoliageDepth = 10,
    PsFoliageShadow = 11,
    PsFoliageStencil = 12,
    PsFoliageWood = 15,
    PsFoliageLeaf = 16,
    PsFoliageCard = 17,
};

// The foliage rows: kind, level; the main view's sequence (its colour, depth and mask
// passes) and the six far rows the cascades and the second set draw.
struct FoliageRow {
    uint32_t kind, level;
};
constexpr std::array<FoliageRow, 16> kFoliageRows = {{{0, 0},
                                                      {0, 0},
                                                      {1, 2},
                                                      {1, 2},
                                                      {2, 2},
                                                      {2, 2},
                                                      {0, 1},
                                                      {0, 1},
                                                      {0, 3},
                                                      {0, 3},
                                                      {1, 3},
                                                      {1, 3},
                                                      {3, 3},
                                                      {3, 3},
                                                      {2, 3},
                                                      {2, 3}}};
// The kind of the far bucket's trees, drawn as cards.
constexpr uint32_t kFarTreesKind = 3;
constexpr std::array<uint32_t, 10> kMainRows = {0, 1, 8, 9, 2, 3, 4, 5, 12, 13};
constexpr std::array<uint32_t, 6> kFarRows = {8, 9, 10, 11, 14, 15};

float passCode(bool shadow, bool far)
{
    return shadow ? 2.0f : far ? 1.0f : 0.0f;
}

const D3D12Program* terrainProgram(const WorldPrograms* programs, TerrainProgram which)
{
    return programs ? programs->terrain[which] : nullptr;
}

// The equal-depth record `equal` that also stamps the mask bit as the mask's record does.
D3D12_DEPTH_STENCIL_DESC maskStampRecord(const D3D12_DEPTH_STENCIL_DESC& equal, const D3D12_DEPTH_STENCIL_DESC& mask)
{
    D3D12_DEPTH_STENCIL_DESC out = equal;
    out.StencilEnable = mask.StencilEnable;
    out.StencilReadMask = mask.StencilReadMask;
    out.StencilWriteMask = mask.StencilWriteMask;
    out.FrontFace = mask.FrontFace;
    out.BackFace = mask.BackFace;
    return out;
}

} // namespace

int TerrainPassSettings::depthFirstLevel() const
{
    if (depthFirst == "all" || depthFirst == "true")
        return 2;
    return depthFirst == "near" ? 1 : 0;
}

D3D12_DEPTH_STENCIL_DESC depthPassRecord(const D3D12_DEPTH_STENCIL_DESC& view, bool keepStencil)
{
    D3D12_DEPTH_STENCIL_DESC out = view;
    if (!keepStencil)
        out.StencilEnable = FALSE;
    return out;
}

D3D12_DEPTH_STENCIL_DESC equalRecord(const D3D12_DEPTH_STENCIL_DESC& view, bool stencilOff)
{
    D3D12_DEPTH_STENCIL_DESC out = view;
    out.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ZERO;
    out.DepthFunc = D3D12_COMPARISON_FUNC_EQUAL;
    if (stencilOff)
        out.StencilEnable = FALSE;
    return out;
}

D3D12InputLayout patchInputLayout()
{
    return {{"POSITION", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0, 0, 0}, {"TEXCOORD", 0, DXGI_FORMAT_R32_FLOAT, 0, 8, 0, 0}};
}

D3D12_RASTERIZER_DESC D3D12Terrain::plainRaster()
{
    D3D12_RASTERIZER_DESC r{};
    r.FillMode = D3D12_FILL_MODE_SOLID;
    r.CullMode = D3D12_CULL_MODE_NONE;
    r.DepthClipEnable = TRUE;
    return r;
}

namespace {

D3D12_SAMPLER_DESC groundSampler(D3D12_FILTER filter, D3D12_TEXTURE_ADDRESS_MODE address, uint32_t anisotropy,
                                 D3D12_COMPARISON_FUNC comparison, float border)
{
    D3D12_SAMPLER_DESC s{};
    s.Filter = filter;
    s.AddressU = s.AddressV = s.AddressW = address;
    s.MaxAnisotropy = anisotropy;
    s.ComparisonFunc = comparison;
    for (float& channel : s.BorderColor)
        channel = border;
    s.MaxLOD = D3D12_FLOAT32_MAX;
    return s;
}

} // namespace

void D3D12Terrain::makeFixedRecords()
{
    records_.shadowRaster = plainRaster();
    records_.shadowRaster.DepthBias = 2;
    records_.shadowRaster.SlopeScaledDepthBias = 1.5f;
    records_.unclippedRaster = plainRaster();
    records_.unclippedRaster.DepthClipEnable = FALSE;
    records_.depthRecord = {};
    records_.depthRecord.DepthEnable = TRUE;
    records_.depthRecord.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
    records_.depthRecord.DepthFunc = D3D12_COMPARISON_FUNC_LESS_EQUAL;
    records_.depthRecord.StencilReadMask = records_.depthRecord.StencilWriteMask = 0xFF;
    const D3D12_DEPTH_STENCILOP_DESC keep{D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP, D3D12_STENCIL_OP_KEEP,
                                          D3D12_COMPARISON_FUNC_ALWAYS};
    records_.depthRecord.FrontFace = records_.depthRecord.BackFace = keep;
    records_.coverageBlend = {};
    records_.coverageBlend.AlphaToCoverageEnable = TRUE;
    records_.coverageBlend.IndependentBlendEnable = TRUE;
    for (D3D12_RENDER_TARGET_BLEND_DESC& target : records_.coverageBlend.RenderTarget) {
        target.SrcBlend = target.SrcBlendAlpha = D3D12_BLEND_ONE;
        target.DestBlend = target.DestBlendAlpha = D3D12_BLEND_ZERO;
        target.BlendOp = target.BlendOpAlpha = D3D12_BLEND_OP_ADD;
        target.LogicOp = D3D12_LOGIC_OP_NOOP;
        target.RenderTargetWriteMask = D3D12_COLOR_WRITE_ENABLE_ALL;
    }
    records_.coverageNoColour = records_.coverageBlend;
    records_.coverageNoColour.RenderTarget[0].RenderTargetWriteMask = 0;
    records_.coverageNoColour.RenderTarget[1].RenderTargetWriteMask = 0;
}

D3D12Terrain::~D3D12Terrain()
{
    if (gpu_)
        for (uint32_t& view : cascadeViews)
            gpu_->giveDepthView(view);
}

void D3D12Terrain::usePrograms(const WorldPrograms* programs, uint32_t patchLayout)
{
    programs_ = programs;
    patchLayout_ = patchLayout;
}

bool D3D12Terrain::createDeviceObjects(D3D12Gpu& gpu, std::string& error)
{
    deviceObjectsMade_ = false;
    for (uint32_t level = 0; level < kPatchLevels; ++level)
        for (uint32_t shift = 0; shift <= level; ++shift) {
            std::vector<float> vertices;
            std::vector<uint32_t> indices;
            const uint32_t grid = buildGridPatch(level, shift, vertices, indices);
            PatchMesh& mesh = patchMeshes_[level][shift];
            std::string why;
            if (!gpu.createGpuBuffer(mesh.vertices, vertices.size() * 4, 12, false, &why) ||
                !gpu.createGpuBuffer(mesh.indices, indices.size() * 4, 4, false, &why) ||
                !gpu.updateBuffer(mesh.vertices, 0, vertices.data(), vertices.size() * 4) ||
                !gpu.updateBuffer(mesh.indices, 0, indices.data(), indices.size() * 4)) {
                error = "the patch meshes were refused: " + why;
                return false;
            }
            mesh.indexCount = uint32_t(indices.size());
            mesh.gridIndexCount = grid;
            mesh.vertexView = {mesh.vertices.resource->GetGPUVirtualAddress(), UINT(vertices.size() * 4), 12};
            mesh.indexView = {mesh.indices.resource->GetGPUVirtualAddress(), UINT(indices.size() * 4),
                              DXGI_FORMAT_R32_UINT};
        }
    if (!makeCascades(gpu, kCascadeSide, error))
        return false;
    createCityIndexLists(gpu);
    const uint32_t dry = 0;
    if (!gpu.textureFromPixels(&dry, 1, 1, noWater)) {
        error = "the ground's dry water texel was refused";
        return false;
    }
    gpu_ = &gpu;
    cascadeKeys.fill(0);
    records_.shadowSampler = gpu.createSampler(groundSampler(D3D12_FILTER_COMPARISON_MIN_MAG_LINEAR_MIP_POINT,
                                                             D3D12_TEXTURE_ADDRESS_MODE_BORDER, 1,
                                                             D3D12_COMPARISON_FUNC_LESS_EQUAL, 1.0f));
    records_.wrapSampler = gpu.createSampler(groundSampler(D3D12_FILTER_ANISOTROPIC, D3D12_TEXTURE_ADDRESS_MODE_WRAP,
                                                           samplerAnisotropy, D3D12_COMPARISON_FUNC_NEVER, 0.0f));
    records_.clampSampler = gpu.createSampler(groundSampler(D3D12_FILTER_ANISOTROPIC, D3D12_TEXTURE_ADDRESS_MODE_CLAMP,
                                                            samplerAnisotropy, D3D12_COMPARISON_FUNC_NEVER, 0.0f));
    if (records_.shadowSampler == 0 || records_.wrapSampler == 0 || records_.clampSampler == 0) {
        error = "out of samplers";
        return false;
    }
    makeFixedRecords();
    deviceObjectsMade_ = true;
    return true;
}

bool D3D12Terrain::makeCascades(D3D12Gpu& gpu, uint32_t side, std::string& error)
{
    std::string why;
    if (!gpu.createCommittedTexture(readableDepthDesc(side, side, 3), cascades_, &why)) {
        error = "the shadow cascades were refused: " + why;
        return false;
    }
    for (uint32_t i = 0; i < 3; ++i) {
        gpu.giveDepthView(cascadeViews[i]);
        cascadeViews[i] = gpu.makeSliceDepthView(cascades_, i);
        if (cascadeViews[i] == 0) {
            error = "out of depth-stencil descriptors for the cascades";
            return false;
        }
    }
    // A map made again holds nothing: every cascade is drawn into it anew.
    cascadeKeys.fill(0);
    return true;
}

void D3D12Terrain::unbindGround(D3D12DrawState& state)
{
    for (uint32_t slot = 4; slot <= 48; ++slot)
        state.textures[slot] = nullptr;
    for (uint32_t slot = 54; slot <= 82; ++slot)
        state.textures[slot] = nullptr;
    state.texturesChanged = true;
}

void D3D12Terrain::uploadFrameArrays(D3D12Gpu& gpu, const GroundFrame& frame)
{
    if (frame.frameSerial == arraysSerial_ || !frame.stage)
        return;
    arraysSerial_ = frame.frameSerial;
    const TerrainStage& stage = *frame.stage;
    // One element a patch, then one a piece of the patches cut at the view's edge: its three
    // position words as they are, then its quads along a side and hanging skirts
    // (patchRecordWord); at least one element.
    static_assert(offsetof(GroundPatch, size) == 2 * sizeof(float), "a patch's position is its first three words");
    std::vector<std::array<uint8_t, 16>>& items = patchRows;
    const size_t records = stage.patches.size() + stage.pieces.size();
    items.assign(std::max<size_t>(records, 1), {});
    for (size_t i = 0; i < records; ++i) {
        const GroundPatch& p = i < stage.patches.size() ? stage.patches[i] : stage.pieces[i - stage.patches.size()];
        const float edge = patchRecordWord(p);
        std::memcpy(items[i].data(), &p, 3 * sizeof(float));
        std::memcpy(items[i].data() + 3 * sizeof(float), &edge, sizeof edge);
    }
    patchCount = uint32_t(records);
    if (!gpu.stageArray(patchArray, items))
        patchCount = 0;
    const std::vector<ForestInstance>& trees = stage.forest.instances;
    nearForestCount = uint32_t(trees.size());
    nearForestStaged = false;
    nearForestRows.clear();
    if (!trees.empty()) {
        // The cells, then the cull's threads over them.
        nearForestRows.resize(forestCullRowCount(stage.forest));
        writeForestCullRows(stage.forest, nearForestRows.data());
        nearForestStaged = gpu.stageArray(nearForest, nearForestRows);
    }
    uploadStageBlock(gpu, stage);
    // The buildings in view, then the levels of the standing structures in view: those only
    // once they were uploaded for this ground.
    buildings_.instances = 0;
    const TerrainGround* ground = stage.ground && stage.ground->built ? stage.ground.get() : nullptr;
    const bool structuresCurrent = buildings_.structureKindsFrom != 0 &&
                                   buildings_.structuresKey == stage.standGeneration * 1099511628211ull + uploads_;
    static const std::vector<StructureLod> noPoints;
    buildGroundPoints(ground, ground ? uint32_t(ground->buildingKinds.size()) : 0, stage.buildingCellsInView,
                      structuresCurrent ? &stage.structures : nullptr,
                      structuresCurrent ? stage.structureLods : noPoints, buildings_.points);
    buildings_.pointRows.assign(buildings_.points.elements.size(), {});
    for (size_t i = 0; i < buildings_.points.elements.size(); ++i)
        std::memcpy(buildings_.pointRows[i].data(), buildings_.points.elements[i].data(), 16);
    if (buildings_.points.count != 0 && gpu.stageArray(buildings_.list, buildings_.pointRows))
        buildings_.instances = buildings_.points.count;
}

void D3D12Terrain::passBlock(D3D12Gpu& gpu, D3D12DrawState& state, const std::array<float, 16>& block)
{
    state.constants[kPassSlot] = gpu.uploadConstants(block.data(), sizeof block, 256);
}

void D3D12Terrain::bindGround(D3D12DrawState& state, const GroundFrame& frame)
{
    for (size_t i = 0; i < kGroundSlots; ++i)
        if (slots_[i].resource)
            state.textures[kGroundSlotTable[i].binding] = &slots_[i];
    const uint32_t water = kGroundSlotTable[size_t(GroundSlot::Water)].binding;
    if (!state.textures[water] && noWater.resource)
        state.textures[water] = &noWater;
    state.textures[kPatchArraySlot] = patchArray.shaderViewSlot != 0 ? &patchArray : nullptr;
    state.textures[kBuildingListSlot] = buildings_.instances != 0 ? &buildings_.list : nullptr;
    state.textures[kStructTexturesSlot] = buildings_.structTextures.resource ? &buildings_.structTextures : nullptr;
    state.textures[kStructMaterialsSlot] = buildings_.structMaterials.resource ? &buildings_.structMaterials : nullptr;
    // The city's data at t60 to t75 once its parts are made.
    for (size_t i = 0; i < D3D12City::kSlots; ++i)
        state.textures[kCityFirstSlot + i] = city_.ready && city_.slots[i].resource ? &city_.slots[i] : nullptr;
    // The frame's cell draws, which the buildings and cars find their records by, at t63.
    state.textures[kCityFirstSlot + 3] = city_.ready && city_.cellsUploaded ? &city_.cells : nullptr;
    state.texturesChanged = true;
    state.constants[kWaterSlot] = frame.water;
}

bool D3D12Terrain::ensureStatsBuffer(D3D12Gpu& gpu, uint32_t entries)
{
    if (entries == 0)
        return false;
    if (statsBuffer_.resource && statsCapacity_ >= entries)
        return true;
    const uint32_t capacity = std::max(1024u, entries + entries / 4);
    D3D12Texture made;
    // The programs read it as 32-bit words, eight an entry.
    if (!gpu.createGpuBuffer(made, uint64_t(capacity) * 32, 4, true, nullptr))
        return false;
    statsBuffer_ = std::move(made);
    statsCapacity_ = capacity;
    return true;
}

void D3D12Terrain::bindCityTables(D3D12DrawState& state) const
{
    for (const uint32_t number : {1u, 2u, 4u, 5u, 6u, 9u, 10u, 11u, 12u, 13u}) {
        const D3D12Texture& slot = city_.slots[number];
        state.textures[kCityFirstSlot + number] = slot.resource ? const_cast<D3D12Texture*>(&slot) : nullptr;
    }
    state.texturesChanged = true;
}

void D3D12Terrain::putViewBack(D3D12DrawState& state, const GroundFrame& frame)
{
    state.depthStencil = frame.view;
    state.stencilRef = frame.viewStencil;
}

// The ground's per-frame data in its order: the structures, the per-frame arrays (which
// read the structures' key), the frame start with the forest's cull, the stands captured,
// and the water's waves with the cascades too fine for the frame's pixels frozen.
void D3D12Terrain::frameStep(D3D12Gpu& gpu, D3D12DrawState& state, D3D12Pipelines& pipelines, D3D12MipChain& chain,
                             const GroundFrame& frame, const RendererOptions& options,
                             const std::function<void()>& captureStands)
{
    if (!deviceObjectsMade_ || !onDevice_ || !frame.stage)
        return;
    // The frame stepped before drew no ground unless its serial is the one drawn last.
    if (steppedSerial != UINT64_MAX && steppedSerial != frameDrawn)
        ++counts_.framesNotDrawn;
    steppedSerial = frame.frameSerial;
    const TerrainStage& stage = *frame.stage;
    uploadStructures(gpu, pipelines, state, chain, stage);
    uploadFrameArrays(gpu, frame);
    beginFrame(gpu, state, frame);
    if (frame.timing)
        frame.timing->beginSpan(GpuTiming::Span::CanopyBake);
    if (captureStands)
        captureStands();
    if (frame.timing)
        frame.timing->endSpan(GpuTiming::Span::CanopyBake);
    if (programs_)
        waves_.setPrograms(programs_->spectrum);
    if (!waves_.makeWaveSpectrum(gpu, options, stage))
        return;
    const WaveConstants& constants = waves_.constants();
    waterWaves_ = waterWaveFrame(stage.set ? stage.set->units : 0.0f, options.internalScale, stage.camera.position[1],
                                 stage.camera.h,
                                 {constants.cascadeSizes[0], constants.cascadeSizes[1], constants.cascadeSizes[2]},
                                 constants.cascadeCount, options.waterDetail, options.freeze);
    // The waves are a function of the frame's time alone, and only water draws read them: a
    // frame whose patches hold none leaves them as they are, and the next one that does
    // transforms them to its own time.
    const bool water = std::any_of(stage.patches.begin(), stage.patches.end(),
                                   [](const GroundPatch& patch) { return patch.water; });
    for (uint32_t i = 0; i < 3; ++i)
        waves_.setActive(i, water && waterWaves_.active[i]);
    if (!water)
        ++counts_.wavesWithoutWater;
    if (frame.timing)
        frame.timing->beginSpan(GpuTiming::Span::WaterWaves);
    waves_.drawWaterWaves(gpu, state, pipelines, chain, float(stage.frameSeconds), options);
    if (frame.timing)
        frame.timing->endSpan(GpuTiming::Span::WaterWaves);
}

bool D3D12Terrain::drawGround(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame)
{
    if (!deviceObjectsMade_ || !onDevice_ || !frame.stage || !frame.settings)
        return false;
    const TerrainPassSettings& s = *frame.settings;
    uploadFrameArrays(gpu, frame);
    // The air the ground is seen through; its frame start ran in the frame step.
    makeHazeGrid(gpu, state, frame);
    if (frame.timing && frame.timing->probesOn())
        frame.timing->probe("haze grid");
    testFarCards(gpu, state, frame);
    // A counted frame whose cascades were drawn started counting with them.
    if (counted_.armed && !counted_.done && !counting)
        startCounting(gpu, frame);
    // The picture's own draws: what its shadow cascades drew is not counted with them.
    counts_.frame = {};
    city_.colourDraws = city_.structureDraws = 0;
    frameDrawn = frame.frameSerial;
    countSeaFrame(counts_.seaReflections, frame);
    if (frame.timing && frame.timing->probesOn())
        frame.timing->probe("ground start");
    const BoundTextures before = boundTextures(state);
    bindGroundConstants(state, frame, false, &gpu);
    if (nearForestStaged)
        state.textures[kNearForestSlot] = &nearForest;
    putViewBack(state, frame);
    state.desc.raster = raster;
    state.viewport = frame.viewport;
    state.scissor = frame.scissor;
    // The rate image, when the frame shades the ground by it: set, with no rate in force
    // until a pass body asks for the image's.
    if (frame.rateImage) {
        D3D12ShadingRates::beginGround(gpu, *frame.rateImage);
        rateHolder_ = &gpu;
    }

    maskFlag_ = s.depth && !frame.maskCountersEqual;
    readyPassReads(gpu, state, before);
    drawNearPasses(gpu, state, frame);
    drawFarPasses(gpu, state, frame);
    if (counting)
        testPatches(gpu, state, frame);
    unbindGround(state);
    ++counts_.framesDrawn;
    if (rateHolder_) {
        D3D12ShadingRates::endGround(*rateHolder_);
        rateHolder_ = nullptr;
    }
    return true;
}

D3D12Terrain::BoundTextures D3D12Terrain::boundTextures(const D3D12DrawState& state)
{
    BoundTextures bound{};
    std::copy(std::begin(state.textures), std::end(state.textures), bound.begin());
    return bound;
}

void D3D12Terrain::readyPassReads(D3D12Gpu& gpu, D3D12DrawState& state, const BoundTextures& before)
{
    const auto target = [&state](const D3D12Texture* t) {
        return t == state.depthTarget ||
               std::find(std::begin(state.targets), std::end(state.targets), t) != std::end(state.targets);
    };
    for (size_t i = 0; i < before.size(); ++i) {
        D3D12Texture* t = state.textures[i];
        if (t && t != before[i] && t->resource && !target(t))
            gpu.transition(*t, d3d12_state::shaderRead);
    }
    for (D3D12Texture* t : {&haze_.light, &haze_.transmittance})
        if (t->resource)
            gpu.transition(*t, d3d12_state::shaderRead);
    if (forest_) {
        for (D3D12Texture* t : {&forest_->culled, &forest_->counters})
            if (t->resource)
                gpu.transition(*t, d3d12_state::shaderRead);
        if (forest_->arguments.resource)
            gpu.transition(forest_->arguments, d3d12_state::indirectArgumentsRead);
    }
    gpu.flushBarriers();
}

void D3D12Terrain::useShadingRateImage(bool on) const
{
    if (rateHolder_)
        D3D12ShadingRates::groundPass(*rateHolder_, on && !equalDepth_);
}

void D3D12Terrain::passProbe(const GroundFrame& frame, const GroundPass& pass, const char* word, int level)
{
    if (frame.timing && frame.timing->probesOn())
        frame.timing->probe(
            passProbeLabel(pass.shadow, pass.far, pass.mask, uint32_t(std::max(pass.cascade, 0)), word, level));
}

void D3D12Terrain::drawNearPasses(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame)
{
    const TerrainPassSettings& s = *frame.settings;
    const bool viewDepth = frame.view.DepthEnable != FALSE;
    const bool nearDepth = s.depthFirstLevel() >= 1 && viewDepth;
    const bool buildingsDepth = nearDepth && s.earlyDepth && s.buildingsFirst;
    const bool foliageEqual = s.earlyDepth && s.depth && s.treePrepass && s.normalView();
    const D3D12_DEPTH_STENCIL_DESC depthPass = depthPassRecord(frame.view, s.earlyDepth);
    const D3D12_DEPTH_STENCIL_DESC equal = equalRecord(frame.view, s.earlyDepth);
    const D3D12_DEPTH_STENCIL_DESC equalNoStencil = equalRecord(frame.view, true);
    const auto camera = [&](bool second) {
        state.constants[kTerrainSlot] = second ? frame.secondCamera : frame.camera;
    };

    // The depth passes in their order: the trees, the city, the buildings, the patches. Every
    // depth pass writes the nearest depth with the same stencil, so the depth they leave does
    // not hang on their order. Where the frame lays the city's and the trees' depth in their
    // colour passes (drawn after the ground's, with the view's own test and depth writes, the
    // trees cut out as their depth pass would), their depth passes are left out: each pixel
    // still ends with the nearest surface's colour, depth and mask bit, while the device
    // transforms and sets up their triangles once in place of twice.
    farTreesInColour_ = foliageEqual;
    allTreesInColour_ = foliageEqual && s.depthInColour;
    nearForestKept_ = false;
    if (s.depth && s.treePrepass && s.normalView() && !allTreesInColour_) {
        if (frame.timing)
            frame.timing->beginSpan(GpuTiming::Span::ForestDepth);
        countedPass(gpu, "near foliage depth", [&] { drawFoliage(gpu, state, frame, GroundPass::nearDepth()); });
        if (frame.timing)
            frame.timing->endSpan(GpuTiming::Span::ForestDepth);
    }
    if (s.depth && s.city && !s.depthInColour && frame.stage->cityDrawable() && city_.deviceObjectsMade) {
        if (frame.timing)
            frame.timing->beginSpan(GpuTiming::Span::CityDepth);
        camera(true);
        countedPass(gpu, "near city depth", [&] { drawCity(gpu, state, frame, GroundPass::nearDepth()); });
        camera(false);
        if (frame.timing)
            frame.timing->endSpan(GpuTiming::Span::CityDepth);
    }
    if (buildingsDepth) {
        state.depthStencil = depthPass;
        camera(true);
        countedPass(gpu, "near buildings depth", [&] { drawBuildings(gpu, state, frame, GroundPass::nearDepth()); });
        camera(false);
    }
    // Where the frame lays depth in colour the patches' colour pass lays their depth itself,
    // with the view's own test: the patches are drawn first of the ground's colour, so each
    // pixel still ends with the nearest patch's colour and depth, and the pixels some patch
    // reaches are those the pair's colour reaches.
    const bool patchesInColour = nearDepth && s.depthInColour;
    if (nearDepth && !patchesInColour) {
        state.depthStencil = depthPass;
        camera(true);
        countedPass(gpu, "near patches depth", [&] { drawPatches(gpu, state, frame, GroundPass::nearDepth()); });
        camera(false);
    }
    if (nearDepth)
        putViewBack(state, frame);
    // Tested equal to their own depth pass, the patches' colour reaches the pixels their mask
    // pass would: where a patch is in front of all the depth laid before it. Whatever is drawn
    // in front of it later marks the mask in its own mask pass (or clears it as it did before),
    // so the colour pass stamps the bit and the mask pass need not draw the ground again.
    const D3D12_DEPTH_STENCIL_DESC patchTest = patchesInColour ? frame.view : equal;
    const D3D12_DEPTH_STENCIL_DESC patchStamp = maskStampRecord(patchTest, frame.mask);
    patchesStamped_ = false;
    if (nearDepth) {
        state.depthStencil = maskFlag_ ? patchStamp : patchTest;
        if (maskFlag_)
            state.stencilRef = 1;
        maskStamp_ = maskFlag_ ? &patchStamp : nullptr;
    }
    // The pair's colour is shaded at the full rate, and so is the colour that lays its depth.
    equalDepth_ = nearDepth;
    countedPass(gpu, "near patches", [&] { drawPatches(gpu, state, frame, GroundPass::nearColour()); });
    equalDepth_ = false;
    patchesStamped_ = maskStamp_ != nullptr;
    maskStamp_ = nullptr;
    if (nearDepth)
        putViewBack(state, frame);
    if (buildingsDepth)
        state.depthStencil = equalNoStencil;
    equalDepth_ = buildingsDepth;
    countedPass(gpu, "near buildings", [&] { drawBuildings(gpu, state, frame, GroundPass::nearColour()); });
    equalDepth_ = false;
    if (buildingsDepth)
        putViewBack(state, frame);
    const int stencil = frame.stencilFlag ? 1 : 0;
    countedPass(gpu, "near city", [&] { drawCity(gpu, state, frame, GroundPass::nearColour().withStencil(stencil)); });
    if (foliageEqual)
        state.depthStencil = equalNoStencil;
    // With depth tested equal to the trees' own depth pass, the pixels a tree's colour reaches
    // are those its mask pass would reach (the same trees, camera and cut-out, and no depth
    // written by either), so the colour pass stamps the mask bit as it goes.
    const D3D12_DEPTH_STENCIL_DESC stamp = maskStampRecord(equalNoStencil, frame.mask);
    maskStamp_ = foliageEqual && maskFlag_ ? &stamp : nullptr;
    stampedRows_ = 0;
    if (frame.timing)
        frame.timing->beginSpan(GpuTiming::Span::TerrainFoliage);
    countedPass(gpu, "near foliage", [&] { drawFoliage(gpu, state, frame, GroundPass::nearColour()); });
    farTreesInColour_ = false;
    allTreesInColour_ = false;
    if (frame.timing)
        frame.timing->endSpan(GpuTiming::Span::TerrainFoliage);
    maskStamp_ = nullptr;
    if (foliageEqual)
        putViewBack(state, frame);
    if (maskFlag_) {
        state.depthStencil = frame.mask;
        state.stencilRef = 1;
        camera(true);
        countedPass(gpu, "near mask patches", [&] {
            if (!patchesStamped_)
                drawPatches(gpu, state, frame, GroundPass::nearMask());
        });
        countedPass(gpu, "near mask buildings", [&] { drawBuildings(gpu, state, frame, GroundPass::nearMask()); });
        countedPass(gpu, "near mask city", [&] { drawCity(gpu, state, frame, GroundPass::nearMask()); });
        countedPass(gpu, "near mask foliage", [&] { drawFoliage(gpu, state, frame, GroundPass::nearMask()); });
        stampedRows_ = 0;
        camera(false);
        putViewBack(state, frame);
    }
}

void D3D12Terrain::drawFarPasses(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame)
{
    const TerrainPassSettings& s = *frame.settings;
    const bool farDepth = s.depthFirstLevel() == 2 && frame.view.DepthEnable != FALSE;
    const auto camera = [&](bool second) {
        state.constants[kTerrainSlot] = second ? frame.secondCamera : frame.camera;
    };
    if (farDepth) {
        state.depthStencil = depthPassRecord(frame.view, s.earlyDepth);
        camera(true);
        countedPass(gpu, "far patches depth", [&] { drawPatches(gpu, state, frame, GroundPass::farDepth(1)); });
        camera(false);
        putViewBack(state, frame);
        countedPass(gpu, "far patches", [&] { drawPatches(gpu, state, frame, GroundPass::farColour(0)); });
        state.depthStencil = equalRecord(frame.view, s.earlyDepth);
        equalDepth_ = true;
        countedPass(gpu, "far patches with holes", [&] { drawPatches(gpu, state, frame, GroundPass::farColour(1)); });
        equalDepth_ = false;
        putViewBack(state, frame);
    } else {
        countedPass(gpu, "far patches", [&] { drawPatches(gpu, state, frame, GroundPass::farColour()); });
    }
    countedPass(gpu, "far city",
                [&] { drawCity(gpu, state, frame, GroundPass::farColour().withStencil(frame.stencilFlag ? 1 : 0)); });
    if (maskFlag_) {
        state.depthStencil = frame.mask;
        state.stencilRef = 1;
        camera(true);
        countedPass(gpu, "far mask patches", [&] { drawPatches(gpu, state, frame, GroundPass::farMask()); });
        countedPass(gpu, "far mask city", [&] { drawCity(gpu, state, frame, GroundPass::farMask()); });
        camera(false);
        putViewBack(state, frame);
    }
}

void D3D12Terrain::drawShadowCascades(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame)
{
    if (!deviceObjectsMade_ || !onDevice_ || !frame.stage)
        return;
    // The cascades at the side the frame's constants were fitted to; a map of another side is
    // made again.
    const uint32_t side = frame.settings ? frame.settings->cascadeSide : kCascadeSide;
    if (cascades_.width != side) {
        std::string why;
        if (!makeCascades(gpu, side, why)) {
            ++counts_.frame.failedDraws;
            return;
        }
    }
    uploadFrameArrays(gpu, frame);
    beginFrame(gpu, state, frame);
    const TerrainStage& stage = *frame.stage;
    const bool probes = frame.timing && frame.timing->probesOn();
    if (probes)
        frame.timing->probe("cascades start");
    if (counted_.armed && !counted_.done && !counting)
        startCounting(gpu, frame);
    const BoundTextures before = boundTextures(state);
    bindGroundConstants(state, frame, true, &gpu);
    readyPassReads(gpu, state, before);
    // The casters' depths pushed away from the sun by their slopes, so that a lit surface
    // does not shade itself between the map's texels; the state's own is put back after.
    const D3D12_RASTERIZER_DESC kept = state.desc.raster;
    state.desc.raster = records_.shadowRaster;
    D3D12_DEPTH_STENCIL_DESC depth{};
    depth.DepthEnable = TRUE;
    depth.DepthWriteMask = D3D12_DEPTH_WRITE_MASK_ALL;
    depth.DepthFunc = D3D12_COMPARISON_FUNC_LESS_EQUAL;
    state.depthStencil = depth;
    state.stencilRef = 0;
    state.constants[kTerrainSlot] = frame.camera;
    state.viewport = {0, 0, float(side), float(side), 0, 1};
    state.scissor = {0, 0, LONG(side), LONG(side)};
    // The counts stay the last picture's: the cascades' draws are not counted with them, but
    // their refusals are.
    const FrameCounts picture = counts_.frame;
    const uint64_t cityDraws = city_.colourDraws, structureDraws = city_.structureDraws;
    counts_.frame = {};
    for (uint32_t i = 0; i < 3; ++i) {
        // Cascades from the third on share the third's key; a key of none redraws.
        const uint64_t key = stage.cascadeGenerations[i];
        if (!stage.cascades[i].enabled || (key != 0 && key == cascadeKeys[i]))
            continue;
        cascadeKeys[i] = key;
        for (D3D12Texture*& target : state.targets)
            target = nullptr;
        state.depthTarget = &cascades_;
        state.depthView = cascadeViews[i];
        state.targetsChanged = true;
        gpu.transition(cascades_, d3d12_state::depthWrite);
        gpu.flushBarriers();
        gpu.list()->ClearDepthStencilView(gpu.depthHandle(cascadeViews[i]), D3D12_CLEAR_FLAG_DEPTH, 1.0f, 0, 0,
                                          nullptr);
        const std::string n = "cascade " + std::to_string(i);
        if (probes)
            frame.timing->probe(n + " clear");
        countedPass(gpu, (n + " patches").c_str(),
                    [&] { drawPatches(gpu, state, frame, GroundPass::shadowCascade(int(i))); });
        countedPass(gpu, (n + " buildings").c_str(),
                    [&] { drawBuildings(gpu, state, frame, GroundPass::shadowCascade(int(i))); });
        countedPass(gpu, (n + " city").c_str(),
                    [&] { drawCity(gpu, state, frame, GroundPass::shadowCascade(int(i))); });
        countedPass(gpu, (n + " foliage").c_str(),
                    [&] { drawFoliage(gpu, state, frame, GroundPass::shadowCascade(int(i))); });
        ++counts_.cascadesDrawn;
    }
    const uint64_t refused = counts_.frame.failedDraws;
    counts_.frame = picture;
    counts_.frame.failedDraws += refused;
    city_.colourDraws = cityDraws;
    city_.structureDraws = structureDraws;
    for (D3D12Texture*& target : state.targets)
        target = nullptr;
    state.depthTarget = nullptr;
    state.depthView = 0;
    state.target0View = 0;
    state.targetsChanged = true;
    state.desc.raster = kept;
    unbindGround(state);
}

namespace {

// Depth and mask passes lay depth and the mask only: the frame's colour is left alone while
// one runs, and its blend put back after it.
class ColourKept {
public:
    ColourKept(D3D12DrawState& state, bool on) : state_(state), on_(on)
    {
        if (!on_)
            return;
        blend_ = state.blend;
        std::memcpy(factor_, state.blendFactor, sizeof factor_);
        D3D12_BLEND_DESC silent = blend_;
        for (D3D12_RENDER_TARGET_BLEND_DESC& target : silent.RenderTarget)
            target.RenderTargetWriteMask = 0;
        state.setBlend(silent, factor_);
    }
    ~ColourKept()
    {
        if (on_)
            state_.setBlend(blend_, factor_);
    }
    ColourKept(const ColourKept&) = delete;
    ColourKept& operator=(const ColourKept&) = delete;

private:
    D3D12DrawState& state_;
    bool on_;
    D3D12_BLEND_DESC blend_{};
    float factor_[4] = {};
};

} // namespace

PatchChoiceFrame D3D12Terrain::patchChoiceFrame(const D3D12DrawState& state, const GroundFrame& frame) const
{
    const TerrainPassSettings& s = *frame.settings;
    PatchChoiceFrame out;
    out.hazeMade = haze_.light.resource && haze_.transmittance.resource;
    if (programs_) {
        out.farTableMade = programs_->far.back() != nullptr;
        out.holelessTableMade = programs_->farNoHoles.back() != nullptr;
        out.secondInUse = s.programsB && programs_->second.back() != nullptr;
    }
    out.variantTarget = state.variantTarget != nullptr;
    out.patchPrograms = s.patchPrograms;
    out.normalView = s.normalView();
    out.farHoleless = s.farHoleless;
    out.rayTopLevel = frame.modelStructure != nullptr || frame.worldStructure != nullptr;
    out.seaReflection = frame.sea != nullptr && frame.seaReach > 0.0f;
    // The city's two weights: the stage draws its city, and its parts are on the device.
    out.cityWeighed = frame.stage->cityDrawable() || city_.ready;
    return out;
}

void D3D12Terrain::drawPatches(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame, const GroundPass& pass)
{
    const bool far = pass.far, shadow = pass.shadow, mask = pass.mask, depth = pass.depth;
    const int cascade = pass.cascade, groups = pass.groups;
    const D3D12Program* vertex = terrainProgram(programs_, VsPatch);
    const PatchChoiceFrame offered = frame.stage && frame.settings ? patchChoiceFrame(state, frame)
                                                                   : PatchChoiceFrame{};
    const bool colour = !mask && !depth && !shadow;
    // The depth and cascade passes lay depth alone, which the rasteriser writes without a
    // pixel program; the patches cut nothing out.
    const bool depthOnly = depth || shadow;
    const D3D12Program* base = depthOnly ? nullptr : terrainProgram(programs_, mask ? PsPatchStencil : PsPatch);
    if (colour && offered.secondInUse)
        base = programs_->second[0];
    if (!vertex || (!base && !depthOnly) || !frame.stage)
        return;
    const TerrainStage& stage = *frame.stage;
    const TerrainConstants& block = stage.constants;
    const float t = patchShadingDistance(block.tProj[0], stage.options ? stage.options->terrainDetail : 1.0f, frameCopy,
                                         block.tProj[1], block.tProj[2]);
    const PatchShading shading = choosePatchShading(pass, offered, t);
    if (shading.noCity && colour)
        counts_.frame.withoutCity = true;
    state.vertexProgram = vertex;
    state.desc.vertexProgram = vertex->id;
    state.desc.inputLayout = patchLayout_;
    const ColourKept kept(state, mask || depth || shadow);
    useShadingRateImage(colour);
    passProbe(frame, pass, "barriers", -1);
    if (colour) {
        // A colour pass reads the air from the haze grid while it is made.
        state.textures[kHazeLightSlot] = offered.hazeMade ? &haze_.light : nullptr;
        state.textures[kHazeThroughSlot] = offered.hazeMade ? &haze_.transmittance : nullptr;
        state.texturesChanged = true;
    }
    const std::array<const D3D12Program*, WorldPrograms::kFar>* table = nullptr;
    std::array<const D3D12Program*, WorldPrograms::kFar> secondTable{};
    if (shading.variants && offered.secondInUse) {
        std::copy(programs_->second.begin() + 1, programs_->second.end(), secondTable.begin());
        table = &secondTable;
    } else if (shading.variants) {
        table = &programs_->far;
    }
    const D3D12Program* bound = base;
    state.pixelAsked = base;
    // The picture's passes leave out the faces that turn the ground's underside to the eye
    // (clockwise is the rasteriser's front); a cascade draws every face, the sun's depth of
    // a slope turned from it being the slope's own.
    const D3D12_CULL_MODE keptCull = state.desc.raster.CullMode;
    const GroundUnderside underside = shadow ? GroundUnderside::shown : stage.groundUnderside();
    state.desc.raster.CullMode = underside == GroundUnderside::clockwise          ? D3D12_CULL_MODE_FRONT
                                 : underside == GroundUnderside::counterClockwise ? D3D12_CULL_MODE_BACK
                                                                                  : keptCull;
    if (colour && !far) {
        counts_.frame.undersideLeftOut = underside != GroundUnderside::shown;
        counts_.frame.piecedPatches = stage.piecedPatches;
        counts_.frame.pieces = stage.pieces.size();
        counts_.frame.piecesLeftOut = stage.piecesLeftOut;
    }
    // Each run's program chosen first, then the runs drawn program by program and within one
    // level by level, so the device switches pipelines once a program and meshes once a level
    // of it, not once a run. The patches do not overlap and each pixel
    // keeps the nearest surface's depth, so the order leaves the picture as it was.
    struct Run {
        const PatchGroup* group;
        const D3D12Program* pixel;
    };
    const std::vector<PatchGroup> selected = stage.selectPatches(far, shadow ? cascade : -1, shading.t,
                                                                 shading.flagsMatter());
    std::vector<Run> runs;
    runs.reserve(selected.size());
    for (const PatchGroup& group : selected) {
        const bool entryMade =
            programs_ &&
            programs_->farNoHoles[(patchVariantBits(group, shading.noCity) >> 1) & (WorldPrograms::kFarNoHoles - 1)] !=
                nullptr;
        const PatchGroupChoice choice = choosePatchGroup(shading, group, groups, entryMade);
        if (choice.skip)
            continue;
        const D3D12Program* pixel = base;
        if (colour && choice.holeless) {
            pixel = programs_->farNoHoles[choice.bits >> 1];
            ++counts_.frame.holelessGroups;
        } else if (colour && table && (*table)[choice.bits]) {
            pixel = (*table)[choice.bits];
        }
        runs.push_back({&group, pixel});
    }
    const auto order = [](const Run& r) {
        return std::make_tuple(r.pixel ? r.pixel->id : 0u, r.group->level, r.group->nodeShift);
    };
    std::stable_sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) { return order(a) < order(b); });
    for (const auto& [runGroup, pixel] : runs) {
        const PatchGroup& group = *runGroup;
        if (pixel != bound) {
            state.pixelAsked = pixel;
            bound = pixel;
        }
        if (colour) {
            counts_.frame.beyondGroups += group.beyond && shading.flagsMatter() ? 1 : 0;
            counts_.frame.noMadeGroups += group.made ? 0 : 1;
            counts_.frame.noBareGroups += group.bare ? 0 : 1;
            counts_.frame.noWaterGroups += group.water ? 0 : 1;
        }
        const uint32_t level = std::min(group.level, kPatchLevels - 1);
        const PatchMesh& mesh = patchMeshes_[level][std::min(group.nodeShift, level)];
        passBlock(gpu, state,
                  {passCode(shadow, far), mask ? -1.0f : float(shadow ? cascade : 0), 0, float(group.first), 0, 0, 0, 0,
                   0, 0, 0, 0, 1, 0, 0, 0});
        state.vertexBuffer = mesh.vertexView;
        state.indexBuffer = mesh.indexView;
        // A run whose skirts all lie flat on their edges draws its grid alone: the skirts'
        // triangles have no area, and the device would only transform and drop them.
        const uint32_t indices = group.skirted ? mesh.indexCount : mesh.gridIndexCount;
        if (colour && !far) {
            counts_.frame.nearPatches += group.count;
            counts_.frame.skirtlessPatches += group.skirted ? 0 : group.count;
        }
        if (indices != 0 && group.count != 0 && !state.drawIndexed(indices, group.count, 0, 0, 0))
            ++counts_.frame.failedDraws;
        ++(mask ? counts_.frame.maskGroups : depth ? counts_.frame.depthGroups : counts_.frame.colourGroups);
        if (colour && maskStamp_)
            ++counts_.frame.maskGroups;
        passProbe(frame, pass, depth ? "patches depth" : "patches", int(group.level));
    }
    state.desc.raster.CullMode = keptCull;
}

void D3D12Terrain::drawBuildings(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame, const GroundPass& pass)
{
    const bool far = pass.far, shadow = pass.shadow, mask = pass.mask, depth = pass.depth;
    const int cascade = pass.cascade;
    const D3D12Texture& vertices = slots_[size_t(GroundSlot::BuildingVertices)];
    const D3D12Program* vertex = terrainProgram(programs_, VsBuilding);
    // As the patches, the buildings lay depth alone without a pixel program.
    const bool depthOnly = shadow || depth;
    const D3D12Program* pixel = depthOnly ? nullptr : terrainProgram(programs_, mask ? PsBuildingStencil : PsBuilding);
    if (!vertices.resource || buildings_.instances == 0 || buildings_.vertexCount == 0 || frame.buildings < 0.5f ||
        !vertex || (!pixel && !depthOnly))
        return;
    const bool colour = !mask && !depth && !shadow;
    state.vertexProgram = vertex;
    state.desc.vertexProgram = vertex->id;
    state.pixelAsked = pixel;
    state.desc.inputLayout = 0;
    const ColourKept kept(state, !colour);
    useShadingRateImage(colour);
    passBlock(gpu, state,
              {passCode(shadow, far), float(shadow ? cascade : 0), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    // The ground's buildings, each instance one in view; the stage gives no groups of its
    // own beside them.
    if (!state.drawInstanced(buildings_.vertexCount, buildings_.instances, 0))
        ++counts_.frame.failedDraws;
    if (!mask && !depth && !shadow)
        ++counts_.frame.buildingPasses;
    passProbe(frame, pass, "buildings", -1);
}

void D3D12Terrain::bindForest(D3D12DrawState& state)
{
    // The forest's mesh, the culled trees, the species, the leaf and bark pictures, the
    // baked views and the light volumes.
    D3D12ForestObjects& f = *forest_;
    const std::pair<uint32_t, D3D12Texture*> bound[] = {
        {22, &f.mesh},        {25, &f.culled},      {26, &f.counters}, {27, &f.leaf},        {28, &f.species},
        {41, &f.bakedColour}, {42, &f.bakedNormal}, {43, &f.bark},     {44, &f.lighting[0]}, {45, &f.lighting[1]}};
    for (const auto& [slot, texture] : bound)
        state.textures[slot] = texture->resource || texture->shaderViewSlot != 0 ? texture : nullptr;
    state.texturesChanged = true;
}

const D3D12Program* D3D12Terrain::partProgram(uint32_t level, uint32_t row, const D3D12Program* general) const
{
    // A row pair's first row is its level's wood, the second its leaves; a card level's
    // trees are its baked views throughout.
    const D3D12Program* part = terrainProgram(programs_, level >= 2     ? PsFoliageCard
                                                         : row % 2 == 0 ? PsFoliageWood
                                                                        : PsFoliageLeaf);
    return part ? part : general;
}

bool D3D12Terrain::foliageRowHasTrees(uint32_t kind) const
{
    return !forestCountsRead || kind >= kBucketCap.size() || forestCounts[kind] != 0;
}

void D3D12Terrain::drawFoliage(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame, const GroundPass& pass)
{
    const bool shadow = pass.shadow, mask = pass.mask, depth = pass.depth;
    const int cascade = pass.cascade;
    if (!forest_ || !forest_->arguments.resource || !forest_->mesh.resource || !forest_->culled.resource ||
        !nearForestStaged || frame.forest <= 0.0f)
        return;
    const D3D12Program* vertex = terrainProgram(programs_, VsFoliage);
    const D3D12Program* pixel = terrainProgram(programs_, shadow  ? PsFoliageShadow
                                                          : mask  ? PsFoliageStencil
                                                          : depth ? PsFoliageDepth
                                                                  : PsFoliage);
    if (!vertex || !pixel)
        return;
    D3D12ForestObjects& f = *forest_;
    bindForest(state);
    state.vertexProgram = vertex;
    state.desc.vertexProgram = vertex->id;
    state.pixelAsked = pixel;
    state.desc.inputLayout = 0;
    const ColourKept kept(state, mask || depth || shadow);
    useShadingRateImage(false);
    // The main view's trees are not clipped by depth, and the main sequence's mask and depth
    // passes draw with the second camera block. In its plain colour pass the far bucket's
    // trees take the captured canopy once it is ready.
    const bool mainRows = !shadow && pass.set == 0;
    if (!shadow)
        state.desc.raster = records_.unclippedRaster;
    if (mainRows)
        state.constants[kTerrainSlot] = mask || depth ? frame.secondCamera : frame.camera;
    const D3D12Program* far = terrainProgram(programs_, PsFoliageFar);
    const bool farCanopy = !shadow && !mask && !depth && far && frame.canopyCapture && frame.settings &&
                           frame.settings->canopyCapture && frame.settings->normalView();
    gpu.transition(f.arguments, d3d12_state::indirectArgumentsRead);
    const D3D12_DEPTH_STENCIL_DESC maskStampless = state.depthStencil;
    const uint32_t stencilKept = state.stencilRef;
    // In a cascade, a bucket's trees are drawn only where they may cast into its slice.
    const auto rowCasts = [&](uint32_t kind) {
        return !shadow || !frame.stage || cascade < 0 || cascade >= 3 ||
               (frame.stage->treesCast[size_t(cascade)] >> kind & 1u) != 0;
    };
    const uint32_t* rows = mainRows ? kMainRows.data() : kFarRows.data();
    const size_t rowCount = mainRows ? kMainRows.size() : kFarRows.size();
    const ForestMeshInfo& info = f.info;
    const bool mainColour = mainRows && !mask && !depth;
    // The colour passes draw each row with the program of its part (the mesh's wood or leaves,
    // a card level), unless the general program has a guide-writing twin to stand in for it.
    const bool byPart = !shadow && !mask && !depth && state.variants.count(pixel->id) == 0;
    // The first main pass to lay the near trees' depth is kept about its mesh rows: the depth
    // the trees' meshes alone lay, before any card row draws (the rays walk the meshes).
    const bool keeps = mainRows && !mask && frame.aroundNearForest && !nearForestKept_;
    bool keptAfter = false;
    const auto keepAfter = [&] {
        if (keeps && !keptAfter)
            frame.aroundNearForest(true);
        keptAfter = true;
    };
    if (keeps)
        frame.aroundNearForest(false);
    for (size_t r = 0; r < rowCount; ++r) {
        const uint32_t row = rows[r];
        const FoliageRow& fr = kFoliageRows[row];
        const D3D12Texture& indices = f.indices[fr.level < 2 ? 0 : 1];
        if (!indices.resource || !foliageRowHasTrees(fr.kind) || !rowCasts(fr.kind))
            continue;
        // A part with no indices of its own (a card level's wood) has nothing to draw.
        if (f.slots[row][1] == 0)
            continue;
        if (mainRows && mask && (stampedRows_ >> r & 1u) != 0)
            continue;
        // The far bucket's trees are cards a few pixels high, tens of thousands of them: laying
        // their depth first saves their colour little and costs the device their vertices and
        // triangles twice. Their colour is drawn with the view's own depth test, as their depth
        // pass would have been, writing their depth, so the depth they leave and the pixels
        // they win are those of the pair. Where the frame lays every tree's depth in colour,
        // every row goes so.
        const bool farTrees = fr.kind == kFarTreesKind;
        const bool inColour = farTrees || allTreesInColour_;
        if (farTreesInColour_ && mainRows && depth && !mask && inColour)
            continue;
        const bool written = farTreesInColour_ && mainColour && inColour;
        // A canopy row cuts its cards out as the mask pass does, so it stamps as the others.
        const bool canopy = farCanopy && farTrees;
        const bool stamps = mainColour && maskStamp_;
        if (written) {
            state.depthStencil = stamps ? maskStampRecord(frame.view, frame.mask) : frame.view;
            state.stencilRef = stamps ? 1 : frame.viewStencil;
        } else if (mainColour) {
            state.depthStencil = stamps ? *maskStamp_ : maskStampless;
            state.stencilRef = stamps ? 1 : stencilKept;
        }
        if (fr.level >= 2)
            keepAfter();
        float cards = 0;
        std::memcpy(&cards, &info[24 + fr.level], sizeof cards);
        // A row drawn flat names one card's vertices in its slot's last word: the vertex
        // program takes the tree and its corner from the flat list's index.
        const uint32_t flatVertices = f.cardIndices.resource ? f.slots[row][3] : 0;
        // Drawn with the view's own test and laying their depth, the far rows draw only the
        // cards that may show over the nearer far cards, from their list.
        const uint32_t argumentRow = written && farTrees ? farRowArguments(row, state) : row;
        passBlock(gpu, state,
                  {shadow ? 2.0f : 0.0f, shadow ? float(cascade) : 0.0f, float(pass.set),
                   float(treeBucketBase(fr.kind)), float(info[4 + fr.level]), float(fr.level), 0.34f, float(info[28]),
                   cards, 1, 0, float(info[fr.level]), float(flatVertices), argumentRow != row ? 1.0f : 0.0f, 0, 0});
        const D3D12Texture& list = flatVertices != 0 ? f.cardIndices : indices;
        state.indexBuffer = {list.resource->GetGPUVirtualAddress(), UINT(list.byteSize),
                             flatVertices != 0 ? DXGI_FORMAT_R32_UINT : DXGI_FORMAT_R16_UINT};
        state.pixelAsked = canopy ? far : byPart ? partProgram(fr.level, row, pixel) : pixel;
        if (!state.commit()) {
            ++counts_.frame.failedDraws;
            continue;
        }
        state.applyIndexBuffer();
        gpu.list()->ExecuteIndirect(gpu.drawSignature(), 1, f.arguments.resource.Get(), uint64_t(20) * argumentRow,
                                    nullptr, 0);
        ++(mask ? counts_.frame.foliageMask : counts_.frame.foliageColour);
        counts_.frame.farListedRows += argumentRow != row ? 1 : 0;
        if (stamps) {
            stampedRows_ |= 1u << r;
            ++counts_.frame.foliageMask;
        }
    }
    keepAfter();
    nearForestKept_ = nearForestKept_ || keeps;
    if (mainColour) {
        state.depthStencil = maskStampless;
        state.stencilRef = stencilKept;
    }
    if (pass.set == 0)
        passProbe(frame, pass, depth ? "forest depth" : "forest", -1);
    if (!shadow)
        state.desc.raster = raster;
    if (mainRows)
        state.constants[kTerrainSlot] = mask ? frame.secondCamera : frame.camera;
}

} // namespace qv
