// The advanced world drawn into the frame's scene targets: the near and far groups of
// patches, buildings, the city and the forest, with the depth prepasses and the stencil
// mask passes that modern.depth asks for, and the per-object routines the shadow cascades
// draw with too.
#include "render/d3d11/ground/d3d11_ground.h"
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

gfx::D3d11Shader* program(const D3D11GroundState& w, WorldProgram which)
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

bool D3D11Ground::cityDrawable(const D3D11GroundFace& face) const
{
    const D3D11Ground& w = *this;
    return w.cityUploaded && program(w, WorldProgram::VsCity) && program(w, WorldProgram::PsCity) &&
           face.scene.terrain && face.scene.terrain->groundDrawable() && w.cityCells.view;
}

void D3D11Ground::setWorldDepth(const D3D11GroundFace& face, int32_t stencil, uint32_t depthMode)
{
    const size_t index = size_t(3 * stencil) + depthMode;
    face.context->setDepthStencilState(index < face.depthStates.size() ? face.depthStates[index].get() : nullptr,
                                       uint32_t(stencil));
}

void D3D11Ground::setPassConstants(const D3D11GroundFace& face, float mode, float cascade, float flag, uint32_t base)
{
    const std::array<float, 16> block{mode, cascade, flag, float(base), 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    face.uploadBuffer(passBlock.get(), block.data(), sizeof block);
}

void D3D11Ground::setPartPassConstants(const D3D11GroundFace& face, float mode, float cascade, float flag,
                                       std::array<uint32_t, 2> part)
{
    const std::array<float, 16> block{mode, cascade,        flag,           0, 0, 0, 0, 0, 0, 0, 0,
                                      0,    float(part[0]), float(part[1]), 0, 0};
    face.uploadBuffer(passBlock.get(), block.data(), sizeof block);
}

bool D3D11Ground::drawWorld(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    D3D11Ground::Passes& p = w.passes;
    if (!p.worldDrawable || !face.scene.terrain)
        return false;
    const TerrainStage& stage = *face.scene.terrain;
    uploadWorldLists(face);
    cullFoliageIfStale(face);
    tally.patchDraws = tally.buildingDraws = tally.forestDraws = tally.maskedDraws = 0;
    face.gpuTiming.probe("ground start");
    bindWorldResources(face, false);
    face.context->setRasterizerState(w.rasterizers[0].get());
    p.stencil = stage.groundPrimitives > 0 && stage.flaggedPrimitives == stage.groundPrimitives ? 1 : 0;
    p.depthMode = face.options.depth ? 1 : 0;
    setWorldDepth(face, p.stencil, p.depthMode);
    face.context->setBlendState(face.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
    const DisplayMap::Viewport view = face.frameMap.viewport();
    const gfx::D3d11Viewport viewport{view.x, view.y, view.width, view.height, 0, 1};
    face.context->setViewports(1, &viewport);
    // The projection's clip is the title's drawing area's own; the ground is drawn where that
    // area lies in video memory, which moves with the buffer the title draws into.
    const DisplayMap::TargetRect area = face.frameMap.toTargetRect(
        stage.offsetX + stage.x0, stage.offsetY + stage.y0, stage.offsetX + stage.x1 + 1, stage.offsetY + stage.y1 + 1);
    const gfx::D3d11Rect scissor{area.left, area.top, area.right, area.bottom};
    face.context->setScissorRects(1, &scissor);
    tally.trafficInstances = 0;
    drawNearPass(face);
    drawFarPass(face);
    if (face.options.depth)
        p.depthHoldsWorld = true;
    unbindWorldViews(*face.context);
    ++tally.worldFrames;
    return true;
}

void D3D11Ground::drawNearPass(const D3D11GroundFace& face)
{
    D3D11Ground::Passes& p = passes;
    const bool diagnostic = face.options.terrainShow != 0;
    if (face.options.depth && face.options.treePrepass && !diagnostic) {
        face.gpuTiming.beginSpan(Span::ForestDepth);
        drawForest(face, GroundPass::nearDepth());
        face.gpuTiming.endSpan(Span::ForestDepth);
    }
    if (face.options.depth && face.options.terrainCity && face.scene.terrain->cityDrawable() && cityDrawable(face)) {
        face.gpuTiming.beginSpan(Span::CityDepth);
        const uint64_t masked = tally.maskedDraws;
        face.context->setBlendState(face.noColourBlend.get(), nullptr, 0xFFFFFFFF);
        drawCity(face, GroundPass::nearDepth());
        face.context->setBlendState(face.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
        tally.maskedDraws = masked;
        face.gpuTiming.endSpan(Span::CityDepth);
    }
    drawPatches(face, GroundPass::nearColour());
    drawBuildings(face, GroundPass::nearColour());
    drawCity(face, GroundPass::nearColour().withStencil(p.stencil));
    face.gpuTiming.beginSpan(Span::TerrainFoliage);
    drawForest(face, GroundPass::nearColour());
    face.gpuTiming.endSpan(Span::TerrainFoliage);
    if (!face.options.depth || p.stencil != 0)
        return;
    setWorldDepth(face, 1, 2);
    face.context->setBlendState(face.noColourBlend.get(), nullptr, 0xFFFFFFFF);
    drawPatches(face, GroundPass::nearMask());
    drawBuildings(face, GroundPass::nearMask());
    drawCity(face, GroundPass::nearMask().withStencil(p.stencil));
    drawForest(face, GroundPass::nearMask());
    face.context->setBlendState(face.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
    setWorldDepth(face, p.stencil, p.depthMode);
}

void D3D11Ground::drawFarPass(const D3D11GroundFace& face)
{
    D3D11Ground::Passes& p = passes;
    drawPatches(face, GroundPass::farColour());
    drawCity(face, GroundPass::farColour().withStencil(p.stencil));
    if (!face.options.depth || p.stencil != 0)
        return;
    setWorldDepth(face, 1, 2);
    face.context->setBlendState(face.noColourBlend.get(), nullptr, 0xFFFFFFFF);
    drawPatches(face, GroundPass::farMask());
    drawCity(face, GroundPass::farMask().withStencil(p.stencil));
    face.context->setBlendState(face.consoleBlend[0].get(), nullptr, 0xFFFFFFFF);
    setWorldDepth(face, p.stencil, p.depthMode);
}

void D3D11Ground::drawPatches(const D3D11GroundFace& face, const GroundPass& pass)
{
    D3D11Ground& w = *this;
    const TerrainStage& stage = *face.scene.terrain;
    const uint32_t cascade = uint32_t(pass.cascade);
    face.context->setInputLayout(w.terrainLayout.get());
    face.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsPatch));
    face.context->setShader(gfx::ShaderStage::Pixel, program(w, pass.shadow ? WorldProgram::PsPatchShadow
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
        face.context->setVertexBuffers(0, 1, vertices, &stride, &offset);
        face.context->setIndexBuffer(mesh.indices.get(), DXGI_FORMAT_R32_UINT, 0);
        setPassConstants(face, mode, pass.mask ? -1.0f : float(cascade), 0, batch.first);
        face.context->drawIndexedInstanced(mesh.indexCount, batch.count, 0, 0, 0);
        ++(pass.mask ? tally.maskedDraws : tally.patchDraws);
        face.gpuTiming.probe(passProbeLabel(pass.shadow, pass.far, pass.mask, cascade, "patches", int(batch.level)));
    }
}

void D3D11Ground::drawBuildings(const D3D11GroundFace& face, const GroundPass& pass)
{
    D3D11Ground& w = *this;
    const TerrainStage& stage = *face.scene.terrain;
    if (!w.buildings[0].view || w.buildingOrder.empty() || w.buildingCount == 0 || stage.constants.tDetail[3] < 0.5f)
        return;
    const uint32_t cascade = uint32_t(pass.cascade);
    face.context->setInputLayout(nullptr);
    face.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsBuilding));
    face.context->setShader(gfx::ShaderStage::Pixel, program(w, pass.shadow ? WorldProgram::PsBuildingShadow
                                                                : pass.mask ? WorldProgram::PsBuildingStencil
                                                                            : WorldProgram::PsBuilding));
    setPassConstants(face, passMode(pass.shadow, pass.far), float(cascade), 0, 0);
    face.context->drawInstanced(w.buildingCount, uint32_t(w.buildingOrder.size()), 0, 0);
    ++(pass.mask ? tally.maskedDraws : tally.buildingDraws);
    face.gpuTiming.probe(passProbeLabel(pass.shadow, pass.far, pass.mask, cascade, "buildings", -1));
}

void D3D11Ground::drawCity(const D3D11GroundFace& face, const GroundPass& pass)
{
    D3D11Ground& w = *this;
    const TerrainStage& stage = *face.scene.terrain;
    const uint32_t variant = pass.cityVariant();
    const uint32_t cascade = uint32_t(pass.cascade);
    const std::vector<CityStep> steps = cityStepsFor(variant, cascade);
    const bool drawable = cityDrawable(face);
    // The mask and the depth pre-pass write no colour, and neither counts as a colour draw.
    const bool colourless = pass.mask || pass.depth;
    const bool timed = variant == 0 && drawable;
    const bool marking = pass.stencil >= 0 && pass.stencil != 1 && !pass.shadow && !colourless;
    const float mode = passMode(pass.shadow, pass.far);
    constexpr std::array<Span, 3> spans{Span::CityBuildings, Span::CityStructures, Span::CityTraffic};
    for (size_t i = 0; i < steps.size(); ++i) {
        const CityStep& step = steps[i];
        if (timed && (i == 0 || steps[i - 1].kind != step.kind))
            face.gpuTiming.beginSpan(spans[step.kind]);
        if (marking)
            setWorldDepth(face, step.kind == 2 ? pass.stencil : 1, w.passes.depthMode);
        const uint32_t part = std::min(step.part, 6u);
        if (step.kind == 0 && drawable && stage.cityGroups[part].instances != 0 && w.cityIndices[step.mesh]) {
            const CityDrawGroup& group = stage.cityGroups[part];
            face.context->setInputLayout(nullptr);
            face.context->setIndexBuffer(w.cityIndices[step.mesh].get(), DXGI_FORMAT_R16_UINT, 0);
            face.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsCity));
            face.context->setShader(gfx::ShaderStage::Pixel,
                                    pass.shadow || colourless ? nullptr : program(w, WorldProgram::PsCity));
            setPartPassConstants(face, mode, float(cascade), 0, {group.first, group.records});
            face.context->drawIndexedInstanced(w.cityIndexCounts[step.mesh], group.instances, 0, 0, 0);
            ++(colourless ? tally.maskedDraws : tally.cityPartDraws);
        } else if (step.kind == 1) {
            drawStructures(face, stage.structureRanges[cityStructureList(variant, cascade)], pass);
        } else if (step.kind == 2) {
            const CityDrawGroup& cars = stage.cityGroups[kCityCars];
            gfx::D3d11ShaderResourceView* carView = w.cityViews[67 - 60].get();
            if (drawable && program(w, WorldProgram::VsCar) && program(w, WorldProgram::PsCar) && carView &&
                w.cityIndices[2] && cars.instances != 0) {
                face.context->setInputLayout(nullptr);
                face.context->setIndexBuffer(w.cityIndices[2].get(), DXGI_FORMAT_R16_UINT, 0);
                face.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsCar));
                face.context->setShader(gfx::ShaderStage::Pixel, program(w, WorldProgram::PsCar));
                setPartPassConstants(face, 0, 0, 0, {cars.first, cars.records});
                face.context->drawIndexedInstanced(w.cityIndexCounts[2], cars.instances, 0, 0, 0);
                tally.trafficInstances = cars.instances;
            }
        }
        if (timed && (i + 1 == steps.size() || steps[i + 1].kind != step.kind))
            face.gpuTiming.endSpan(spans[step.kind]);
    }
    if (marking && !steps.empty())
        setWorldDepth(face, pass.stencil, w.passes.depthMode);
    if (!steps.empty() && drawable)
        face.gpuTiming.probe(
            passProbeLabel(pass.shadow, pass.far, pass.mask, cascade, pass.depth ? "city depth" : "city", -1));
}

