// The advanced world drawn into the frame's scene targets: the near and far groups of
// patches, buildings, the city and the forest, with the depth prepasses and the stencil
// mask passes that modern.depth asks for, and the per-object routines the shadow cascades
// draw with too.
#include "render/d3d11/d3d11_ground.h"
#include "render/d3d11/d3d11_impl.h"
#include "render/d3d11/ground/world_pass_tables.h"
#include "world/ground/terrain_stage.h"
#include "world/terrain/terrain_ground.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace qv {

namespace gfx = plat::gfx;

namespace {

using Span = GpuTiming::Span;

gfx::D3d11Shader* program(const D3D11Ground& w, WorldProgram which)
{
    return w.programs[size_t(which)].get();
}

float passMode(bool shadow, bool far)
{
    return shadow ? 2.0f : far ? 1.0f : 0.0f;
}

// The shader resources 4..47, 50, 54..56, 60..74 and 79 the world leaves bound, let go.
void unbindWorldViews(gfx::D3d11Context& context)
{
    std::array<gfx::D3d11ShaderResourceView*, 44> none{};
    for (gfx::ShaderStage stage : {gfx::ShaderStage::Vertex, gfx::ShaderStage::Pixel}) {
        context.setShaderResources(stage, 4, 44, none.data());
        context.setShaderResources(stage, 50, 1, none.data());
        context.setShaderResources(stage, 54, 3, none.data());
        context.setShaderResources(stage, 79, 1, none.data());
        context.setShaderResources(stage, 60, 15, none.data());
    }
}

} // namespace

bool D3D11Ground::cityDrawable(const D3D11Renderer::Impl& hub) const
{
    const D3D11Ground& w = *this;
    return w.cityUploaded && program(w, WorldProgram::VsCity) && program(w, WorldProgram::PsCity) &&
           hub.scene.terrain && hub.scene.terrain->groundDrawable() && w.cityCells.view;
}

void D3D11Ground::setWorldDepth(D3D11Renderer::Impl& hub, int32_t stencil, uint32_t depthMode)
{
    const size_t index = size_t(3 * stencil) + depthMode;
    hub.context->setDepthStencilState(index < hub.depthStates.size() ? hub.depthStates[index].get() : nullptr,
                                      uint32_t(stencil));
}

