// The city's passes: each kind of city pass walks its parts (the city's meshes at a level,
// the stage's structures, the cars) with the ground's per-draw block at b5, timed in the
// city's three spans on the near colour pass, and marking the stencil where the view's
// record does not.
#include "render/d3d12/ground/d3d12_city.h"

#include "render/d3d12/device/d3d12_device_door.h"
#include "render/d3d12/ground/d3d12_terrain.h"
#include "render/d3d12/pipelines/d3d12_pipelines_door.h"
#include "render/pass_prep/city_steps.h"
#include "render/pass_prep/ground_pass.h"
#include "render/pass_prep/pass_probe_label.h"
#include "render/present/gpu_timing.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>

namespace qv {

namespace {

using Span = GpuTiming::Span;

// The city's programs in their table.
enum CityProgram : size_t { VsCity = 0, PsCity = 1, VsStruct = 2, PsStruct = 3, VsCar = 4, PsCar = 5 };

constexpr size_t kCarList = 2;

float passCode(bool cascadePass, bool far)
{
    return cascadePass ? 2.0f : far ? 1.0f : 0.0f;
}

void passBlock(D3D12Gpu& gpu, D3D12DrawState& state, const std::array<float, 16>& block)
{
    state.constants[D3D12Terrain::kPassSlot] = gpu.uploadConstants(block.data(), sizeof block, 256);
}

// The programs of a city draw; the vertices are read from t74 by their index, so no input
// layout is bound.
void usePrograms(D3D12DrawState& state, const D3D12Program* vertex, const D3D12Program* pixel)
{
    state.vertexProgram = vertex;
    state.desc.vertexProgram = vertex->id;
    state.desc.inputLayout = 0;
    state.pixelAsked = pixel;
}

void useIndexList(D3D12DrawState& state, const D3D12Texture& list, DXGI_FORMAT format = DXGI_FORMAT_R16_UINT)
{
    state.indexBuffer = {list.resource->GetGPUVirtualAddress(), UINT(list.byteSize), format};
}

} // namespace

bool D3D12City::drawable(const TerrainStage& stage) const
{
    return deviceObjectsMade && holdsCity() && stage.groundDrawable();
}

bool D3D12City::draw(D3D12Gpu& gpu, D3D12DrawState& state, const TerrainStage& stage, GpuTiming* timing,
                     const GroundPass& pass, const D3D12_DEPTH_STENCIL_DESC& view,
                     const D3D12_DEPTH_STENCIL_DESC& marking, uint64_t& depthDraws)
{
    const uint32_t kind = pass.cityVariant();
    const uint32_t cascade = uint32_t(pass.cascade);
    const bool depthOnly = pass.mask || pass.depth;
    const bool far = pass.far;
    const int stencil = pass.stencil;
    const std::vector<CityStep> steps = cityStepsFor(kind, cascade);
    const bool canDraw = drawable(stage);
    const bool cascadePass = pass.shadow;
    const bool timed = kind == 0 && !depthOnly && timing && canDraw;
    const bool marks = stencil == 0 && !depthOnly && !cascadePass;
    constexpr std::array<Span, 3> spans{Span::CityBuildings, Span::CityStructures, Span::CityTraffic};
    for (size_t i = 0; i < steps.size(); ++i) {
        const CityStep& step = steps[i];
        if (timed && (i == 0 || steps[i - 1].kind != step.kind))
            timing->beginSpan(spans[step.kind]);
        if (marks) {
            const bool cars = step.kind == 2;
            state.depthStencil = cars ? view : marking;
            state.stencilRef = cars ? uint32_t(stencil) : 1;
        }
        if (step.kind == 0)
            drawMeshes(gpu, state, stage, step.part, step.mesh, cascadePass, cascade, depthOnly, far, depthDraws);
        else if (step.kind == 1)
            drawStructures(gpu, state, stage, stage.structureRanges[cityStructureList(kind, cascade)], cascadePass,
                           cascade, depthOnly, far);
        else
            drawCars(gpu, state, stage);
        if (timed && (i + 1 == steps.size() || steps[i + 1].kind != step.kind))
            timing->endSpan(spans[step.kind]);
    }
    if (marks && !steps.empty()) {
        state.depthStencil = view;
        state.stencilRef = uint32_t(stencil);
    }
    if (timing && timing->probesOn() && canDraw)
        timing->probe(
            passProbeLabel(cascadePass, far, depthOnly && kind != 5, cascade, kind == 5 ? "city depth" : "city", -1));
    return canDraw && !steps.empty();
}

void D3D12City::drawMeshes(D3D12Gpu& gpu, D3D12DrawState& state, const TerrainStage& stage, uint32_t level,
                           uint32_t list, bool cascadePass, uint32_t cascade, bool depthOnly, bool far,
                           uint64_t& depthDraws)
{
    const CityDrawGroup& group = stage.cityGroups[std::min(level, 6u)];
    const bool colour = !cascadePass && !depthOnly;
    if (!drawable(stage) || group.instances == 0 || list >= indexLists.size() || !indexLists[list].resource ||
        !programs[VsCity] || (colour && !programs[PsCity]))
        return;
    usePrograms(state, programs[VsCity], colour ? programs[PsCity] : nullptr);
    useIndexList(state, indexLists[list]);
    passBlock(gpu, state,
              {passCode(cascadePass, far), float(cascade), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, float(group.first),
               float(group.records), 0, 0});
    if (!state.drawIndexed(indexCounts[list], group.instances, 0, 0, 0))
        ++refusedDraws;
    ++(depthOnly ? depthDraws : colourDraws);
}

void D3D12City::drawStructures(D3D12Gpu& gpu, D3D12DrawState& state, const TerrainStage& stage,
                               const std::vector<std::array<uint32_t, 2>>& list, bool cascadePass, uint32_t cascade,
                               bool depthOnly, bool far)
{
    if (!drawable(stage) || structureCount == 0 || !structureIndices.resource || !programs[VsStruct] ||
        !programs[PsStruct] || list.empty())
        return;
    usePrograms(state, programs[VsStruct], cascadePass || depthOnly ? nullptr : programs[PsStruct]);
    useIndexList(state, structureIndices, DXGI_FORMAT_R32_UINT);
    passBlock(gpu, state, {passCode(cascadePass, far), float(cascade), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    for (const auto& [first, count] : list) {
        if (uint64_t(first) + count > structureCount)
            continue;
        if (!state.drawIndexed(count, 1, first, 0, 0))
            ++refusedDraws;
        if (!depthOnly)
            ++structureDraws;
    }
}

void D3D12City::drawCars(D3D12Gpu& gpu, D3D12DrawState& state, const TerrainStage& stage)
{
    carsDrawn = 0;
    const CityDrawGroup& cars = stage.cityGroups[kCityCars];
    if (!drawable(stage) || !programs[VsCar] || !programs[PsCar] || !indexLists[kCarList].resource ||
        cars.instances == 0)
        return;
    usePrograms(state, programs[VsCar], programs[PsCar]);
    useIndexList(state, indexLists[kCarList]);
    passBlock(gpu, state, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, float(cars.first), float(cars.records), 0, 0});
    if (!state.drawIndexed(indexCounts[kCarList], cars.instances, 0, 0, 0))
        ++refusedDraws;
    carsDrawn = cars.instances;
}

void D3D12Terrain::createCityIndexLists(D3D12Gpu& gpu)
{
    city_.createIndexLists(gpu, programs_ ? programs_->city : std::array<const D3D12Program*, 6>{});
}

bool D3D12Terrain::drawCity(D3D12Gpu& gpu, D3D12DrawState& state, const GroundFrame& frame, const GroundPass& pass)
{
    if (!frame.stage)
        return false;
    useShadingRateImage(pass.colour());
    return city_.draw(gpu, state, *frame.stage, frame.timing, pass, frame.view, frame.mask,
                      counts_.frame.cityDepthDraws);
}

void D3D12Terrain::checkCityReady(TerrainStage& stage)
{
    const std::array<const D3D12Program*, 6>& p = city_.programs;
    cityDrawReadiness(city_.readiness, deviceObjectsMade_ && onDevice_, p[VsCity] && p[PsCity],
                      p[VsStruct] && p[PsStruct], city_.structureCount != 0, city_.holdsCity(),
                      programs_ ? programs_->cityReason : std::string(), city_.reason);
    stage.cityReady = city_.readiness.ready;
    stage.cityNotReadyReason = city_.readiness.reason;
}

} // namespace qv
