// A view's run of the model pass turns its frame into the words the programs read: the
// lighting words and switches, the frame block, the lamp grid's words and the ray-tracing
// words.
#include "render/d3d12/lights/d3d12_lights_door.h"
#include "render/d3d12/model/d3d12_model_frame.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/model_pass/model_frame_constants.h"
#include "render/model_pass/model_pass_lighting.h"
#include "render/model_pass/model_pass_report.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {
namespace {

const ModelLighting& preparedLook(const D3D12ModelFrame& frame)
{
    static const ModelLighting kDefaults;
    return frame.look ? *frame.look : kDefaults;
}

int32_t rayIndex(const char* entry)
{
    for (size_t i = 0; i < D3D12ModelPrograms::rayCount; ++i)
        if (std::strcmp(D3D12ModelPrograms::rayRows[i].entry, entry) == 0)
            return int32_t(i);
    return -1;
}

} // namespace

LightGridFacts lightGridFacts(const LampGrid& grid)
{
    const LampGrid::Stats& s = grid.stats;
    LightGridFacts f;
    f.cellsX = grid.cellsX;
    f.cellsZ = grid.cellsZ;
    f.cellSize = grid.cellSize;
    f.lampCells = s.lampCells;
    f.lampEntries = s.lampEntries;
    f.longestLamps = s.mostLamps;
    f.lamps = s.lamps > 0;
    f.emitters = s.emitters + s.moving;
    f.emitterCells = s.emitterCells;
    f.emitterEntries = s.emitterEntries;
    f.longestEmitters = s.mostEmitters;
    f.framesOwnEmitters = s.moving;
    f.emitterListsMade = s.staticBuilds;
    f.emitterRows = s.staticRebuilds;
    f.bodyLamps = s.profileLamps;
    f.measuredTables = s.profiles;
    return f;
}

ModelFrameState modelFrameState(const D3D12ModelFrame& frame, const ModelLighting& look)
{
    ModelFrameState state;
    state.lighting = &look;
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            state.cameraRows[r][c] = frame.cameraRotation[r * 3 + c];
    state.cameraPosition = frame.eye;
    // The lens and the screen offset are in console pixels; the viewport maps the shown
    // rectangle onto the target.
    const float scaleX = frame.displaySize[0] > 0 ? frame.viewport[2] / frame.displaySize[0] : 1.0f;
    const float scaleY = frame.displaySize[1] > 0 ? frame.viewport[3] / frame.displaySize[1] : 1.0f;
    state.focalPixels = frame.lensH * scaleX;
    state.pixelAspect = scaleX > 0 ? scaleY / scaleX : 1.0;
    state.projectionCentre = {frame.viewport[0] + (frame.screenOffset[0] - frame.displayOrigin[0]) * scaleX,
                              frame.viewport[1] + (frame.screenOffset[1] - frame.displayOrigin[1]) * scaleY};
    state.viewport = frame.viewport;
    state.worldScale = frame.metresPerUnit;
    state.sunDirection = frame.sunDirection;
    state.hasEnvironment = frame.hasEnvironment;
    state.environment = frame.environment;
    state.groundValue = frame.groundAlbedo;
    state.sampleCount = uint32_t(std::max(1, frame.samples));
    state.shadowTaps = frame.shadowTaps;
    state.shadowSide = std::max<uint32_t>(frame.shadowSide, 1);
    state.picture = frame.viewport;
    state.water = frame.water;
    return state;
}

void D3D12ModelPass::takeLook(const D3D12ModelFrame& frame)
{
    const ModelLighting& look = preparedLook(frame);
    state_.backdropKind = frame.backdropKind;
    state_.lookMode = look.viewMode;
    state_.lookFlags = look.modelPassFeatures(frame.hasDepth, rays_.photo.texture.shaderViewSlot != 0,
                                              lightingChoice().kind, look.studio().secondFlag);
}

LightingChoice D3D12ModelPass::lightingChoice() const
{
    LightingChoice choice;
    choice.kind = LightingKind(std::min<uint8_t>(state_.lighting.kind, 2));
    choice.atmosphere = state_.lighting.worldLit;
    choice.exposure = state_.lighting.exposure;
    return choice;
}

