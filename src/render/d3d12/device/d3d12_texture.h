#pragma once
// The records of the device layer's resources: a GPU resource (texture or buffer) with
// its barrier state, its 1-based view slots and its placed-heap block; a CPU-mapped host
// buffer; and the description a texture is made from. A texture is moved, never copied:
// exactly one record owns each slot and block. Emptying one gives its slots back at once
// and its resource and block only once the GPU has passed the work recorded so far.

#include "platform/gfx/d3d12_api.h"

#include <wsl/wrladapter.h>

#include <cstdint>

namespace qv {

class D3D12Gpu;

template <class T>
using D3D12Held = Microsoft::WRL::ComPtr<T>;

struct D3D12Texture {
    D3D12Held<ID3D12Resource> resource; // null for a view-only record
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    uint32_t width = 0; // a buffer's element count
    uint32_t height = 0;
    uint32_t mipLevels = 1;
    uint32_t slices = 1;
    uint32_t samples = 1;
    D3D12_BARRIER_LAYOUT layout = D3D12_BARRIER_LAYOUT_UNDEFINED; // after the barriers queued so far
    D3D12_BARRIER_SYNC sync = D3D12_BARRIER_SYNC_NONE;
    D3D12_BARRIER_ACCESS access = D3D12_BARRIER_ACCESS_NO_ACCESS;
    uint32_t shaderViewSlot = 0;
    uint32_t targetViewSlot = 0;
    uint32_t depthViewSlot = 0;
    DXGI_FORMAT depthViewFormat = DXGI_FORMAT_UNKNOWN;
    bool viewOnly = false; // a view over another's buffer: barriers skip it
    uint64_t gpuAddress = 0;
    bool isBuffer = false;
    uint64_t byteSize = 0;
    uint32_t stride = 0; // 0: raw
    uint32_t unorderedViewSlot = 0;
    uint32_t depth = 1;
    bool accelerationStructure = false; // barriers skip it
    int32_t heapIndex = -1;             // −1: committed
    uint64_t heapOffset = 0;
    uint32_t heapOrder = 0;
    D3D12Gpu* owner = nullptr;

    D3D12Texture() = default;
    D3D12Texture(const D3D12Texture&) = delete;
    D3D12Texture& operator=(const D3D12Texture&) = delete;
    D3D12Texture(D3D12Texture&& other) noexcept { takeFrom(other); }
    D3D12Texture& operator=(D3D12Texture&& other) noexcept;
    ~D3D12Texture() { reset(); }

    // Gives the slots back, hands the resource and block to the owner's fence, and drops
    // the resource; the other fields keep their values.
    void reset();
    // Moves other into this record; a resource this one still holds is released at once,
    // so callers empty it first. other is left without resource, slots, block or owner.
    void takeFrom(D3D12Texture& other);
};

// A buffer the CPU maps: upload, GPU-upload and readback heaps. Stays mapped for its life
// (a readback buffer is not mapped: its user maps it).
struct D3D12HostBuffer {
    D3D12Held<ID3D12Resource> resource;
    uint64_t size = 0;
    uint8_t* mapped = nullptr;
};

struct D3D12TextureDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLevels = 1;
    uint32_t slices = 1;
    uint32_t samples = 1;
    DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
    bool renderTarget = false;
    bool depth = false;
    bool shaderView = false;
    bool unordered = false;
    DXGI_FORMAT shaderViewFormat = DXGI_FORMAT_UNKNOWN; // unknown: the format
    DXGI_FORMAT targetViewFormat = DXGI_FORMAT_UNKNOWN; // unknown: the format
    DXGI_FORMAT depthViewFormat = DXGI_FORMAT_UNKNOWN;
    const float* clearColour = nullptr; // four floats; null: 0, 0, 0, 0
    float clearDepth = 0.0f;
    bool cube = false;
    bool volume = false;
    uint32_t volumeDepth = 1;
    D3D12_BARRIER_LAYOUT initialLayout = D3D12_BARRIER_LAYOUT_UNDEFINED;
};

// A depth target its programs read back: 32 bits drawn through a D32 depth view and read as
// one float a texel, in `slices` slices, cleared to `clearDepth`.
D3D12TextureDesc readableDepthDesc(uint32_t width, uint32_t height, uint32_t slices = 1, float clearDepth = 1.0f);

} // namespace qv
