#include "render/d3d12/pipelines/d3d12_draw_state.h"

#include "d3d12_pipeline_rig.h"
#include "platform/gfx/d3d12_device.h"
#include "render/d3d12/device/d3d12_resource_state.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

using plat::gfx::D3d12Snapshot;

// A draw state over the pipeline rig, drawing the rig's programs into a 16 × 16 target.
struct DrawRig {
    DrawRig() : state(r.rig.gpu, r.pipelines)
    {
        target = r.rig.committed(16, 16, 1, true);
        picture = r.rig.committed(4, 4);
        state.desc = r.desc();
        state.vertexProgram = r.vertex;
        state.pixelAsked = r.pixel;
        state.targets[0] = &target;
        state.textures[2] = &picture;
        state.viewport = {0, 0, 16, 16, 0, 1};
        state.scissor = {0, 0, 16, 16};
        const float tint[4] = {1, 0.5f, 0.25f, 1};
        state.constants[3] = r.rig.gpu.uploadConstants(tint, sizeof tint, 16);
    }
    // Submits the open list and gives the draws the queue ran.
    std::vector<plat::gfx::WorkRecord<D3d12Snapshot>> run()
    {
        r.rig.gpu.submit(false);
        r.rig.gpu.finish();
        return r.rig.softDevice().work().draws().take();
    }

    PipelineRig r;
    D3D12DrawState state;
    D3D12Texture target;
    D3D12Texture picture;
};

TEST(D3D12DrawStateTest, ADrawAfterASubmissionSetsEverythingAgain)
{
    DrawRig d;
    ASSERT_TRUE(d.state.draw(3, 0)) << d.state.failure;
    ASSERT_TRUE(d.state.draw(3, 0));
    const auto first = d.run();
    ASSERT_TRUE(d.state.draw(3, 0)) << d.state.failure;
    const auto second = d.run();
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 1u);
    for (const D3d12Snapshot* s : {&first[0].state, &first[1].state, &second[0].state}) {
        EXPECT_NE(s->pipelineState, nullptr);
        EXPECT_EQ(s->rootSignature, d.r.pipelines.rootSignature());
        ASSERT_GE(s->rootArguments.size(), 12u);
        EXPECT_EQ(s->rootArguments[3].address, d.state.constants[3]);
        EXPECT_NE(s->rootArguments[11].address, 0u);
        EXPECT_EQ(s->renderTargets.size(), 1u);
        EXPECT_EQ(s->viewports, 1u);
        EXPECT_EQ(s->viewport[2], 16.0f);
        EXPECT_EQ(s->scissors, 1u);
        EXPECT_EQ(s->topology, uint32_t(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST));
    }
    EXPECT_EQ(first[0].state.pipelineState, second[0].state.pipelineState);
    EXPECT_EQ(d.state.draws, 3u);
    // One table a list: the second draw of the first list kept the bound one.
    EXPECT_EQ(d.state.tablesWritten, 2u);
    EXPECT_EQ(d.r.pipelines.graphicsCount(), 1u);
}

TEST(D3D12DrawStateTest, ZeroCountsDrawNothingAndAreNoRefusal)
{
    DrawRig d;
    EXPECT_TRUE(d.state.draw(0, 0));
    EXPECT_TRUE(d.state.drawInstanced(3, 0, 0));
    EXPECT_TRUE(d.state.drawIndexed(0, 1, 0, 0, 0));
    EXPECT_EQ(d.state.draws, 0u);
    EXPECT_EQ(d.r.pipelines.graphicsCount(), 0u); // nothing was committed
    EXPECT_TRUE(d.run().empty());
}

TEST(D3D12DrawStateTest, ARefusedPipelineRefusesTheDrawAndSaysWhy)
{
    DrawRig d;
    d.r.rig.softDevice().script().refuseCall("CreateGraphicsPipelineState");
    EXPECT_FALSE(d.state.draw(3, 0));
    EXPECT_EQ(d.state.refused, 1u);
    EXPECT_EQ(d.state.failure, "CreateGraphicsPipelineState 0x8007000E (pipeline, programs test/vs/vs_5_0/dxbc and "
                               "test/ps/ps_5_0/dxbc, 1 sample(s))");
    EXPECT_TRUE(d.run().empty());
}

