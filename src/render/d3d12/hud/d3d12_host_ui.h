#pragma once
// What the host's interface layer is lent to draw with on this backend: the device, the
// direct queue, the shader-visible view heap, the back buffer's format, and three
// operations over the device layer: take a view slot of the block kept for it after the
// view ring, give one back, and wait until the GPU is idle. The pointers are borrowed.

#include "platform/descriptor_heap.h"
#include "platform/gfx/d3d12_api.h"
#include "render/d3d12/device/d3d12_device_door.h"

#include <cstdint>
#include <memory>

namespace qv {

class D3D12Gpu;

struct D3D12HostUiRecord {
    ID3D12Device* device = nullptr;
    ID3D12CommandQueue* queue = nullptr;
    ID3D12DescriptorHeap* viewHeap = nullptr;
    DXGI_FORMAT backBufferFormat = DXGI_FORMAT_UNKNOWN;
    int32_t framesInFlight = 2; // always two
    D3D12Gpu* gpu = nullptr;
    bool (*allocateView)(D3D12Gpu* gpu, uint64_t* cpu, uint64_t* gpuHandle) = nullptr;
    void (*freeView)(D3D12Gpu* gpu, uint64_t cpu, uint64_t gpuHandle) = nullptr;
    void (*waitIdle)(D3D12Gpu* gpu) = nullptr;
    // The frame's list, set only while the host's interface draws into the picture.
    ID3D12GraphicsCommandList* commandList = nullptr;
};

// The view heap of a device layer as the slot block reads it.
class D3D12ViewHeap final : public plat::DescriptorHeap {
public:
    explicit D3D12ViewHeap(const D3D12Gpu& gpu) : gpu_(gpu) {}
    uint64_t cpuStart() const override;
    uint64_t gpuStart() const override;
    uint32_t increment() const override;
    uint32_t size() const override;

private:
    const D3D12Gpu& gpu_;
};

// Fills the record over the device layer; the slots are handed out by the block the layer
// keeps for its host interface.
void fillHostUi(D3D12Gpu& gpu, DXGI_FORMAT backBufferFormat, D3D12HostUiRecord& record);

} // namespace qv
