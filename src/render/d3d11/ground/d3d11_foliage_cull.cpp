// The forest placed on the GPU: the frame's forest cells culled into the four buckets of
// trees once per counted frame, by atomic slots or by the stable count-scan-write path, the
// sixteen forest draws' arguments made from the bucket counts, and the counts read back two
// culls later for the reports.
#include "render/d3d11/ground/d3d11_ground.h"
#include "render/pass_prep/foliage_plan.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

using Span = GpuTiming::Span;

// Sets the program and runs each level's groups with its pass block.
void runCullPlan(const D3D11GroundFace& face, gfx::D3d11Buffer* passBlock, gfx::D3d11Shader* program,
                 const FoliagePlan& plan)
{
    face.context->setShader(gfx::ShaderStage::Compute, program);
    for (const FoliageLevel& level : plan.levels) {
        face.uploadBuffer(passBlock, &level.pass, sizeof level.pass);
        face.context->dispatch(level.groups, 1, 1);
    }
}

} // namespace

void D3D11Ground::cullFoliageIfStale(const D3D11GroundFace& face)
{
    if (culledAt == face.frameCounter || !forestCells.view || forestCells.count == 0)
        return;
    face.gpuTiming.beginSpan(Span::TerrainCull);
    cullFoliage(face);
    face.gpuTiming.endSpan(Span::TerrainCull);
}

void D3D11Ground::cullFoliage(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    w.culledAt = face.frameCounter;
    gfx::D3d11Shader* cull = w.programs[size_t(WorldProgram::CsFoliageCull)].get();
    if (!cull || !w.culledWrite || !face.scene.terrain)
        return;
    const TerrainStage& stage = *face.scene.terrain;
    const FoliageLayout layout = stageFoliageLayout(stage, w.forestCells.count);
    FoliagePlan plan;
    foliageDispatchPlan(layout, plan);
    const uint32_t zero[4] = {};
    if (w.countsWrite)
        face.context->clearUnorderedAccessViewUint(*w.countsWrite, zero);
    if (layout.perCellBase != 0) {
        face.uploadBuffer(w.terrainBlock.get(), &stage.constants, sizeof stage.constants);
        const gfx::ShaderStage cs = gfx::ShaderStage::Compute;
        gfx::D3d11Buffer* blocks[7] = {face.blocks[size_t(ConsoleBlock::Frame)].get(),
                                       nullptr,
                                       nullptr,
                                       face.blocks[size_t(ConsoleBlock::Atmo)].get(),
                                       w.terrainBlock.get(),
                                       w.passBlock.get(),
                                       w.foliageArgs.get()};
        face.context->setConstantBuffers(cs, 0, 7, blocks);
        gfx::D3d11Buffer* city = w.cityBlock.get();
        face.context->setConstantBuffers(cs, 9, 1, &city);
        for (uint32_t reg : {61u, 62u, 64u, 65u, 66u, 69u, 70u, 71u, 72u, 73u}) {
            gfx::D3d11ShaderResourceView* view = w.cityViews[reg - 60].get();
            face.context->setShaderResources(cs, reg, 1, &view);
        }
        gfx::D3d11SamplerState* samplers[5] = {face.pointSampler.get(), face.linearSampler.get(),
                                               face.linearSampler.get(), nullptr, w.shadowSampler.get()};
        face.context->setSamplers(cs, 0, 5, samplers);
        const std::array<gfx::D3d11ShaderResourceView*, 25> views = groundViews(face, false);
        face.context->setShaderResources(cs, 4, uint32_t(views.size()), views.data());
        gfx::D3d11Shader* count = w.programs[size_t(WorldProgram::CsFoliageCount)].get();
        gfx::D3d11Shader* write = w.programs[size_t(WorldProgram::CsFoliageWrite)].get();
        gfx::D3d11Shader* scan = w.programs[size_t(WorldProgram::CsFoliageScan)].get();
        w.stableCull = face.options.foliageStable && count && write && scan &&
                       ensureRecordBuffer(face, plan.totalGroups);
        gfx::D3d11UnorderedAccessView* writes[3] = {w.culledWrite.get(), w.countsWrite.get(),
                                                    w.stableCull ? w.recordWords.get() : nullptr};
        face.context->setComputeUnordered(0, 3, writes);
        if (w.stableCull) {
            runCullPlan(face, w.passBlock.get(), count, plan);
            face.uploadBuffer(w.passBlock.get(), &plan.pass, sizeof plan.pass);
            face.context->setShader(cs, scan);
            face.context->dispatch(1, 1, 1);
            runCullPlan(face, w.passBlock.get(), write, plan);
        } else {
            runCullPlan(face, w.passBlock.get(), cull, plan);
        }
        gfx::D3d11UnorderedAccessView* none[3] = {};
        face.context->setComputeUnordered(0, 3, none);
        std::array<gfx::D3d11ShaderResourceView*, 25> noViews{};
        face.context->setShaderResources(cs, 4, uint32_t(noViews.size()), noViews.data());
        for (uint32_t reg : {65u, 66u, 69u}) {
            gfx::D3d11ShaderResourceView* view = nullptr;
            face.context->setShaderResources(cs, reg, 1, &view);
        }
    }
    buildForestArgs(face);
}

void D3D11Ground::buildForestArgs(const D3D11GroundFace& face)
{
    D3D11Ground& w = *this;
    gfx::D3d11Shader* args = w.programs[size_t(WorldProgram::CsFoliageArgs)].get();
    if (!args || !w.argumentsWrite || !w.countsRead)
        return;
    const gfx::ShaderStage cs = gfx::ShaderStage::Compute;
    gfx::D3d11Buffer* slots = w.foliageArgs.get();
    face.context->setConstantBuffers(cs, 6, 1, &slots);
    gfx::D3d11ShaderResourceView* countRead = w.countsRead.get();
    face.context->setShaderResources(cs, 26, 1, &countRead);
    gfx::D3d11UnorderedAccessView* argumentWrite = w.argumentsWrite.get();
    face.context->setComputeUnordered(0, 1, &argumentWrite);
    face.context->setShader(cs, args);
    face.context->dispatch(1, 1, 1);
    gfx::D3d11UnorderedAccessView* none = nullptr;
    face.context->setComputeUnordered(0, 1, &none);
    gfx::D3d11ShaderResourceView* noRead = nullptr;
    face.context->setShaderResources(cs, 26, 1, &noRead);
    face.context->setShader(cs, nullptr);
    // The counts go into the ring; the copy made two culls ago is read.
    if (w.countCopies[w.countCopy] && w.cullCounts) {
        face.context->copyResource(*w.countCopies[w.countCopy], *w.cullCounts);
        w.countCopyReady[w.countCopy] = true;
    }
    w.countCopy = (w.countCopy + 1) % 3;
    if (!w.countCopyReady[w.countCopy] || !w.countCopies[w.countCopy])
        return;
    gfx::D3d11Mapped mapped;
    if (gfx::failed(face.context->map(*w.countCopies[w.countCopy], 0, gfx::D3d11MapKind::Read, mapped)))
        return;
    std::memcpy(w.foliageCounts.data(), mapped.data, sizeof w.foliageCounts);
    face.context->unmap(*w.countCopies[w.countCopy], 0);
    w.foliageCountsValid = true;
    if (!face.scene.terrain)
        return;
    face.scene.terrain->treeCounts = TreeCullCounts::fromWords(w.foliageCounts.data());
    face.scene.terrain->readsTreeCounts = true;
}

} // namespace qv
