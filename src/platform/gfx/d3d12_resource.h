#pragma once
// Direct3D 12 resources and heaps over the core's lazily backed memory. A resource knows
// its description, its heap's type, its GPU address (buffers), and the state (legacy
// barriers) and layout (enhanced barriers) of each subresource, which the command lists
// check their barriers against. A placed resource holds its heap but has memory of its
// own: the backend never aliases two resources in one place.

#include "platform/gfx/d3d12_com.h"
#include "platform/gfx/resource.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class D3d12Device;

// The core's shape of a description; false, with the reason, for one it cannot have.
[[nodiscard]] bool shapeOf(const D3D12_RESOURCE_DESC1& desc, ResourceShape& shape, std::string& reason);
D3D12_RESOURCE_DESC1 widenDesc(const D3D12_RESOURCE_DESC& desc);
// Footprints of subresources laid one after another from `base`: rows 256 bytes apart,
// each subresource at a multiple of 512. Any output may be null; false for a description
// the device cannot lay out (the outputs are then filled with UINT64_MAX sizes).
bool copyableFootprints(const D3D12_RESOURCE_DESC1& desc, uint32_t first, uint32_t count, uint64_t base,
                        D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rows, UINT64* rowBytes, UINT64* total);
std::string stateText(D3D12_RESOURCE_STATES state);
std::string layoutText(D3D12_BARRIER_LAYOUT layout);

class D3d12Heap : public D3d12Child<HeapStubs, D3d12Device> {
public:
    D3d12Heap(D3d12Device& device, const D3D12_HEAP_DESC& desc);
    ~D3d12Heap() override;
    D3D12_HEAP_DESC STDMETHODCALLTYPE GetDesc() override { return desc_; }

private:
    D3D12_HEAP_DESC desc_;
};

class D3d12Resource : public D3d12Child<ResourceStubs, D3d12Device> {
public:
    D3d12Resource(D3d12Device& device, const D3D12_RESOURCE_DESC1& desc, const ResourceShape& shape,
                  const D3D12_HEAP_PROPERTIES& heap, Ref<D3d12Heap> placedIn);
    ~D3d12Resource() override;

    HRESULT STDMETHODCALLTYPE Map(UINT subresource, const D3D12_RANGE* read, void** data) override;
    void STDMETHODCALLTYPE Unmap(UINT subresource, const D3D12_RANGE* written) override;
    D3D12_RESOURCE_DESC STDMETHODCALLTYPE GetDesc() override;
    D3D12_GPU_VIRTUAL_ADDRESS STDMETHODCALLTYPE GetGPUVirtualAddress() override;
    HRESULT STDMETHODCALLTYPE GetHeapProperties(D3D12_HEAP_PROPERTIES* properties, D3D12_HEAP_FLAGS* flags) override;

    Resource& memory() { return *memory_; }
    const D3D12_RESOURCE_DESC1& desc() const { return desc_; }
    D3D12_HEAP_TYPE heapType() const { return heap_.Type; }
    // Whether the CPU reaches its memory through a map.
    bool hostReachable() const;
    bool isBuffer() const { return desc_.Dimension == D3D12_RESOURCE_DIMENSION_BUFFER; }
    // "'name'" or "the unnamed resource at 0x…", for messages.
    std::string label() const;

    // Planes of the format as barriers count them: the depth formats with stencil have a
    // second plane (the core keeps both in one), every other format one.
    uint32_t planes() const;
    // Subresources barriers name: the core's, once for each plane.
    uint32_t barrierSubresources() const;
    // The tracked states (legacy barriers) and layouts (enhanced ones), per subresource
    // of each plane (plane p's subresource s at p × the core's count + s).
    void initialiseStates(D3D12_RESOURCE_STATES state, D3D12_BARRIER_LAYOUT layout);
    D3D12_RESOURCE_STATES state(uint32_t subresource) const;
    void setState(uint32_t subresource, D3D12_RESOURCE_STATES state);
    D3D12_BARRIER_LAYOUT layout(uint32_t subresource) const;
    void setLayout(uint32_t subresource, D3D12_BARRIER_LAYOUT layout);
    // The layout the resource was made in (a legacy state's in the enhanced terms).
    D3D12_BARRIER_LAYOUT createdLayout() const { return created_; }

private:
    D3D12_RESOURCE_DESC1 desc_;
    D3D12_HEAP_PROPERTIES heap_;
    std::unique_ptr<Resource> memory_;
    Ref<D3d12Heap> placedIn_;
    uint64_t address_ = 0;
    mutable std::mutex lock_;
    std::vector<D3D12_RESOURCE_STATES> states_;
    std::vector<D3D12_BARRIER_LAYOUT> layouts_;
    D3D12_BARRIER_LAYOUT created_ = D3D12_BARRIER_LAYOUT_COMMON;
};

// The resource behind an interface the device made (null for null).
inline D3d12Resource* asResource(ID3D12Resource* resource)
{
    return static_cast<D3d12Resource*>(resource);
}

} // namespace qv::plat::gfx