TEST(D3D12DrawStateTest, TheDescriptionFollowsTheBoundTargets)
{
    DrawRig d;
    D3D12Texture second = d.r.rig.committed(16, 16, 1, true);
    D3D12TextureDesc depthDesc;
    depthDesc.width = depthDesc.height = 16;
    depthDesc.samples = 1;
    depthDesc.format = DXGI_FORMAT_D32_FLOAT;
    depthDesc.depth = true;
    D3D12Texture depth;
    std::string error;
    ASSERT_TRUE(d.r.rig.gpu.createCommittedTexture(depthDesc, depth, &error)) << error;

    // Targets 0 and 2, 1 none: three targets, the middle one a view of nothing.
    d.state.targets[2] = &second;
    d.state.depthStencil.DepthEnable = TRUE;
    ASSERT_TRUE(d.state.draw(3, 0)) << d.state.failure;
    EXPECT_EQ(d.state.desc.targetCount, 3u);
    EXPECT_EQ(d.state.desc.targetFormats[1], 0u);
    EXPECT_EQ(d.state.desc.targetFormats[2], uint32_t(DXGI_FORMAT_R8G8B8A8_UNORM));
    // No depth target: the description's depth test is off whatever the state asks.
    EXPECT_EQ(d.state.desc.depthStencil.DepthEnable, FALSE);
    EXPECT_EQ(d.state.desc.depthFormat, 0u);

    // Depth alone: no colour target, the sample count from the depth target.
    d.state.targets[0] = nullptr;
    d.state.targets[2] = nullptr;
    d.state.depthTarget = &depth;
    d.state.targetsChanged = true;
    ASSERT_TRUE(d.state.draw(3, 0)) << d.state.failure;
    EXPECT_EQ(d.state.desc.targetCount, 0u);
    EXPECT_EQ(d.state.desc.depthStencil.DepthEnable, TRUE);
    EXPECT_NE(d.state.desc.depthFormat, 0u);
    const auto draws = d.run();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].state.renderTargets.size(), 3u);
    EXPECT_EQ(draws[0].state.depthStencil, 0u);
    EXPECT_TRUE(draws[1].state.renderTargets.empty());
    EXPECT_NE(draws[1].state.depthStencil, 0u);
}

TEST(D3D12DrawStateTest, AVariantWritesSixTargetsOnlyWhereItsSetMatches)
{
    DrawRig d;
    D3D12Texture extras[4] = {d.r.rig.committed(16, 16, 1, true), d.r.rig.committed(16, 16, 1, true),
                              d.r.rig.committed(16, 16, 1, true), d.r.rig.committed(16, 16, 1, true)};
    d.state.variantTarget = &d.target;
    d.state.ownSet = {&extras[0], &extras[1], &extras[2], &extras[3]};
    // Without a variant for the program one target is written.
    ASSERT_TRUE(d.state.commit()) << d.state.failure;
    EXPECT_EQ(d.state.desc.targetCount, 1u);
    EXPECT_EQ(d.state.pixelProgram, d.r.pixel);
    EXPECT_EQ(d.state.ownSetCommits, 0u);

    const D3D12Program* variant = d.r.compute; // any other program stands for the variant here
    d.state.variants[d.r.pixel->id] = variant;
    d.state.setBlend(d.state.blend, nullptr);
    D3D12_BLEND_DESC blended = d.state.blend;
    blended.RenderTarget[0].BlendEnable = TRUE;
    d.state.setBlend(blended, nullptr);
    d.r.rig.softDevice().script().refuseCall("CreateGraphicsPipelineState"); // only the description is looked at
    EXPECT_FALSE(d.state.commit());
    EXPECT_EQ(d.state.pixelProgram, variant);
    EXPECT_EQ(d.state.desc.pixelProgram, variant->id);
    EXPECT_EQ(d.state.desc.targetCount, 6u);
    EXPECT_TRUE(d.state.extraOutputs);
    EXPECT_EQ(d.state.ownSetCommits, 1u);
    EXPECT_TRUE(d.state.desc.blend.IndependentBlendEnable);
    EXPECT_TRUE(d.state.desc.blend.RenderTarget[1].BlendEnable);  // target 0's blend copied
    EXPECT_FALSE(d.state.desc.blend.RenderTarget[3].BlendEnable); // the extras write plainly
    EXPECT_TRUE(d.state.desc.blend.RenderTarget[6].BlendEnable);

    // A first extra target of another size keeps the asked program.
    D3D12Texture small = d.r.rig.committed(8, 8, 1, true);
    d.state.ownSet[0] = &small;
    EXPECT_FALSE(d.state.commit());
    EXPECT_EQ(d.state.pixelProgram, d.r.pixel);
    EXPECT_EQ(d.state.desc.targetCount, 1u);
}

