// A Direct3D 12 chain's presents while the executor draws: the device copies each back buffer
// out after its frame's work, the window shows the pictures in order and late by no more
// than the chain's frame latency, and the chain's room comes back as the device finishes
// frames.
#include "platform/gfx/dxgi_swap_chain12.h"

#include "d3d12_executor_rig.h"
#include "platform/gfx/dxgi_adapter.h"
#include "platform/window_fake.h"

#include <algorithm>

namespace qv::plat::gfx {
namespace {

using test::ComPtr;

TEST(DxgiSwapChain12LateTest, PicturesShowInOrderAndTheRoomComesBackOnlyOnceAFramesWorkIsDone)
{
    test::D3d12VulkanRig rig;
    ASSERT_TRUE(rig.executor);
    FakeWindow window;
    std::string reason;
    ASSERT_TRUE(window.open("Quillore", 320, 240, reason)) << reason;
    window.clientWidth = 64;
    window.clientHeight = 32;
    Ref<DxgiFactory> factory = DxgiFactory::create();
    DxgiSwapChainDesc d;
    d.bufferCount = 3;
    d.flags = kSwapChainFrameLatencyWaitable;
    Ref<DxgiSwapChain12> chain;
    ASSERT_EQ(factory->createSwapChainForQueue(rig.queue.Get(), d, window, chain), Result::Ok);
    DxgiFrameLatency* side = nullptr;
    ASSERT_EQ(chain->queryFrameLatency(side), Result::Ok);
    ASSERT_EQ(side->setMaximumFrameLatency(2), Result::Ok);
    const std::shared_ptr<FrameLatencyWaitable> room = side->frameLatencyWaitable();
    ASSERT_TRUE(room);

    const D3D12_DESCRIPTOR_HEAP_DESC heapDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 2, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
    ComPtr<ID3D12DescriptorHeap> targets;
    ASSERT_EQ(rig.device->CreateDescriptorHeap(&heapDesc, IID_PPV_ARGS(&targets)), S_OK);
    D3D12_CPU_DESCRIPTOR_HANDLE backView = targets->GetCPUDescriptorHandleForHeapStart();
    D3D12_CPU_DESCRIPTOR_HANDLE slowView = backView;
    slowView.ptr += rig.device->GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
    // Each frame also clears a large target, so that the device draws well behind the host.
    const ComPtr<ID3D12Resource> slow = rig.make(
        D3D12_HEAP_TYPE_DEFAULT,
        test::textureDesc12(2048, 2048, DXGI_FORMAT_R32G32B32A32_FLOAT, 1, D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET),
        D3D12_BARRIER_LAYOUT_RENDER_TARGET);
    rig.device->CreateRenderTargetView(slow.Get(), nullptr, slowView);

    // Each frame records into an allocator of its own: the one before may still be running.
    ASSERT_EQ(rig.list->Close(), S_OK);
    constexpr int kFrames = 8;
    std::vector<uint64_t> fences;
    std::vector<ComPtr<ID3D12CommandAllocator>> allocators(kFrames);
    std::vector<uint32_t> shown; // the red of each new picture in the window
    for (int frame = 0; frame < kFrames; ++frame) {
        // Each frame waits for room as the renderer does; the room it takes is that of the
        // frame two before, whose work is done.
        ASSERT_TRUE(room->wait(10'000)) << frame;
        for (int older = 0; older + 2 <= frame; ++older)
            EXPECT_GE(rig.fence->GetCompletedValue(), fences[size_t(older)])
                << "frame " << frame << " began before frame " << older << " was done";
        ASSERT_EQ(rig.device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT,
                                                     IID_PPV_ARGS(&allocators[size_t(frame)])),
                  S_OK);
        ASSERT_EQ(rig.list->Reset(allocators[size_t(frame)].Get(), nullptr), S_OK);
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        for (int pass = 0; pass < 4; ++pass)
            rig.list->ClearRenderTargetView(slowView, grey, 0, nullptr);
        ComPtr<ID3D12Resource> back;
        ASSERT_EQ(chain->getBuffer(chain->currentBackBufferIndex(), IID_PPV_ARGS(&back)), Result::Ok);
        rig.device->CreateRenderTargetView(back.Get(), nullptr, backView);
        D3D12_RESOURCE_BARRIER barrier{};
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        barrier.Transition = {back.Get(), 0, D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET};
        rig.list->ResourceBarrier(1, &barrier);
        const float colour[4] = {float(frame + 1) * 16.0f / 255.0f, 0.0f, 0.0f, 1.0f};
        rig.list->ClearRenderTargetView(backView, colour, 0, nullptr);
        std::swap(barrier.Transition.StateBefore, barrier.Transition.StateAfter);
        rig.list->ResourceBarrier(1, &barrier);
        ASSERT_EQ(rig.list->Close(), S_OK);
        ID3D12CommandList* lists[] = {rig.list.Get()};
        rig.queue->ExecuteCommandLists(1, lists);
        ASSERT_EQ(rig.queue->Signal(rig.fence.Get(), ++rig.fenceValue), S_OK);
        fences.push_back(rig.fenceValue);

        const uint32_t presentsBefore = window.presents;
        ASSERT_EQ(chain->present(0, 0), Result::Ok);
        if (window.presents != presentsBefore) {
            const uint32_t red = (window.shownPicture.pixel(3, 3) >> 16) & 0xFF;
            // Never this present's own picture, nor one older than the frame latency allows.
            EXPECT_LT(red, uint32_t(frame + 1) * 16) << frame;
            EXPECT_GE(red + 2 * 16, uint32_t(frame + 1) * 16) << frame;
            shown.push_back(red);
        }
    }
    EXPECT_FALSE(shown.empty());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());
    // With everything done, the whole room is back.
    ASSERT_EQ(rig.fence->SetEventOnCompletion(rig.fenceValue, nullptr), S_OK);
    EXPECT_TRUE(room->wait(10'000));
    EXPECT_TRUE(room->wait(10'000));
    EXPECT_FALSE(room->wait(0));
    EXPECT_FALSE(rig.saidSomething("ResourceBarrier"));
}

} // namespace
} // namespace qv::plat::gfx
