#include "render/d3d12/rays/d3d12_radiance_cache_buffers.h"

#include "render/d3d12/device/d3d12_gpu_rig.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(RadianceCacheBuffersTest, TheThreeBuffersAreMadeOnceAndNamedInTheFramesHeap)
{
    D3D12GpuRig rig(true);
    RadianceCacheState buffers(rig.gpu);
    EXPECT_FALSE(buffers.buffersExist());
    D3D12RadianceCache cache;
    RadianceCacheFrame frame;
    frame.lightEachPixel = true;
    frame.atomics64 = true;
    frame.programs = true;
    frame.camera = {4, 5, 6};
    ModelFrame block;
    block.mfDepth[2] = 0.5f;
    cache.prepare(RadianceCacheSettings{}, frame, buffers, block);
    ASSERT_TRUE(cache.on()) << cache.reason();
    ASSERT_TRUE(buffers.buffersExist());
    EXPECT_EQ(buffers.buffers()[0].byteSize, 16777216u);
    EXPECT_EQ(buffers.buffers()[1].byteSize, 33554432u);
    EXPECT_EQ(buffers.buffers()[2].byteSize, 50331648u);
    for (const D3D12Texture& b : buffers.buffers())
        EXPECT_NE(b.unorderedViewSlot, 0u);
    EXPECT_EQ(block.mfSharc0[1], block.mfSharc0[0] + 1) << "three consecutive views";
    EXPECT_EQ(block.mfSharc0[2], block.mfSharc0[0] + 2);
    EXPECT_EQ(block.mfSharc0[3], 2097152.0f);
    EXPECT_EQ(block.mfSharc1[0], 2.0f) << "the camera in metres";
    ID3D12Resource* first = buffers.buffers()[0].resource.Get();
    cache.prepare(RadianceCacheSettings{}, frame, buffers, block);
    EXPECT_EQ(buffers.buffers()[0].resource.Get(), first) << "made once";
    buffers.clearBuffers();
    buffers.cacheUavBarriers();

    // The counts while the path tracer is on: made and cleared, then copied to the host.
    frame.pathTracer = true;
    cache.askCounts();
    cache.prepare(RadianceCacheSettings{}, frame, buffers, block);
    ASSERT_TRUE(buffers.countsExist()) << cache.countsFailure();
    EXPECT_EQ(block.mfCache[3], block.mfSharc0[0] + 3);
    cache.prepare(RadianceCacheSettings{}, frame, buffers, block);
    rig.gpu.submit(false);
    rig.gpu.finish();
    ASSERT_TRUE(cache.countsReadable(rig.gpu.fence()->GetCompletedValue()));
    std::array<uint32_t, 10> words{};
    words.fill(7);
    ASSERT_TRUE(buffers.readCounts(words));
    EXPECT_EQ(words, (std::array<uint32_t, 10>{})) << "cleared, and no path traced";
}

} // namespace
} // namespace qv::test