// A pixel program with unordered views gets their table as a dispatch does (a null view in
// an empty slot), its bound one moved to unordered access; one without sets none.
TEST(D3D12DrawStateTest, APixelProgramWithUnorderedViewsGetsTheirTable)
{
    DrawRig d;
    std::vector<uint8_t> code;
    std::string error;
    ASSERT_TRUE(compileShaderText("RWTexture2D<float4> kept : register(u1);\n"
                                  "RWStructuredBuffer<uint> counts : register(u3);\n"
                                  "float4 ps(float4 p : SV_Position) : SV_Target\n"
                                  "{ InterlockedAdd(counts[0], 1u); kept[uint2(p.xy)] = p; return p; }\n",
                                  "ps", "ps_5_0", 0, code, error))
        << error;
    const D3D12Program* storing = d.r.programs.addProgram(std::move(code), &error);
    ASSERT_NE(storing, nullptr) << error;
    D3D12TextureDesc keptDesc;
    keptDesc.width = keptDesc.height = 16;
    keptDesc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    keptDesc.unordered = true;
    D3D12Texture kept;
    ASSERT_TRUE(d.r.rig.gpu.createCommittedTexture(keptDesc, kept, &error)) << error;

    ASSERT_TRUE(d.state.draw(3, 0)) << d.state.failure;
    d.state.pixelAsked = storing;
    d.state.desc.pixelProgram = storing->id;
    d.state.unordered[1] = &kept;
    ASSERT_TRUE(d.state.draw(3, 0)) << d.state.failure;
    EXPECT_EQ(kept.access, d3d12_state::unordered.access);
    const auto work = d.run();
    ASSERT_EQ(work.size(), 2u);
    const auto table = [](const D3d12Snapshot& s) {
        return s.rootArguments.size() > 12 ? s.rootArguments[12].address : 0;
    };
    EXPECT_EQ(table(work[0].state), 0u);
    EXPECT_NE(table(work[1].state), 0u);
}

TEST(D3D12DrawStateTest, TheSameTexturesKeepTheirTableUntilBarriersAreFlushed)
{
    DrawRig d;
    ASSERT_TRUE(d.state.draw(3, 0));
    d.state.texturesChanged = true;
    ASSERT_TRUE(d.state.draw(3, 0));
    EXPECT_EQ(d.state.tablesWritten, 1u);
    EXPECT_EQ(d.state.tablesReused, 1u);
    // A barrier flushed since: the same table is bound again, from this list's cache.
    d.r.rig.gpu.transition(d.picture, d3d12_state::copySource);
    d.r.rig.gpu.flushBarriers();
    ASSERT_TRUE(d.state.draw(3, 0));
    EXPECT_EQ(d.state.sameSetAgain, 1u);
    EXPECT_EQ(d.state.tablesWritten, 1u);
    EXPECT_EQ(d.state.tablesReused, 2u);
    const auto draws = d.run();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].state.rootArguments[11].address, draws[2].state.rootArguments[11].address);
}

TEST(D3D12DrawStateTest, SlotListsFollowTheBindingTier)
{
    D3D12Program pixel;
    pixel.textureCount = 8;
    pixel.textureDims[3] = 4;
    pixel.textureDims[7] = 4;
    D3D12Program vertex;
    vertex.textureCount = 5;
    vertex.textureDims[4] = 1;
    const TextureSlotList tier3 = makeTextureSlotList(&pixel, nullptr, 3);
    EXPECT_EQ(tier3.slots, (std::vector<uint8_t>{3, 7}));
    EXPECT_EQ(tier3.runs.size(), 2u);
    const TextureSlotList both = makeTextureSlotList(&pixel, &vertex, 3);
    EXPECT_EQ(both.slots, (std::vector<uint8_t>{3, 4, 7}));
    ASSERT_EQ(both.runs.size(), 2u);
    EXPECT_EQ(both.runs[0], (std::pair<uint32_t, uint32_t>{3, 2}));
    const TextureSlotList tier2 = makeTextureSlotList(&pixel, nullptr, 2);
    EXPECT_EQ(tier2.slots.size(), 8u);
    ASSERT_EQ(tier2.runs.size(), 1u);
    EXPECT_EQ(tier2.runs[0], (std::pair<uint32_t, uint32_t>{0, 8}));
    EXPECT_TRUE(makeTextureSlotList(nullptr, nullptr, 3).slots.empty());
}

