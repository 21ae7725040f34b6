#include "platform/gfx/dxgi_swap_chain12.h"

#include "d3d12_fixture.h"
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/window_fake.h"

namespace qv::plat::gfx {
namespace {

using test::ComPtr;

class DxgiSwapChain12Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        ASSERT_TRUE(window.open("Quillore", 320, 240, reason)) << reason;
        window.clientWidth = 64;
        window.clientHeight = 32;
        const D3D12_DESCRIPTOR_HEAP_DESC heap{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
        ASSERT_EQ(rig.device->CreateDescriptorHeap(&heap, IID_PPV_ARGS(&targets)), S_OK);
    }

    Ref<DxgiSwapChain12> chain(uint32_t buffers, uint32_t flags)
    {
        DxgiSwapChainDesc d;
        d.bufferCount = buffers;
        d.flags = flags;
        Ref<DxgiSwapChain12> out;
        EXPECT_EQ(factory->createSwapChainForQueue(rig.queue.Get(), d, window, out), Result::Ok);
        return out;
    }

    ComPtr<ID3D12Resource> buffer(DxgiSwapChain12& c, uint32_t index)
    {
        ComPtr<ID3D12Resource> out;
        EXPECT_EQ(c.getBuffer(index, IID_PPV_ARGS(&out)), Result::Ok);
        return out;
    }

    // Clears the current back buffer through the list, from PRESENT and back to it.
    void clearBackBuffer(DxgiSwapChain12& c, const float colour[4])
    {
        rig.clearPresentable(buffer(c, c.currentBackBufferIndex()).Get(), targets->GetCPUDescriptorHandleForHeapStart(),
                             colour);
    }

