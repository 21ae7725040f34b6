#include "render/d3d12/device/d3d12_gpu_rig.h"

#include "render/d3d12/pipelines/d3d12_fixed_states.h"

namespace qv::test {
namespace {

using D3D12GpuBarriersTest = D3D12GpuOnEachDevice;

D3D12Texture target(D3D12GpuRig& rig, uint32_t levels = 1)
{
    return rig.committed(16, 16, levels, true);
}

TEST_P(D3D12GpuBarriersTest, TexturesQueueOnlyTheBarriersAChangeNeeds)
{
    D3D12GpuRig rig(GetParam());
    D3D12Texture t = target(rig);
    const auto queued = [&] { return rig.gpu.queuedTextureBarriers().size(); };

    rig.gpu.transition(t, d3d12_state::copyDest);
    ASSERT_EQ(queued(), 1u);
    const D3D12_TEXTURE_BARRIER first = rig.gpu.queuedTextureBarriers()[0];
    EXPECT_EQ(first.LayoutBefore, D3D12_BARRIER_LAYOUT_UNDEFINED);
    EXPECT_EQ(first.SyncBefore, D3D12_BARRIER_SYNC_NONE);
    EXPECT_EQ(first.AccessBefore, D3D12_BARRIER_ACCESS_NO_ACCESS);
    EXPECT_EQ(first.Subresources.IndexOrFirstMipLevel, UINT32_MAX);

    rig.gpu.transition(t, d3d12_state::shaderRead);
    rig.gpu.transition(t, d3d12_state::shaderRead);
    EXPECT_EQ(queued(), 2u) << "two reads in a row: one barrier";
    rig.gpu.transition(t, d3d12_state::unordered);
    rig.gpu.transition(t, d3d12_state::unordered);
    EXPECT_EQ(queued(), 4u) << "unordered after unordered still needs one";
    rig.gpu.transition(t, d3d12_state::renderTarget);
    rig.gpu.transition(t, d3d12_state::renderTarget);
    EXPECT_EQ(queued(), 5u) << "render target after render target needs none";

    rig.gpu.flushBarriers();
    EXPECT_EQ(queued(), 0u);
    EXPECT_EQ(rig.gpu.counters().flushes, 1u);
    EXPECT_FALSE(rig.saidSomething("does not match")) << "every barrier matched the device's layouts";
}

TEST_P(D3D12GpuBarriersTest, BufferReadsMergeIntoOneState)
{
    D3D12GpuRig rig(GetParam());
    D3D12Texture buffer;
    std::string error;
    ASSERT_TRUE(rig.gpu.createGpuBuffer(buffer, 256, 16, false, &error)) << error;
    rig.gpu.transition(buffer, d3d12_state::vertexIndexInput);
    rig.gpu.transition(buffer, d3d12_state::shaderRead);
    ASSERT_EQ(rig.gpu.queuedBufferBarriers().size(), 1u);
    EXPECT_EQ(buffer.sync, d3d12_state::geometryRead.sync);
    EXPECT_EQ(buffer.access, d3d12_state::geometryRead.access);
    rig.gpu.transition(buffer, d3d12_state::copyDest);
    ASSERT_EQ(rig.gpu.queuedBufferBarriers().size(), 2u);
    EXPECT_EQ(rig.gpu.queuedBufferBarriers()[1].AccessBefore, d3d12_state::geometryRead.access);
    rig.gpu.flushBarriers();
    EXPECT_FALSE(rig.saidSomething("Barrier in the list"));
}

TEST_P(D3D12GpuBarriersTest, AMipBarrierFromTheWrongLayoutIsReported)
{
    D3D12GpuRig rig(GetParam());
    D3D12Texture t = target(rig, 3);
    // From UNDEFINED the before scope is dropped, whatever was asked.
    rig.gpu.queueMipBarrier(t, 1, D3D12_BARRIER_LAYOUT_UNDEFINED, D3D12_BARRIER_SYNC_PIXEL_SHADING,
                            D3D12_BARRIER_ACCESS_SHADER_RESOURCE, D3D12_BARRIER_LAYOUT_UNORDERED_ACCESS,
                            D3D12_BARRIER_SYNC_COMPUTE_SHADING, D3D12_BARRIER_ACCESS_UNORDERED_ACCESS);
    const D3D12_TEXTURE_BARRIER b = rig.gpu.queuedTextureBarriers().back();
    EXPECT_EQ(b.SyncBefore, D3D12_BARRIER_SYNC_NONE);
    EXPECT_EQ(b.AccessBefore, D3D12_BARRIER_ACCESS_NO_ACCESS);
    EXPECT_EQ(b.Subresources.IndexOrFirstMipLevel, 1u);
    EXPECT_EQ(b.Subresources.NumMipLevels, 1u);
    rig.gpu.flushBarriers();
    EXPECT_FALSE(rig.saidSomething("does not match"));

    // Level 2 was never moved: a barrier claiming it is unordered is refused by name.
    rig.gpu.queueMipBarrier(t, 2, D3D12_BARRIER_LAYOUT_UNORDERED_ACCESS, D3D12_BARRIER_SYNC_COMPUTE_SHADING,
                            D3D12_BARRIER_ACCESS_UNORDERED_ACCESS, D3D12_BARRIER_LAYOUT_SHADER_RESOURCE,
                            D3D12_BARRIER_SYNC_PIXEL_SHADING, D3D12_BARRIER_ACCESS_SHADER_RESOURCE);
    rig.gpu.flushBarriers();
    EXPECT_TRUE(rig.saidSomething("subresource 2 from UNORDERED_ACCESS to SHADER_RESOURCE does not match its layout"));
}

TEST_P(D3D12GpuBarriersTest, ViewRingWrapsToTheHeapsStartAndKeepsToItsShare)
{
    D3D12GpuRig rig(GetParam());
    D3D12_CPU_DESCRIPTOR_HANDLE cpu{};
    D3D12_GPU_DESCRIPTOR_HANDLE gpu{};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(rig.gpu.allocRingViews(499872, &cpu, &gpu));
        EXPECT_FALSE(rig.gpu.allocRingViews(1, &cpu, &gpu)) << "a list takes half the ring at most";
        rig.gpu.finish();
    }
    // Head at 999,744: a lap exactly. Take it to 999,740 of the next lap's positions.
    ASSERT_TRUE(rig.gpu.allocRingViews(499868, &cpu, &gpu));
    rig.gpu.finish();
    ASSERT_TRUE(rig.gpu.allocRingViews(499872, &cpu, &gpu));
    rig.gpu.finish();
    EXPECT_EQ(rig.gpu.ringHead() % D3D12Gpu::ringPositions, 999740u);
    const uint64_t head = rig.gpu.ringHead();
    ASSERT_TRUE(rig.gpu.allocRingViews(10, &cpu, &gpu));
    EXPECT_EQ(rig.gpu.ringHead(), head + 14) << "the rest of the heap's end is spent";
    EXPECT_EQ(rig.gpu.ringListUse(), 14u);
    EXPECT_EQ(rig.gpu.counters().ringFailures, 2u);
}

TEST_P(D3D12GpuBarriersTest, SlotsAreReusedLastFreedFirst)
{
    D3D12GpuRig rig(GetParam());
    D3D12Texture a = target(rig);
    D3D12Texture b = target(rig);
    const uint32_t slotOfA = a.shaderViewSlot;
    a.reset();
    D3D12Texture c = target(rig);
    EXPECT_EQ(c.shaderViewSlot, slotOfA);
    D3D12Texture view;
    ID3D12Resource* buffer = b.resource.Get();
    EXPECT_FALSE(rig.gpu.makeBufferView(view, buffer, 24, 4, 16));
    // makeBufferView needs a buffer: use one made by the layer.
    D3D12Texture structured;
    std::string error;
    ASSERT_TRUE(rig.gpu.createGpuBuffer(structured, 256, 16, false, &error));
    EXPECT_TRUE(rig.gpu.makeBufferView(view, structured.resource.Get(), 32, 4, 16));
    EXPECT_TRUE(view.viewOnly);
    EXPECT_EQ(view.gpuAddress, structured.resource->GetGPUVirtualAddress() + 32);
}

TEST_P(D3D12GpuBarriersTest, HeapsHandOutTheirSlotsUpToTheirSize)
{
    D3D12GpuRig rig(GetParam());
    // The default sampler took slot 1.
    D3D12_SAMPLER_DESC sampler{};
    sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_POINT;
    sampler.MaxAnisotropy = 1;
    for (uint32_t slot = 2; slot <= 256; ++slot)
        ASSERT_EQ(rig.gpu.createSampler(sampler), slot);
    EXPECT_EQ(rig.gpu.createSampler(sampler), 0u);

    D3D12Texture structure;
    std::string error;
    uint32_t taken = 0;
    while (rig.gpu.allocCpuView(structure, &error)) {
        ++taken;
        structure.shaderViewSlot = 0; // kept by nobody: the heap runs dry
    }
    EXPECT_EQ(taken, 65536u);
    EXPECT_EQ(error, "out of CPU view descriptors");
    D3D12Texture buffer;
    EXPECT_FALSE(rig.gpu.createGpuBuffer(buffer, 64, 16, false, &error));
    EXPECT_EQ(error, "out of CPU view descriptors");
}

TEST(D3D12TextureTest, ATextureWithoutOwnerOnlyDropsItsResource)
{
    D3D12GpuRig rig(false);
    D3D12Texture texture = rig.committed(8, 8);
    D3D12Texture orphan;
    orphan.resource = texture.resource;
    orphan.shaderViewSlot = 9;
    orphan.reset();
    EXPECT_FALSE(orphan.resource);
    EXPECT_EQ(orphan.shaderViewSlot, 9u);
    EXPECT_EQ(rig.gpu.deferredCount(), 0u);

    // A move carries the slots and the owner; the record moved from keeps none.
    D3D12Texture moved = std::move(texture);
    EXPECT_EQ(texture.owner, nullptr);
    EXPECT_EQ(texture.shaderViewSlot, 0u);
    EXPECT_EQ(moved.owner, &rig.gpu);
    EXPECT_NE(moved.shaderViewSlot, 0u);
}

TEST_P(D3D12GpuBarriersTest, FixedStatesKeepTheMaskBitInTheStencil)
{
    D3D12GpuRig rig(GetParam());
    D3D12FixedStates states;
    createFixedStates(rig.gpu, states);
    // The default sampler came first, the two clamp samplers after it.
    EXPECT_EQ(states.pointClampSampler, 2u);
    EXPECT_EQ(states.linearClampSampler, 3u);
    ASSERT_NE(rig.gpu.samplerDesc(states.pointClampSampler), nullptr);
    EXPECT_EQ(rig.gpu.samplerDesc(states.pointClampSampler)->Filter, D3D12_FILTER_MIN_MAG_MIP_POINT);
    EXPECT_EQ(states.maskDepth[maskDepthIndex(0, 0, false)].FrontFace.StencilFunc, D3D12_COMPARISON_FUNC_ALWAYS);
    EXPECT_EQ(states.maskDepth[maskDepthIndex(0, 1, true)].FrontFace.StencilFunc, D3D12_COMPARISON_FUNC_EQUAL);
    EXPECT_EQ(states.maskDepth[maskDepthIndex(1, 2, true)].FrontFace.StencilFunc, D3D12_COMPARISON_FUNC_GREATER);
    EXPECT_EQ(states.maskDepth[maskDepthIndex(1, 2, true)].DepthWriteMask, D3D12_DEPTH_WRITE_MASK_ZERO);
    EXPECT_TRUE(states.maskDepth[maskDepthIndex(1, 2, true)].DepthEnable);
    EXPECT_EQ(states.consoleBlend[3].RenderTarget[0].BlendOp, D3D12_BLEND_OP_REV_SUBTRACT);
    EXPECT_FALSE(states.consoleBlend[0].RenderTarget[0].BlendEnable);
    EXPECT_EQ(states.alphaWeightedBlend[2].RenderTarget[0].DestBlend, D3D12_BLEND_ONE);
    EXPECT_EQ(states.noColourBlend.RenderTarget[0].RenderTargetWriteMask, 0);
    EXPECT_EQ(states.cullBackRaster.CullMode, D3D12_CULL_MODE_BACK);
    EXPECT_EQ(states.solidRaster.CullMode, D3D12_CULL_MODE_NONE);

    // The plain 2D look is solid rasterising, the opaque blend and the linear sampler.
    const FixedState plain = copyFixedState(states);
    EXPECT_EQ(plain.raster.CullMode, D3D12_CULL_MODE_NONE);
    EXPECT_FALSE(plain.blend.RenderTarget[0].BlendEnable);
    EXPECT_EQ(plain.sampler, states.linearClampSampler);
}

INSTANTIATE_TEST_SUITE_P(D3D12GpuBarriers, D3D12GpuBarriersTest, ::testing::Bool(), deviceName);

} // namespace
} // namespace qv::test
