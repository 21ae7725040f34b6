#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/transfer.h"

#include <benchmark/benchmark.h>
#include <wsl/wrladapter.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qv::plat::gfx::Dimension;
using qv::plat::gfx::Resource;

constexpr uint64_t kBytes = uint64_t(64) << 20;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times `copy` (64 MiB, once an iteration) against memcpy of the same size in the same
// iterations. The "vs_memcpy" counter is memcpy's time over the copy's: 1.0 is as fast as
// memcpy.
template <class Copy>
void timeAgainstMemcpy(benchmark::State& state, Copy copy)
{
    std::vector<uint8_t> from(kBytes, 0x5A), to(kBytes, 0);
    double copySeconds = 0, memcpySeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        copy();
        benchmark::ClobberMemory();
        copySeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::ClobberMemory();
        memcpySeconds += secondsSince(start);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes) * 2);
    state.counters["vs_memcpy"] = copySeconds > 0 ? memcpySeconds / copySeconds : 0.0;
}

// A 64 MiB copy from an upload buffer to a read-back buffer through the software
// device's memory core.
void BM_GfxUploadToReadbackCopy(benchmark::State& state)
{
    Resource upload({Dimension::Buffer, DXGI_FORMAT_UNKNOWN, kBytes});
    Resource readback({Dimension::Buffer, DXGI_FORMAT_UNKNOWN, kBytes});
    std::memset(upload.writable(), 0x5A, kBytes);
    std::memset(readback.writable(), 0, kBytes);
    std::string reason;
    timeAgainstMemcpy(state, [&] {
        if (!copyBufferRegion(readback, 0, upload, 0, kBytes, reason))
            state.SkipWithError(reason.c_str());
    });
}
BENCHMARK(BM_GfxUploadToReadbackCopy)->Unit(benchmark::kMillisecond);

// The same copy through the Direct3D 12 device: recorded on a list, executed on a queue
// and waited for with a fence, every iteration.
void BM_D3d12UploadToReadbackCopy(benchmark::State& state)
{
    using Microsoft::WRL::ComPtr;
    namespace gfx = qv::plat::gfx;
    ComPtr<ID3D12Device10> device;
    ComPtr<ID3D12CommandQueue> queue;
    ComPtr<ID3D12Fence> fence;
    ComPtr<ID3D12CommandAllocator> allocator;
    ComPtr<ID3D12GraphicsCommandList7> list;
    ComPtr<ID3D12Resource> upload, readback;
    const D3D12_COMMAND_QUEUE_DESC queueDesc{D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
    D3D12_RESOURCE_DESC1 desc{};
    desc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
    desc.Width = kBytes;
    desc.Height = desc.DepthOrArraySize = desc.MipLevels = 1;
    desc.SampleDesc.Count = 1;
    desc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
    const D3D12_HEAP_PROPERTIES uploadHeap{D3D12_HEAP_TYPE_UPLOAD, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                           D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
    D3D12_HEAP_PROPERTIES readbackHeap = uploadHeap;
    readbackHeap.Type = D3D12_HEAP_TYPE_READBACK;
    if (gfx::createDevice12({}, IID_PPV_ARGS(&device)) != S_OK ||
        device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue)) != S_OK ||
        device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)) != S_OK ||
        device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)) != S_OK ||
        device->CreateCommandList1(0, D3D12_COMMAND_LIST_TYPE_DIRECT, D3D12_COMMAND_LIST_FLAG_NONE,
                                   IID_PPV_ARGS(&list)) != S_OK ||
        device->CreateCommittedResource3(&uploadHeap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_BARRIER_LAYOUT_UNDEFINED,
                                         nullptr, nullptr, 0, nullptr, IID_PPV_ARGS(&upload)) != S_OK ||
        device->CreateCommittedResource3(&readbackHeap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_BARRIER_LAYOUT_UNDEFINED,
                                         nullptr, nullptr, 0, nullptr, IID_PPV_ARGS(&readback)) != S_OK) {
        state.SkipWithError("the Direct3D 12 device could not be made");
        return;
    }
    void* mapped = nullptr;
    upload->Map(0, nullptr, &mapped);
    std::memset(mapped, 0x5A, kBytes);
    readback->Map(0, nullptr, &mapped);
    std::memset(mapped, 0, kBytes);
    uint64_t value = 0;
    timeAgainstMemcpy(state, [&] {
        allocator->Reset();
        list->Reset(allocator.Get(), nullptr);
        list->CopyBufferRegion(readback.Get(), 0, upload.Get(), 0, kBytes);
        list->Close();
        ID3D12CommandList* lists[] = {list.Get()};
        queue->ExecuteCommandLists(1, lists);
        queue->Signal(fence.Get(), ++value);
        fence->SetEventOnCompletion(value, nullptr);
    });
}
BENCHMARK(BM_D3d12UploadToReadbackCopy)->Unit(benchmark::kMillisecond);

} // namespace