void D3D12ModelPass::prepareFrame(const D3D12ModelFrame& frame)
{
    state_.lighting = lightingWords(frame);
    state_.eye = frame.eye;
    takeLook(frame);
    // The census of the parts the frame's own light shades, by their material's class: lamps
    // are wanted when the frame asks for them or any part is counted, and the occlusion
    // only when a part of the first class is.
    static const std::vector<PlacedModelView> none;
    const std::vector<PlacedModelView>& placed = frame.placedModels ? *frame.placedModels : none;
    state_.census = litCallCounts(placed, kModelSlots, lightingChoice(), preparedLook(frame));
    const std::array<uint32_t, 2>& parts = state_.census.calls;
    state_.anyShaded = frame.lampsWanted || parts[0] > 0;
    if (parts[0] == 0)
        state_.lookFlags[1] = false;
    modelFrameConstants(modelFrameState(frame, preparedLook(frame)), lightingChoice(), state_.lookFlags,
                        state_.frameBlock);

    // The grid is kept while the frame, the light scale and the camera stay as they were.
    const float lightScale = state_.frameBlock.mfShow[1] * 3.1415927f;
    const LampGridKey key{frame.frameNumber, lightScale, frame.eye};
    state_.lampsWanted = frame.lampsWanted || parts[0] + parts[1] > 0;
    if (!state_.lampsWanted) {
        state_.gridInUse = false;
    } else if (!state_.gridKnown || !(key == state_.gridKey)) {
        buildLampGrid(frame);
        state_.gridKey = key;
        state_.gridKnown = true;
    }
    const LampGrid& grid = state_.grid;
    state_.frameBlock.mfLightGrid0 = {grid.originX, grid.originZ, grid.cellSize, float(grid.cellsX)};
    const bool used = state_.gridInUse && grid.cellsX > 0 && grid.cellsZ > 0;
    state_.frameBlock.mfLightGrid1 = {float(grid.cellsZ), float(grid.stats.lamps), 0.0f, used ? 1.0f : 0.0f};
    rtConstants(frame);
    // How the models are lit, with the grid's summary while it is in use.
    if (frame.placedModels && !frame.placedModels->empty()) {
        state_.lightingText = modelLightingText(preparedLook(frame), lightingChoice().kind, used, state_.lampsWanted);
        if (used)
            state_.lightingText += describeLightGrid(lightGridFacts(grid));
    }
    state_.frameWorldFlag = frame.worldFlags[0];
    state_.viewSamples = std::max(1, frame.samples);
}

void D3D12ModelPass::buildLampGrid(const D3D12ModelFrame& frame)
{
    const float metres = state_.frameBlock.mfDepth[2] > 0 ? state_.frameBlock.mfDepth[2] : 1.0f;
    ModelBlackbody& beams = state_.environment;
    if (frame.beamTable.size() == beams.mbBeam.size() * 4) {
        std::memcpy(beams.mbBeam.data(), frame.beamTable.data(), sizeof beams.mbBeam);
        // Each cell between table points: per zone, its value at the four corners.
        constexpr size_t columns = 13;
        for (size_t row = 0; row + 1 < 21; ++row)
            for (size_t column = 0; column + 1 < columns; ++column)
                for (size_t zone = 0; zone < 4; ++zone)
                    beams.mbBeamCell[(row * (columns - 1) + column) * 4 + zone] = {
                        beams.mbBeam[row * columns + column][zone], beams.mbBeam[row * columns + column + 1][zone],
                        beams.mbBeam[(row + 1) * columns + column][zone],
                        beams.mbBeam[(row + 1) * columns + column + 1][zone]};
        const float angle = frame.beamAngle * 0.017453292f;
        beams.mbBeamHead = {std::cos(angle), std::sin(angle), frame.beamAngle < 0 ? 1.0f : 0.0f, 0.0f};
    }
    bool staticUsed = false;
    state_.movingList.clear();
    if (frame.emittersWanted && frame.placedModels && !frame.placedModels->empty()) {
        const size_t count = std::min(frame.placedModels->size(), size_t(kModelSlots));
        std::vector<EmitterPlacement> models(count);
        for (size_t i = 0; i < count; ++i) {
            const PlacedModelView& p = (*frame.placedModels)[i];
            models[i] = {p.asset ? p.asset->emitterRows : std::span<const float>{}, p.position, p.basis, p.scale};
            state_.emitterKeys[i] = emitterKey(models[i], frame.emitterLeast);
            state_.placeKeys[i] = state_.emitterKeys[i] != 0 ? placeKey(models[i]) : 0;
        }
        const std::span<uint8_t> classes(state_.emitterClasses.data(), count);
        const bool changed = state_.emitterSets.classify({state_.emitterKeys.data(), count},
                                                         {state_.placeKeys.data(), count}, classes);
        if (changed || state_.emitterSets.setHash() != state_.staticListVersion) {
            gatherEmitters(models, kModelSlots, frame.emitterLeast, state_.staticList, classes, 1);
            state_.staticListVersion = state_.emitterSets.setHash();
        }
        gatherEmitters(models, kModelSlots, frame.emitterLeast, state_.movingList, classes, 2);
        staticUsed = state_.staticListVersion != 0 && !state_.staticList.empty();
    }
    LampGridInputs in;
    if (staticUsed) {
        in.staticEmitters = state_.staticList;
        in.staticVersion = state_.staticListVersion;
    }
    in.movingEmitters = state_.movingList;
    in.lamps = frame.lamps;
    in.camera = frame.eye;
    in.lightScale = state_.frameBlock.mfShow[1] * 3.1415927f;
    in.reachCap = frame.lampReachMetres > 0 ? frame.lampReachMetres / metres : 0.0f;
    in.firstCellSize = 15.0f / metres;
    in.beamAngle = frame.beamAngle;
    in.profiles = frame.lampTables;
    LampGrid& grid = state_.grid;
    grid.build(in, state_.staticEmitters);
    const bool holds = grid.stats.lamps > 0 || grid.stats.emitters > 0;
    state_.gridInUse = holds && grid.cellsX > 0 && grid.cellsZ > 0 &&
                       stageArray(lampArrays_[0], grid.rows.data(), uint32_t(grid.rows.size())) &&
                       stageArray(lampArrays_[1], grid.cells.data(), uint32_t(grid.cells.size())) &&
                       stageArray(lampArrays_[2], grid.index.data(), uint32_t(grid.index.size() / 4));
}

