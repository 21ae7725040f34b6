// The forest placed on the GPU: the frame's forest cells culled into the four buckets of
// trees once per counted frame, by atomic slots or by the stable count-scan-write path, the
// sixteen forest draws' arguments made from the bucket counts, and the counts read back two
// culls later for the reports.
#include "render/d3d11/d3d11_impl.h"
#include "render/pass_prep/foliage_plan.h"
#include "world/ground/terrain_stage.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

using Span = GpuTiming::Span;

// Sets the program and runs each level's groups with its pass block.
void runCullPlan(D3D11Renderer::Impl& impl, gfx::D3d11Shader* program, const FoliagePlan& plan)
{
    impl.context->setShader(gfx::ShaderStage::Compute, program);
    for (const FoliageLevel& level : plan.levels) {
        impl.uploadBuffer(impl.ground.passBlock.get(), &level.pass, sizeof level.pass);
        impl.context->dispatch(level.groups, 1, 1);
    }
}

} // namespace

void D3D11Ground::cullFoliageIfStale(D3D11Renderer::Impl& hub)
{
    if (culledAt == hub.frameCounter || !forestCells.view || forestCells.count == 0)
        return;
    hub.gpuTiming.beginSpan(Span::TerrainCull);
    cullFoliage(hub);
    hub.gpuTiming.endSpan(Span::TerrainCull);
}

void D3D11Ground::cullFoliage(D3D11Renderer::Impl& hub)
{
    D3D11Ground& w = *this;
    w.culledAt = hub.frameCounter;
    gfx::D3d11Shader* cull = w.programs[size_t(WorldProgram::CsFoliageCull)].get();
    if (!cull || !w.culledWrite || !hub.scene.terrain)
        return;
    const TerrainStage& stage = *hub.scene.terrain;
    const FoliageLayout layout = stageFoliageLayout(stage, w.forestCells.count);
    FoliagePlan plan;
    foliageDispatchPlan(layout, plan);
    const uint32_t zero[4] = {};
    if (w.countsWrite)
        hub.context->clearUnorderedAccessViewUint(*w.countsWrite, zero);
    if (layout.perCellBase != 0) {
        hub.uploadBuffer(w.terrainBlock.get(), &stage.constants, sizeof stage.constants);
        const gfx::ShaderStage cs = gfx::ShaderStage::Compute;
        gfx::D3d11Buffer* blocks[7] = {hub.blocks[size_t(ConsoleBlock::Frame)].get(),
                                       nullptr,
                                       nullptr,
                                       hub.blocks[size_t(ConsoleBlock::Atmo)].get(),
                                       w.terrainBlock.get(),
                                       w.passBlock.get(),
                                       w.foliageArgs.get()};
        hub.context->setConstantBuffers(cs, 0, 7, blocks);
        gfx::D3d11Buffer* city = w.cityBlock.get();
        hub.context->setConstantBuffers(cs, 9, 1, &city);
        for (uint32_t reg : {61u, 62u, 64u, 65u, 66u, 69u, 70u, 71u, 72u, 73u}) {
            gfx::D3d11ShaderResourceView* view = w.cityViews[reg - 60].get();
            hub.context->setShaderResources(cs, reg, 1, &view);
        }
        gfx::D3d11SamplerState* samplers[5] = {hub.pointSampler.get(), hub.linearSampler.get(), hub.linearSampler.get(),
                                               nullptr, w.shadowSampler.get()};
        hub.context->setSamplers(cs, 0, 5, samplers);
        const std::array<gfx::D3d11ShaderResourceView*, 25> views = groundViews(hub, false);
        hub.context->setShaderResources(cs, 4, uint32_t(views.size()), views.data());
        gfx::D3d11Shader* count = w.programs[size_t(WorldProgram::CsFoliageCount)].get();
        gfx::D3d11Shader* write = w.programs[size_t(WorldProgram::CsFoliageWrite)].get();
        gfx::D3d11Shader* scan = w.programs[size_t(WorldProgram::CsFoliageScan)].get();
        w.stableCull = hub.options.foliageStable && count && write && scan && hub.ensureRecordBuffer(plan.totalGroups);
        gfx::D3d11UnorderedAccessView* writes[3] = {w.culledWrite.get(), w.countsWrite.get(),
                                                    w.stableCull ? hub.recordWords.get() : nullptr};
        hub.context->setComputeUnordered(0, 3, writes);
        if (w.stableCull) {
            runCullPlan(hub, count, plan);
            hub.uploadBuffer(w.passBlock.get(), &plan.pass, sizeof plan.pass);
            hub.context->setShader(cs, scan);
            hub.context->dispatch(1, 1, 1);
            runCullPlan(hub, write, plan);
        } else {
            runCullPlan(hub, cull, plan);
        }
        gfx::D3d11UnorderedAccessView* none[3] = {};
        hub.context->setComputeUnordered(0, 3, none);
        std::array<gfx::D3d11ShaderResourceView*, 25> noViews{};
        hub.context->setShaderResources(cs, 4, uint32_t(noViews.size()), noViews.data());
        for (uint32_t reg : {65u, 66u, 69u}) {
            gfx::D3d11ShaderResourceView* view = nullptr;
            hub.context->setShaderResources(cs, reg, 1, &view);
        }
    }
    buildForestArgs(hub);
}

void D3D11Ground::buildForestArgs(D3D11Renderer::Impl& hub)
{
    D3D11Ground& w = *this;
    gfx::D3d11Shader* args = w.programs[size_t(WorldProgram::CsFoliageArgs)].get();
    if (!args || !w.argumentsWrite || !w.countsRead)
        return;
    const gfx::ShaderStage cs = gfx::ShaderStage::Compute;
    gfx::D3d11Buffer* slots = w.foliageArgs.get();
    hub.context->setConstantBuffers(cs, 6, 1, &slots);
    gfx::D3d11ShaderResourceView* countRead = w.countsRead.get();
    hub.context->setShaderResources(cs, 26, 1, &countRead);
    gfx::D3d11UnorderedAccessView* argumentWrite = w.argumentsWrite.get();
    hub.context->setComputeUnordered(0, 1, &argumentWrite);
    hub.context->setShader(cs, args);
    hub.context->dispatch(1, 1, 1);
    gfx::D3d11UnorderedAccessView* none = nullptr;
    hub.context->setComputeUnordered(0, 1, &none);
    gfx::D3d11ShaderResourceView* noRead = nullptr;
    hub.context->setShaderResources(cs, 26, 1, &noRead);
    hub.context->setShader(cs, nullptr);
    // The counts go into the ring; the copy made two culls ago is read.
    if (w.countCopies[w.countCopy] && w.cullCounts) {
        hub.context->copyResource(*w.countCopies[w.countCopy], *w.cullCounts);
        w.countCopyReady[w.countCopy] = true;
    }
    w.countCopy = (w.countCopy + 1) % 3;
    if (!w.countCopyReady[w.countCopy] || !w.countCopies[w.countCopy])
        return;
    gfx::D3d11Mapped mapped;
    if (gfx::failed(hub.context->map(*w.countCopies[w.countCopy], 0, gfx::D3d11MapKind::Read, mapped)))
        return;
    std::memcpy(w.foliageCounts.data(), mapped.data, sizeof w.foliageCounts);
    hub.context->unmap(*w.countCopies[w.countCopy], 0);
    w.foliageCountsValid = true;
    if (!hub.scene.terrain)
        return;
    hub.scene.terrain->treeCounts = TreeCullCounts::fromWords(w.foliageCounts.data());
    hub.scene.terrain->readsTreeCounts = true;
}

} // namespace qv