void D3D11Ground::drawStructures(const D3D11GroundFace& face, const std::vector<std::array<uint32_t, 2>>& list,
                                 const GroundPass& pass)
{
    D3D11Ground& w = *this;
    if (!cityDrawable(face) || !program(w, WorldProgram::VsStruct) || !program(w, WorldProgram::PsStruct) ||
        w.cityStructures == 0 || !w.cityStructureIndices || list.empty())
        return;
    const bool colourless = pass.shadow || pass.mask || pass.depth;
    face.context->setInputLayout(nullptr);
    face.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsStruct));
    face.context->setShader(gfx::ShaderStage::Pixel, colourless ? nullptr : program(w, WorldProgram::PsStruct));
    face.context->setIndexBuffer(w.cityStructureIndices.get(), DXGI_FORMAT_R32_UINT, 0);
    setPassConstants(face, passMode(pass.shadow, pass.far), float(pass.cascade), 0, 0);
    for (const auto& [first, count] : list) {
        if (uint64_t(first) + count > w.cityStructures)
            continue;
        face.context->drawIndexed(count, first, 0);
        if (!pass.mask && !pass.depth)
            ++tally.structureDraws;
    }
}

void D3D11Ground::drawForest(const D3D11GroundFace& face, const GroundPass& pass)
{
    D3D11Ground& w = *this;
    const TerrainStage& stage = *face.scene.terrain;
    if (!w.arguments || !w.culledRead || !w.fMeshView || !w.forestCells.view || !w.placements[0].view ||
        stage.constants.tFoliageMap[3] <= 0)
        return;
    bindForestResources(face);
    face.context->setShader(gfx::ShaderStage::Vertex, program(w, WorldProgram::VsFoliage));
    face.context->setShader(gfx::ShaderStage::Pixel, program(w, pass.shadow  ? WorldProgram::PsFoliageShadow
                                                                : pass.mask  ? WorldProgram::PsFoliageStencil
                                                                : pass.depth ? WorldProgram::PsFoliageDepth
                                                                             : WorldProgram::PsFoliage));
    if (!pass.shadow) {
        face.context->setRasterizerState(w.rasterizers[1].get());
        if (w.foliageBlends[0] && w.foliageBlends[1])
            face.context->setBlendState(w.foliageBlends[pass.mask || pass.depth ? 1 : 0].get(), nullptr, 0xFFFFFFFF);
    }
    const auto count = [&](bool drawn) {
        if (drawn)
            ++(pass.mask ? tally.maskedDraws : tally.forestDraws);
    };
    for (uint32_t subset :
         pass.shadow ? std::span<const uint32_t>(kForestShadowParts) : std::span<const uint32_t>(kForestColourParts))
        count(drawForestSubset(face, subset, pass));
    if (!pass.shadow) {
        face.context->setRasterizerState(w.rasterizers[0].get());
        face.context->setBlendState(pass.mask ? face.noColourBlend.get() : face.consoleBlend[0].get(), nullptr,
                                    0xFFFFFFFF);
    }
    face.gpuTiming.probe(passProbeLabel(pass.shadow, false, pass.mask, uint32_t(pass.cascade),
                                        pass.depth ? "forest depth" : "forest", -1));
}

bool D3D11Ground::drawForestSubset(const D3D11GroundFace& face, uint32_t subset, const GroundPass& pass)
{
    D3D11Ground& w = *this;
    const ForestSubset& s = kForestSubsets[subset];
    if (w.meshTable[2 + s.part][s.mesh] == 0)
        return false;
    if (pass.colour()) {
        const bool far = s.bucket == 3 && w.stand.captured && face.options.canopyCapture &&
                         face.options.terrainShow == 0;
        face.context->setShader(gfx::ShaderStage::Pixel,
                                program(w, far ? WorldProgram::PsFoliageFar : WorldProgram::PsFoliage));
    }
    drawForestPart(face, subset, pass);
    return true;
}

} // namespace qv
