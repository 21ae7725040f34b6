#include "render/d3d12/hud/d3d12_host_ui.h"

#include "render/d3d12/device/d3d12_device_door.h"

namespace qv {

uint64_t D3D12ViewHeap::cpuStart() const
{
    ID3D12DescriptorHeap* heap = gpu_.viewTableHeap();
    return heap ? uint64_t(heap->GetCPUDescriptorHandleForHeapStart().ptr) : 0;
}

uint64_t D3D12ViewHeap::gpuStart() const
{
    ID3D12DescriptorHeap* heap = gpu_.viewTableHeap();
    return heap ? uint64_t(heap->GetGPUDescriptorHandleForHeapStart().ptr) : 0;
}

uint32_t D3D12ViewHeap::increment() const
{
    return gpu_.viewIncrement();
}

uint32_t D3D12ViewHeap::size() const
{
    return HostUiSlots::heapSize;
}

HostUiSlots& D3D12Gpu::hostUiSlots()
{
    if (!hostUiSlots_) {
        hostUiHeap_ = std::make_unique<D3D12ViewHeap>(*this);
        hostUiSlots_ = std::make_unique<HostUiSlots>(*hostUiHeap_);
    }
    return *hostUiSlots_;
}

namespace {

bool allocateView(D3D12Gpu* gpu, uint64_t* cpu, uint64_t* gpuHandle)
{
    return gpu && gpu->viewTableHeap() && gpu->hostUiSlots().takeSlot(cpu, gpuHandle);
}

void freeView(D3D12Gpu* gpu, uint64_t cpu, uint64_t gpuHandle)
{
    if (gpu && gpu->viewTableHeap())
        gpu->hostUiSlots().freeSlot(cpu, gpuHandle);
}

// Waits for the work submitted so far; a list still being recorded stays open.
void waitIdle(D3D12Gpu* gpu)
{
    if (gpu && gpu->device())
        gpu->waitForFence(gpu->lastSignaled());
}

} // namespace

void fillHostUi(D3D12Gpu& gpu, DXGI_FORMAT backBufferFormat, D3D12HostUiRecord& record)
{
    // The list is the interface step's to set and clear.
    ID3D12GraphicsCommandList* list = record.commandList;
    record = D3D12HostUiRecord();
    record.commandList = list;
    record.device = gpu.device();
    record.queue = gpu.queue();
    record.viewHeap = gpu.viewTableHeap();
    record.backBufferFormat = backBufferFormat;
    record.gpu = &gpu;
    record.allocateView = allocateView;
    record.freeView = freeView;
    record.waitIdle = waitIdle;
}

} // namespace qv