TEST(D3D12DrawStateTest, BindingsAreClearedAndSetAsAWhole)
{
    DrawRig d;
    D3D12Texture store = d.r.rig.committed(4, 4);
    d.state.unordered[1] = &store;
    d.state.samplers[4] = 9;
    d.state.samplersChanged = false;
    d.state.clearBindings();
    EXPECT_EQ(d.state.unordered[1], &store);
    EXPECT_EQ(d.state.textures[2], nullptr);
    EXPECT_EQ(d.state.constants[3], 0u);
    EXPECT_TRUE(d.state.samplersChanged);
    d.state.samplersChanged = false;
    d.state.clearBindings(); // no sampler was set
    EXPECT_FALSE(d.state.samplersChanged);

    DrawBindings saved;
    saved.textures[5] = &store;
    saved.constants[0] = 0x1000;
    d.state.texturesChanged = false;
    d.state.setBindings(saved);
    EXPECT_TRUE(d.state.texturesChanged);
    EXPECT_FALSE(d.state.samplersChanged); // the same sixteen words
    EXPECT_EQ(d.state.textures[5], &store);
    saved.samplers[0] = 2;
    d.state.setBindings(saved);
    EXPECT_TRUE(d.state.samplersChanged);
}

TEST(D3D12DrawStateTest, TheImageBlockHasItsFiveRows)
{
    const float record[5] = {1, 2, 3, 4, 5};
    const std::array<float, 20> block = D3D12DrawState::imageBlock(200, 100, 7, 8, 9, 0, 4, record, 10, 11);
    const std::array<float, 20> expected = {200, 100,   1.0f / 200, 1.0f / 100, 7, 8,  9, 10, 0, 4,
                                            0,   0.25f, 1,          2,          3, 11, 4, 5,  0, 0};
    EXPECT_EQ(block, expected);
    const std::array<float, 20> bare = D3D12DrawState::imageBlock(1, 1, 0, 0, 0, 2, 2, nullptr, 0, 0);
    EXPECT_EQ(bare[12], 0.0f);
    EXPECT_EQ(bare[16], 0.0f);

    DrawRig d;
    d.state.setImageConstants(16, 16, 0, 0, 0, 4, 4, nullptr, 0, 0);
    EXPECT_NE(d.state.constants[0], 0u);
    EXPECT_NE(d.state.constants[0], d.r.rig.gpu.zeroBufferAddress());
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12DrawStateTest, SamplerTablesAreKeptAndThe129thReusesTheLast)
{
    DrawRig d;
    D3D12_SAMPLER_DESC linear{};
    linear.Filter = D3D12_FILTER_MIN_MAG_MIP_LINEAR;
    linear.AddressU = linear.AddressV = linear.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    linear.MaxLOD = 1000;
    const uint32_t a = d.r.rig.gpu.createSampler(linear);
    linear.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
    const uint32_t b = d.r.rig.gpu.createSampler(linear);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);

    d.state.samplers[1] = a;
    ASSERT_TRUE(d.state.draw(3, 0)) << d.state.failure;
    EXPECT_FALSE(d.state.samplersChanged);
    const auto draws = d.run();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_GE(draws[0].state.rootArguments.size(), 14u);
    const uint64_t first = draws[0].state.rootArguments[13].address;
    EXPECT_NE(first, 0u);

    // 128 tables fit; the first is found again by its words.
    std::array<uint32_t, 16> ids{};
    ids[1] = a;
    EXPECT_EQ(d.state.samplerTable(ids).ptr, first);
    D3D12_GPU_DESCRIPTOR_HANDLE last{};
    for (uint32_t n = 1; n < 128; ++n) {
        for (uint32_t bit = 0; bit < 8; ++bit)
            ids[8 + bit] = (n >> bit) & 1 ? b : a;
        last = d.state.samplerTable(ids);
    }
    EXPECT_EQ(d.state.samplerRefused, 0u);
    EXPECT_EQ(d.state.samplerTables(), 128u);
    ids[0] = b; // the 129th
    EXPECT_EQ(d.state.samplerTable(ids).ptr, last.ptr);
    EXPECT_EQ(d.state.samplerRefused, 1u);
    EXPECT_EQ(d.state.refused, 0u) << "no draw was refused";
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12DrawStateTest, DispatchesShareATableOfTheSameTexturesInOneList)
{
    DrawRig d;
    D3D12TextureDesc storeDesc;
    storeDesc.width = storeDesc.height = 16;
    storeDesc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    storeDesc.unordered = true;
    D3D12Texture store;
    std::string error;
    ASSERT_TRUE(d.r.rig.gpu.createCommittedTexture(storeDesc, store, &error)) << error;
    d.state.unordered[0] = &store;

    EXPECT_TRUE(d.state.dispatchCompute(nullptr, 1, 1, 1));
    EXPECT_TRUE(d.state.dispatchCompute(d.r.compute, 0, 1, 1));
    ASSERT_TRUE(d.state.dispatchCompute(d.r.compute, 2, 2, 1)) << d.state.failure;
    ASSERT_TRUE(d.state.dispatchCompute(d.r.compute, 2, 2, 1)) << d.state.failure;
    EXPECT_EQ(d.state.dispatches, 2u);
    EXPECT_EQ(d.state.tablesWritten, 1u);
    // A draw after the dispatches sets its own pipeline again.
    ASSERT_TRUE(d.state.draw(3, 0)) << d.state.failure;
    const auto work = d.run();
    ASSERT_EQ(work.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        const D3d12Snapshot& s = work[i].state;
        EXPECT_TRUE(work[i].args.dispatch());
        EXPECT_EQ(work[i].args.groups[0], 2u);
        ASSERT_GE(s.rootArguments.size(), 13u);
        EXPECT_EQ(s.rootArguments[3].address, d.state.constants[3]);
        EXPECT_NE(s.rootArguments[12].address, 0u);
        EXPECT_EQ(s.rootArguments[11].address, work[0].state.rootArguments[11].address);
    }
    EXPECT_NE(work[2].state.pipelineState, work[0].state.pipelineState);

    d.r.rig.softDevice().script().refuseCall("CreateComputePipelineState");
    D3D12Programs others;
    std::string reason;
    const D3D12Program* unnamed = others.addProgram(compiled("cs", "cs_5_0"), &reason);
    ASSERT_NE(unnamed, nullptr) << reason;
    EXPECT_FALSE(d.state.dispatchCompute(unnamed, 1, 1, 1));
    EXPECT_EQ(d.state.failure, "CreateComputePipelineState 0x8007000E (compute pipeline, program #1)");
    EXPECT_EQ(d.state.refused, 1u);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12DrawStateTest, IndexedDrawsBindTheirIndicesAndAreTimedWhenAsked)
{
    DrawRig d;
    D3D12Texture indices;
    std::string error;
    ASSERT_TRUE(d.r.rig.gpu.createGpuBuffer(indices, 64, 2, false, &error)) << error;
    d.state.indexBuffer = {indices.resource->GetGPUVirtualAddress(), 64, DXGI_FORMAT_R16_UINT};
    d.state.timing = true;
    ASSERT_TRUE(d.state.drawIndexed(6, 1, 0, 0, 0)) << d.state.failure;
    ASSERT_TRUE(d.state.drawIndexed(3, 2, 3, 1, 0)) << d.state.failure;
    EXPECT_EQ(d.state.timedDraws, 2u);
    EXPECT_GT(d.state.barrierNs + d.state.pipelineNs + d.state.bindingNs, 0u);
    d.state.timing = false;
    ASSERT_TRUE(d.state.drawIndexed(3, 1, 0, 0, 0));
    EXPECT_EQ(d.state.timedDraws, 2u);
    const auto work = d.run();
    ASSERT_EQ(work.size(), 3u);
    for (const auto& w : work) {
        EXPECT_EQ(w.state.indexBuffer.address, indices.resource->GetGPUVirtualAddress());
        EXPECT_EQ(w.state.indexBuffer.stride, uint32_t(DXGI_FORMAT_R16_UINT));
    }
    EXPECT_EQ(work[1].args.instanceCount, 2u);
    EXPECT_EQ(work[1].args.baseVertex, 1);
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

TEST(D3D12DrawStateTest, ATargetWithoutItsViewIsRefusedNotDrawnThroughAMadeOne)
{
    DrawRig d;
    D3D12Texture plain = d.r.rig.committed(16, 16); // a shader view only
    d.state.targets[0] = &plain;
    EXPECT_FALSE(d.state.draw(3, 0));
    EXPECT_EQ(d.state.failure, "colour target 0 has no render-target view");
    EXPECT_EQ(d.state.refused, 1u);
    d.state.targets[0] = &d.target;
    d.state.depthTarget = &plain;
    d.state.targetsChanged = true;
    EXPECT_FALSE(d.state.draw(3, 0));
    EXPECT_EQ(d.state.failure, "the depth target has no depth view");
    d.state.depthTarget = nullptr;
    d.state.targetsChanged = true;
    EXPECT_TRUE(d.state.draw(3, 0)) << d.state.failure;
    EXPECT_EQ(d.run().size(), 1u);
}

} // namespace
} // namespace qv::test