RtSwitches D3D12ModelPass::rtSwitches() const
{
    RtSwitches rt;
    rt.topLevelReady = rays_.topLevels.ready();
    const int32_t ao = rayIndex("psAoRt");
    const int32_t probes = rayIndex("csGiProbes");
    rt.occlusionProgram = ao >= 0 && programs_.ray(size_t(ao)) != nullptr;
    rt.probeProgram = probes >= 0 && programs_.ray(size_t(probes)) != nullptr;
    rt.geometryTable = rays_.rows.tableReady();
    rt.tableFirst = rays_.rows.tableFirst();
    rt.groundInRays = rays_.rows.worldTables();
    rt.groundViews = rays_.rows.groundEntries();
    rt.worldInTopLevel = rays_.topLevels.worldBuilt();
    rt.forestInTopLevel = rays_.rows.forestTables();
    const std::array<uint32_t, 4>& forest = rays_.rows.forestEntries();
    rt.forestViews = forest;
    rt.forestSecondView = forest[3] != 0;
    return rt;
}

void D3D12ModelPass::rtConstants(const D3D12ModelFrame& frame)
{
    RtSwitches rt = rtSwitches();
    handOverSwitches(frame.world, rt);
    // Walked in software, the ground's maps are bound by register, not named in a table.
    const bool softGround = frame.softwareRays && frame.world.groundTraced;
    if (frame.softwareRays)
        rt.groundInRays = softGround;
    rays_.softGroundHeight = softGround ? frame.world.groundHeight : nullptr;
    rays_.softGroundColour = softGround ? frame.world.groundColour : nullptr;
    rays_.softWorld = frame.softwareRays ? frame.world.worldTree : nullptr;
    rays_.softWorldTriangles = rays_.softWorld ? frame.world.worldTriangles : 0;
    rays_.softForest = frame.softwareRays ? frame.world.forestTree : nullptr;
    rays_.softForestTrees = rays_.softForest ? frame.world.forestTrees : 0;
    for (D3D12Texture* map : {rays_.softGroundHeight, rays_.softGroundColour})
        if (map)
            gpu_->transition(*map, d3d12_state::shaderRead);
    // The near-building test is armed while the world's buildings are in the top level.
    if (const WorldBoxGrid* grid = frame.world.buildingGrid) {
        rt.buildingQueryArmed = rays_.topLevels.buildingInstances() > 0;
        rt.buildingQuery = [this, grid] { return rays_.topLevels.nearBuilding(grid, state_.frameBlock.mfAo[0]); };
    }
    writeRtConstants(frame, state_.lighting, state_.lookFlags, rt, state_.frameBlock);
    // Walked in software the occlusion takes the world's whole tree; the frames a building
    // stood within its reach of a model are still counted, as the report tells them.
    if (frame.softwareRays && rays_.softWorld && frame.world.buildingGrid && state_.frameBlock.mfRt[2] > 0)
        static_cast<void>(rays_.topLevels.nearBuilding(frame.world.buildingGrid, state_.frameBlock.mfAo[0]));
}

} // namespace qv