    test::D3d12Rig rig;
    Ref<DxgiFactory> factory = DxgiFactory::create();
    ComPtr<ID3D12DescriptorHeap> targets;
    FakeWindow window;
};

TEST_F(DxgiSwapChain12Test, BuffersAreRenderTargetResourcesOfTheQueuesDeviceInThePresentState)
{
    Ref<DxgiSwapChain12> c = chain(3, 0);
    ComPtr<ID3D12Resource> first = buffer(*c, 0);
    const D3D12_RESOURCE_DESC d = first->GetDesc();
    EXPECT_EQ(d.Dimension, D3D12_RESOURCE_DIMENSION_TEXTURE2D);
    EXPECT_EQ(d.Width, 64u);
    EXPECT_EQ(d.Height, 32u);
    EXPECT_EQ(d.Format, DXGI_FORMAT_B8G8R8A8_UNORM);
    EXPECT_TRUE(d.Flags & D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
    EXPECT_EQ(asResource(first.Get())->state(0), D3D12_RESOURCE_STATE_PRESENT);
    ComPtr<ID3D12Device> owner;
    ASSERT_EQ(first->GetDevice(IID_PPV_ARGS(&owner)), S_OK);
    EXPECT_EQ(owner.Get(), static_cast<ID3D12Device*>(rig.device.Get()));
    EXPECT_NE(buffer(*c, 2).Get(), first.Get());
    EXPECT_EQ(buffer(*c, 0).Get(), first.Get()); // an index names a buffer, not a distance from the back one
    ComPtr<ID3D12Resource> none;
    EXPECT_EQ(c->getBuffer(3, IID_PPV_ARGS(&none)), Result::InvalidCall);
    EXPECT_EQ(none, nullptr);
}

TEST_F(DxgiSwapChain12Test, APresentShowsWhatTheListClearedAndMovesTheBackBufferOn)
{
    Ref<DxgiSwapChain12> c = chain(3, 0);
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    for (uint32_t frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(c->currentBackBufferIndex(), frame % 3);
        if (frame == 0)
            clearBackBuffer(*c, red);
        ASSERT_EQ(c->present(1, 0), Result::Ok);
        // Only the first buffer was drawn; it shows again when the chain comes back to it.
        EXPECT_EQ(window.shownPicture.pixel(10, 20), frame % 3 == 0 ? 0xFFFF0000u : 0u) << "frame " << frame;
    }
    EXPECT_EQ(window.presents, 4u);
    EXPECT_FALSE(rig.saidSomething("ResourceBarrier"));
    DxgiFrameStatistics stats;
    ASSERT_EQ(c->frameStatistics(stats), Result::Ok);
    EXPECT_EQ(stats.presentCount, 4u);
    uint32_t count = 0;
    ASSERT_EQ(c->lastPresentCount(count), Result::Ok);
    EXPECT_EQ(count, 4u);
}

TEST_F(DxgiSwapChain12Test, PresentsAnswerScriptedCodesAndTheDevicesRemoval)
{
    Ref<DxgiSwapChain12> c = chain(2, kSwapChainAllowTearing | kSwapChainFrameLatencyWaitable);
    DxgiFrameStatistics stats;
    EXPECT_EQ(c->frameStatistics(stats), Result::FrameStatisticsDisjoint);
    DxgiFrameLatency* latency = nullptr;
    ASSERT_EQ(c->queryFrameLatency(latency), Result::Ok);
    ASSERT_EQ(latency->setMaximumFrameLatency(1), Result::Ok);
    auto waitable = latency->frameLatencyWaitable();
    ASSERT_TRUE(waitable);
    EXPECT_TRUE(waitable->wait(0));
    EXPECT_FALSE(waitable->wait(0));
    c->presentCodes = {Result::Occluded, Result::DeviceHung};
    EXPECT_EQ(c->present(1, 0), Result::Occluded);
    EXPECT_EQ(c->present(1, 0), Result::DeviceHung);
    EXPECT_EQ(c->presents(), 1u);
    EXPECT_EQ(c->currentBackBufferIndex(), 1u); // the failed present moved nothing
    EXPECT_TRUE(waitable->wait(0));
    EXPECT_EQ(c->present(0, kPresentAllowTearing), Result::Ok);
    EXPECT_EQ(c->tearingPresents(), 1u);
    EXPECT_EQ(c->present(5, 0), Result::InvalidCall);
    rig.soft().removeDevice(HRESULT(0x887A0006));
    EXPECT_EQ(c->present(1, 0), Result::DeviceRemoved);
    EXPECT_EQ(c->presents(), 2u);
}

TEST_F(DxgiSwapChain12Test, ResizeWaitsForEveryBufferToBeLetGoAndStartsAgainAtBufferZero)
{
    Ref<DxgiSwapChain12> c = chain(2, 0);
    ASSERT_EQ(c->present(1, 0), Result::Ok);
    ComPtr<ID3D12Resource> held = buffer(*c, 1);
    EXPECT_EQ(c->resizeBuffers(0, 100, 50, DXGI_FORMAT_UNKNOWN, 0), Result::InvalidCall);
    held.Reset();
    EXPECT_EQ(c->resizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, kSwapChainFrameLatencyWaitable), Result::InvalidCall);
    window.clientWidth = 200;
    window.clientHeight = 100;
    ASSERT_EQ(c->resizeBuffers(3, 0, 0, DXGI_FORMAT_R8G8B8A8_UNORM, 0), Result::Ok);
    EXPECT_EQ(c->currentBackBufferIndex(), 0u);
    const D3D12_RESOURCE_DESC d = buffer(*c, 2)->GetDesc();
    EXPECT_EQ(d.Width, 200u);
    EXPECT_EQ(d.Height, 100u);
    EXPECT_EQ(d.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    factory->script().refuseCall("resizeBuffers");
    EXPECT_EQ(c->resizeBuffers(0, 10, 10, DXGI_FORMAT_UNKNOWN, 0), Result::OutOfMemory);
    EXPECT_EQ(c->desc().width, 200u);
}

TEST_F(DxgiSwapChain12Test, OnlyDirectQueuesMakeChainsAndTheChainReleasesEverything)
{
    struct Case {
        const char* what;
        D3D12_COMMAND_LIST_TYPE queue;
        uint32_t buffers;
        Result answer;
    };
    const Case cases[] = {
        {"a direct queue", D3D12_COMMAND_LIST_TYPE_DIRECT, 2, Result::Ok},
        {"a compute queue", D3D12_COMMAND_LIST_TYPE_COMPUTE, 2, Result::InvalidCall},
        {"a copy queue", D3D12_COMMAND_LIST_TYPE_COPY, 2, Result::InvalidCall},
        {"one buffer", D3D12_COMMAND_LIST_TYPE_DIRECT, 1, Result::InvalidCall},
    };
    const int64_t before = rig.config().tally->live();
    for (const Case& k : cases) {
        const D3D12_COMMAND_QUEUE_DESC queueDesc{k.queue, 0, D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
        ComPtr<ID3D12CommandQueue> queue;
        ASSERT_EQ(rig.device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue)), S_OK);
        DxgiSwapChainDesc d;
        d.bufferCount = k.buffers;
        Ref<DxgiSwapChain12> out;
        EXPECT_EQ(factory->createSwapChainForQueue(queue.Get(), d, window, out), k.answer) << k.what;
        EXPECT_EQ(bool(out), k.answer == Result::Ok) << k.what;
    }
    EXPECT_EQ(rig.config().tally->live(), before);
    Ref<DxgiSwapChain12> out;
    EXPECT_EQ(factory->createSwapChainForQueue(nullptr, DxgiSwapChainDesc{}, window, out), Result::InvalidCall);
}

} // namespace
} // namespace qv::plat::gfx
