// The adapter's video memory as DXGI 1.4's query tells it: what the Vulkan executor of a
// device made on the adapter holds, within the budget its Vulkan device gives, and the
// adapter's described memory once no executor runs on it.
#include "vulkan_fixture.h"

namespace qv::plat::gfx {
namespace {

using VideoMemoryTest = test::VulkanFixture;

VideoMemoryInfo local(DxgiAdapter& adapter)
{
    VideoMemoryInfo info;
    EXPECT_EQ(adapter.queryVideoMemoryInfo(0, MemorySegment::Local, info), Result::Ok);
    return info;
}

TEST_F(VideoMemoryTest, TheAdapterCountsWhatTheExecutorHoldsForItsDevicesTextures)
{
    std::string reason;
    ASSERT_TRUE(executor->finish(reason)) << reason;
    const VideoMemoryInfo before = local(*adapter);
    EXPECT_EQ(before.currentUsage, executor->device().memoryFigures(MemorySegment::Local).currentUsage);
    ASSERT_GT(before.budget, 0u) << "the Vulkan device's heaps, or the budget its driver gives";

    // A texture the device clears gets an image of its own on the Vulkan device.
    Ref<D3d11Texture2D> target = texture(256, 256, DXGI_FORMAT_R8G8B8A8_UNORM, kBindRenderTarget);
    Ref<D3d11RenderTargetView> view;
    ASSERT_EQ(device->createRenderTargetView(*target, nullptr, view), Result::Ok);
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    context->clearRenderTargetView(*view, grey);
    ASSERT_TRUE(executor->finish(reason)) << reason;
    const VideoMemoryInfo held = local(*adapter);
    EXPECT_GE(held.currentUsage, before.currentUsage + 256u * 256u * 4u);
    EXPECT_LE(held.currentUsage, held.budget);

    // Once the texture goes, its image is let go when the recording that last used it is
    // done and its slot is taken again: from then on it is no longer counted.
    view.reset();
    target.reset();
    for (int recording = 0; recording < 8 && local(*adapter).currentUsage != before.currentUsage; ++recording)
        ASSERT_TRUE(executor->finish(reason)) << reason;
    EXPECT_EQ(local(*adapter).currentUsage, before.currentUsage);

    // Another enumeration of the adapter reads the same account.
    Ref<DxgiAdapter> again;
    ASSERT_EQ(factory->enumAdapterByLuid(adapter->desc().luid, again), Result::Ok);
    EXPECT_EQ(local(*again).currentUsage, before.currentUsage);

    // With the executor gone the adapter tells its described memory and no use.
    scope.reset();
    const VideoMemoryInfo described = local(*adapter);
    EXPECT_EQ(described.currentUsage, 0u);
    EXPECT_EQ(described.budget, adapter->desc().dedicatedVideoMemory);
    VideoMemoryInfo system;
    ASSERT_EQ(adapter->queryVideoMemoryInfo(0, MemorySegment::NonLocal, system), Result::Ok);
    EXPECT_EQ(system.budget, adapter->desc().sharedSystemMemory);
}

TEST(VideoMemoryQueryTest, AnOlderDxgiOffersNoQueryAndOnlyNodeZeroIsAnswered)
{
    VideoMemoryInfo info;
    Ref<DxgiAdapter> adapter;
    ASSERT_EQ(DxgiFactory::create()->enumAdapters(0, adapter), Result::Ok);
    EXPECT_EQ(adapter->queryVideoMemoryInfo(1, MemorySegment::Local, info), Result::InvalidCall);
    DxgiSetup older;
    older.videoMemoryQuery = false;
    ASSERT_EQ(DxgiFactory::create(older)->enumAdapters(0, adapter), Result::Ok);
    EXPECT_EQ(adapter->queryVideoMemoryInfo(0, MemorySegment::Local, info), Result::NoInterface);
}

} // namespace
} // namespace qv::plat::gfx