void D3D11Ground::setPassConstants(D3D11Renderer::Impl& hub, float mode, float cascade, float flag, uint32_t base)
{
    const std::array<float, 16> block{mode, cascade, flag, float(base), 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    hub.uploadBuffer(passBlock.get(), block.data(), sizeof block);
}

void D3D11Ground::setPartPassConstants(D3D11Renderer::Impl& hub, float mode, float cascade, float flag,
                                       std::array<uint32_t, 2> part)
{
    const std::array<float, 16> block{mode, cascade,        flag,           0, 0, 0, 0, 0, 0, 0, 0,
                                      0,    float(part[0]), float(part[1]), 0, 0};
    hub.uploadBuffer(passBlock.get(), block.data(), sizeof block);
}

bool D3D11Ground::drawWorld(D3D11Renderer::Impl& hub)
{
    D3D11Ground& w = *this;
    D3D11Ground::Passes& p = w.passes;
    if (!p.worldDrawable || !hub.scene.terrain)
        return false;
    const TerrainStage& stage = *hub.scene.terrain;
    uploadWorldLists(hub);
    cullFoliageIfStale(hub);
    tally.patchDraws = tally.buildingDraws = tally.forestDraws = tally.maskedDraws = 0;
    hub.gpuTiming.probe("ground start");
    bindWorldResources(hub, false);
    hub.context->setRasterizerState(w.rasterizers[0].get());
    p.stencil = stage.groundPrimitives > 0 && stage.flaggedPrimitives == stage.groundPrimitives ? 1 : 0;
    p.depthMode = hub.options.depth ? 1 : 0;
    setWorldDepth(hub, p.stencil, p.depthMode);
    hub.context->setBlendState(hub.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
    const DisplayMap::Viewport view = hub.frameMap.viewport();
    const gfx::D3d11Viewport viewport{view.x, view.y, view.width, view.height, 0, 1};
    hub.context->setViewports(1, &viewport);
    const DisplayMap::TargetRect area = hub.frameMap.toTargetRect(stage.x0, stage.y0, stage.x1 + 1, stage.y1 + 1);
    const gfx::D3d11Rect scissor{area.left, area.top, area.right, area.bottom};
    hub.context->setScissorRects(1, &scissor);
    tally.trafficInstances = 0;
    drawNearPass(hub);
    drawFarPass(hub);
    if (hub.options.depth)
        p.depthHoldsWorld = true;
    unbindWorldViews(*hub.context);
    ++tally.worldFrames;
    return true;
}

void D3D11Ground::drawNearPass(D3D11Renderer::Impl& hub)
{
    D3D11Ground::Passes& p = passes;
    const bool diagnostic = hub.options.terrainShow != 0;
    if (hub.options.depth && hub.options.treePrepass && !diagnostic) {
        hub.gpuTiming.beginSpan(Span::ForestDepth);
        drawForest(hub, GroundPass::nearDepth());
        hub.gpuTiming.endSpan(Span::ForestDepth);
    }
    if (hub.options.depth && hub.options.terrainCity && hub.scene.terrain->cityDrawable() && cityDrawable(hub)) {
        hub.gpuTiming.beginSpan(Span::CityDepth);
        const uint64_t masked = tally.maskedDraws;
        hub.context->setBlendState(hub.noColourBlend.get(), nullptr, 0xFFFFFFFF);
        drawCity(hub, GroundPass::nearDepth());
        hub.context->setBlendState(hub.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
        tally.maskedDraws = masked;
        hub.gpuTiming.endSpan(Span::CityDepth);
    }
    drawPatches(hub, GroundPass::nearColour());
    drawBuildings(hub, GroundPass::nearColour());
    drawCity(hub, GroundPass::nearColour().withStencil(p.stencil));
    hub.gpuTiming.beginSpan(Span::TerrainFoliage);
    drawForest(hub, GroundPass::nearColour());
    hub.gpuTiming.endSpan(Span::TerrainFoliage);
    if (!hub.options.depth || p.stencil != 0)
        return;
    setWorldDepth(hub, 1, 2);
    hub.context->setBlendState(hub.noColourBlend.get(), nullptr, 0xFFFFFFFF);
    drawPatches(hub, GroundPass::nearMask());
    drawBuildings(hub, GroundPass::nearMask());
    drawCity(hub, GroundPass::nearMask().withStencil(p.stencil));
    drawForest(hub, GroundPass::nearMask());
    hub.context->setBlendState(hub.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
    setWorldDepth(hub, p.stencil, p.depthMode);
}

void D3D11Ground::drawFarPass(D3D11Renderer::Impl& hub)
{
    D3D11Ground::Passes& p = passes;
    drawPatches(hub, GroundPass::farColour());
    drawCity(hub, GroundPass::farColour().withStencil(p.stencil));
    if (!hub.options.depth || p.stencil != 0)
        return;
    setWorldDepth(hub, 1, 2);
    hub.context->setBlendState(hub.noColourBlend.get(), nullptr, 0xFFFFFFFF);
    drawPatches(hub, GroundPass::farMask());
    drawCity(hub, GroundPass::farMask().withStencil(p.stencil));
    hub.context->setBlendState(hub.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
    setWorldDepth(hub, p.stencil, p.depthMode);
}

void D3D11Ground::drawPatches(D3D11Renderer::Impl& hub, const GroundPass& pass)
{
    D3D11Ground& w = *this;
    const TerrainStage& stage = *hub.scene.terrain;
    const uint32_t cascade = uint32_t(pass.cascade);
    hub.context->setInputLayout(w.terrainLayout.get());
    hub.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsPatch));
    hub.context->setShader(gfx::ShaderStage::Pixel, program(w, pass.shadow ? WorldProgram::PsPatchShadow
                                                               : pass.mask ? WorldProgram::PsPatchStencil
                                                                           : WorldProgram::PsPatch));
    const float mode = passMode(pass.shadow, pass.far);
    for (const PatchBatch& batch :
         patchBatches(stage.patches, stage.casterBits, pass.far, pass.shadow ? pass.cascade : -1)) {
        const D3D11Ground::PatchMesh& mesh = w.patchMeshes[batch.level];
        if (!mesh.vertices || !mesh.indices || mesh.indexCount == 0)
            continue;
        gfx::D3d11Buffer* vertices[] = {mesh.vertices.get()};
        const uint32_t stride = 12, offset = 0;
        hub.context->setVertexBuffers(0, 1, vertices, &stride, &offset);
        hub.context->setIndexBuffer(mesh.indices.get(), DXGI_FORMAT_R32_UINT, 0);
        setPassConstants(hub, mode, pass.mask ? -1.0f : float(cascade), 0, batch.first);
        hub.context->drawIndexedInstanced(mesh.indexCount, batch.count, 0, 0, 0);
        ++(pass.mask ? tally.maskedDraws : tally.patchDraws);
        hub.gpuTiming.probe(passProbeLabel(pass.shadow, pass.far, pass.mask, cascade, "patches", int(batch.level)));
    }
}

void D3D11Ground::drawBuildings(D3D11Renderer::Impl& hub, const GroundPass& pass)
{
    D3D11Ground& w = *this;
    const TerrainStage& stage = *hub.scene.terrain;
    if (!w.buildings[0].view || w.buildingOrder.empty() || w.buildingCount == 0 || stage.constants.tDetail[3] < 0.5f)
        return;
    const uint32_t cascade = uint32_t(pass.cascade);
    hub.context->setInputLayout(nullptr);
    hub.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsBuilding));
    hub.context->setShader(gfx::ShaderStage::Pixel, program(w, pass.shadow ? WorldProgram::PsBuildingShadow
                                                               : pass.mask ? WorldProgram::PsBuildingStencil
                                                                           : WorldProgram::PsBuilding));
    setPassConstants(hub, passMode(pass.shadow, pass.far), float(cascade), 0, 0);
    hub.context->drawInstanced(w.buildingCount, uint32_t(w.buildingOrder.size()), 0, 0);
    ++(pass.mask ? tally.maskedDraws : tally.buildingDraws);
    hub.gpuTiming.probe(passProbeLabel(pass.shadow, pass.far, pass.mask, cascade, "buildings", -1));
}

void D3D11Ground::drawCity(D3D11Renderer::Impl& hub, const GroundPass& pass)
{
    D3D11Ground& w = *this;
    const TerrainStage& stage = *hub.scene.terrain;
    const uint32_t variant = pass.cityVariant();
    const uint32_t cascade = uint32_t(pass.cascade);
    const std::vector<CityStep> steps = cityStepsFor(variant, cascade);
    const bool drawable = cityDrawable(hub);
    // The mask and the depth pre-pass write no colour, and neither counts as a colour draw.
    const bool colourless = pass.mask || pass.depth;
    const bool timed = variant == 0 && drawable;
    const bool marking = pass.stencil >= 0 && pass.stencil != 1 && !pass.shadow && !colourless;
    const float mode = passMode(pass.shadow, pass.far);
    constexpr std::array<Span, 3> spans{Span::CityBuildings, Span::CityStructures, Span::CityTraffic};
    for (size_t i = 0; i < steps.size(); ++i) {
        const CityStep& step = steps[i];
        if (timed && (i == 0 || steps[i - 1].kind != step.kind))
            hub.gpuTiming.beginSpan(spans[step.kind]);
        if (marking)
            setWorldDepth(hub, step.kind == 2 ? pass.stencil : 1, w.passes.depthMode);
        const uint32_t part = std::min(step.part, 6u);
        if (step.kind == 0 && drawable && stage.cityGroups[part].instances != 0 && w.cityIndices[step.mesh]) {
            const CityDrawGroup& group = stage.cityGroups[part];
            hub.context->setInputLayout(nullptr);
            hub.context->setIndexBuffer(w.cityIndices[step.mesh].get(), DXGI_FORMAT_R16_UINT, 0);
            hub.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsCity));
            hub.context->setShader(gfx::ShaderStage::Pixel,
                                   pass.shadow || colourless ? nullptr : program(w, WorldProgram::PsCity));
            setPartPassConstants(hub, mode, float(cascade), 0, {group.first, group.records});
            hub.context->drawIndexedInstanced(w.cityIndexCounts[step.mesh], group.instances, 0, 0, 0);
            ++(colourless ? tally.maskedDraws : tally.cityPartDraws);
        } else if (step.kind == 1) {
            drawStructures(hub, stage.structureRanges[cityStructureList(variant, cascade)], pass);
        } else if (step.kind == 2) {
            const CityDrawGroup& cars = stage.cityGroups[kCityCars];
            gfx::D3d11ShaderResourceView* carView = w.cityViews[67 - 60].get();
            if (drawable && program(w, WorldProgram::VsCar) && program(w, WorldProgram::PsCar) && carView &&
                w.cityIndices[2] && cars.instances != 0) {
                hub.context->setInputLayout(nullptr);
                hub.context->setIndexBuffer(w.cityIndices[2].get(), DXGI_FORMAT_R16_UINT, 0);
                hub.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsCar));
                hub.context->setShader(gfx::ShaderStage::Pixel, program(w, WorldProgram::PsCar));
                setPartPassConstants(hub, 0, 0, 0, {cars.first, cars.records});
                hub.context->drawIndexedInstanced(w.cityIndexCounts[2], cars.instances, 0, 0, 0);
                tally.trafficInstances = cars.instances;
            }
        }
        if (timed && (i + 1 == steps.size() || steps[i + 1].kind != step.kind))
            hub.gpuTiming.endSpan(spans[step.kind]);
    }
    if (marking && !steps.empty())
        setWorldDepth(hub, pass.stencil, w.passes.depthMode);
    if (!steps.empty() && drawable)
        hub.gpuTiming.probe(
            passProbeLabel(pass.shadow, pass.far, pass.mask, cascade, pass.depth ? "city depth" : "city", -1));
}

void D3D11Ground::drawStructures(D3D11Renderer::Impl& hub, const std::vector<std::array<uint32_t, 2>>& list,
                                 const GroundPass& pass)
{
    D3D11Ground& w = *this;
    if (!cityDrawable(hub) || !program(w, WorldProgram::VsStruct) || !program(w, WorldProgram::PsStruct) ||
        w.cityStructures == 0 || list.empty())
        return;
    const bool colourless = pass.shadow || pass.mask || pass.depth;
    hub.context->setInputLayout(nullptr);
    hub.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsStruct));
    hub.context->setShader(gfx::ShaderStage::Pixel, colourless ? nullptr : program(w, WorldProgram::PsStruct));
    for (const auto& [first, count] : list) {
        if (uint64_t(first) + count > w.cityStructures)
            continue;
        setPassConstants(hub, passMode(pass.shadow, pass.far), float(pass.cascade), 0, first);
        hub.context->draw(count, 0);
        if (!pass.mask && !pass.depth)
            ++tally.structureDraws;
    }
}

void D3D11Ground::drawForest(D3D11Renderer::Impl& hub, const GroundPass& pass)
{
    D3D11Ground& w = *this;
    const TerrainStage& stage = *hub.scene.terrain;
    if (!w.arguments || !w.culledRead || !w.fMeshView || !w.forestCells.view || !w.placements[0].view ||
        stage.constants.tFoliageMap[3] <= 0)
        return;
    bindForestResources(hub);
    hub.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsFoliage));
    hub.context->setShader(gfx::ShaderStage::Pixel, program(w, pass.shadow  ? WorldProgram::PsFoliageShadow
                                                               : pass.mask  ? WorldProgram::PsFoliageStencil
                                                               : pass.depth ? WorldProgram::PsFoliageDepth
                                                                            : WorldProgram::PsFoliage));
    if (!pass.shadow) {
        hub.context->setRasterizerState(w.rasterizers[1].get());
        if (w.foliageBlends[0] && w.foliageBlends[1])
            hub.context->setBlendState(w.foliageBlends[pass.mask || pass.depth ? 1 : 0].get(), nullptr, 0xFFFFFFFF);
    }
    const auto count = [&](bool drawn) {
        if (drawn)
            ++(pass.mask ? tally.maskedDraws : tally.forestDraws);
    };
    for (uint32_t subset :
         pass.shadow ? std::span<const uint32_t>(kForestShadowParts) : std::span<const uint32_t>(kForestColourParts))
        count(drawForestSubset(hub, subset, pass));
    if (!pass.shadow) {
        hub.context->setRasterizerState(w.rasterizers[0].get());
        hub.context->setBlendState(pass.mask ? hub.noColourBlend.get() : hub.consoleBlend[0].get(), nullptr,
                                   0xFFFFFFFF);
    }
    hub.gpuTiming.probe(passProbeLabel(pass.shadow, false, pass.mask, uint32_t(pass.cascade),
                                       pass.depth ? "forest depth" : "forest", -1));
}

bool D3D11Ground::drawForestSubset(D3D11Renderer::Impl& hub, uint32_t subset, const GroundPass& pass)
{
    D3D11Ground& w = *this;
    const ForestSubset& s = kForestSubsets[subset];
    if (w.meshTable[2 + s.part][s.mesh] == 0)
        return false;
    if (pass.colour()) {
        const bool far = s.bucket == 3 && w.stand.captured && hub.options.canopyCapture && hub.options.terrainShow == 0;
        hub.context->setShader(gfx::ShaderStage::Pixel,
                               program(w, far ? WorldProgram::PsFoliageFar : WorldProgram::PsFoliage));
    }
    drawForestPart(hub, subset, pass);
    return true;
}

} // namespace qv
