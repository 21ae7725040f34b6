#include "platform/gfx/d3d12_resource.h"

#include "platform/gfx/align_up.h"

#include "platform/gfx/d3d12_barrier_terms.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_executor.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace qv::plat::gfx {

namespace {

// Whether the CPU reaches the heap's memory.
bool cpuHeap(const D3D12_HEAP_PROPERTIES& heap)
{
    return heap.Type == D3D12_HEAP_TYPE_UPLOAD || heap.Type == D3D12_HEAP_TYPE_READBACK ||
           heap.Type == D3D12_HEAP_TYPE_GPU_UPLOAD || heap.CPUPageProperty == D3D12_CPU_PAGE_PROPERTY_WRITE_BACK ||
           heap.CPUPageProperty == D3D12_CPU_PAGE_PROPERTY_WRITE_COMBINE;
}

constexpr uint64_t kRowPitch = D3D12_TEXTURE_DATA_PITCH_ALIGNMENT;      // 256
constexpr uint64_t kPlacement = D3D12_TEXTURE_DATA_PLACEMENT_ALIGNMENT; // 512

struct StateName {
    uint32_t bits;
    const char* name;
};

constexpr StateName kStates[] = {
    {D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER, "VERTEX_AND_CONSTANT_BUFFER"},
    {D3D12_RESOURCE_STATE_INDEX_BUFFER, "INDEX_BUFFER"},
    {D3D12_RESOURCE_STATE_RENDER_TARGET, "RENDER_TARGET"},
    {D3D12_RESOURCE_STATE_UNORDERED_ACCESS, "UNORDERED_ACCESS"},
    {D3D12_RESOURCE_STATE_DEPTH_WRITE, "DEPTH_WRITE"},
    {D3D12_RESOURCE_STATE_DEPTH_READ, "DEPTH_READ"},
    {D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE, "NON_PIXEL_SHADER_RESOURCE"},
    {D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE, "PIXEL_SHADER_RESOURCE"},
    {D3D12_RESOURCE_STATE_STREAM_OUT, "STREAM_OUT"},
    {D3D12_RESOURCE_STATE_INDIRECT_ARGUMENT, "INDIRECT_ARGUMENT"},
    {D3D12_RESOURCE_STATE_COPY_DEST, "COPY_DEST"},
    {D3D12_RESOURCE_STATE_COPY_SOURCE, "COPY_SOURCE"},
    {D3D12_RESOURCE_STATE_RESOLVE_DEST, "RESOLVE_DEST"},
    {D3D12_RESOURCE_STATE_RESOLVE_SOURCE, "RESOLVE_SOURCE"},
    {D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE, "RAYTRACING_ACCELERATION_STRUCTURE"},
    {D3D12_RESOURCE_STATE_SHADING_RATE_SOURCE, "SHADING_RATE_SOURCE"},
};

constexpr const char* kLayouts[] = {
    "COMMON",           "GENERIC_READ",        "RENDER_TARGET",
    "UNORDERED_ACCESS", "DEPTH_STENCIL_WRITE", "DEPTH_STENCIL_READ",
    "SHADER_RESOURCE",  "COPY_SOURCE",         "COPY_DEST",
    "RESOLVE_SOURCE",   "RESOLVE_DEST",        "SHADING_RATE_SOURCE",
};

} // namespace

std::string stateText(D3D12_RESOURCE_STATES state)
{
    if (state == D3D12_RESOURCE_STATE_COMMON)
        return "COMMON";
    if (state == D3D12_RESOURCE_STATE_GENERIC_READ)
        return "GENERIC_READ";
    std::string out;
    uint32_t left = uint32_t(state);
    for (const StateName& s : kStates)
        if ((left & s.bits) == s.bits) {
            out += (out.empty() ? "" : "|") + std::string(s.name);
            left &= ~s.bits;
        }
    if (left != 0)
        out += (out.empty() ? "" : "|") + std::to_string(left);
    return out;
}

std::string layoutText(D3D12_BARRIER_LAYOUT layout)
{
    if (layout == D3D12_BARRIER_LAYOUT_UNDEFINED)
        return "UNDEFINED";
    if (uint32_t(layout) < std::size(kLayouts))
        return kLayouts[layout];
    return "layout " + std::to_string(uint32_t(layout));
}

// The two descriptions agree up to their flags; the wider one adds the sampler
// feedback's region after them.
constexpr size_t kSharedDescBytes = offsetof(D3D12_RESOURCE_DESC, Flags) + sizeof(D3D12_RESOURCE_FLAGS);
static_assert(offsetof(D3D12_RESOURCE_DESC1, Flags) == offsetof(D3D12_RESOURCE_DESC, Flags));

D3D12_RESOURCE_DESC1 widenDesc(const D3D12_RESOURCE_DESC& desc)
{
    D3D12_RESOURCE_DESC1 out{};
    std::memcpy(&out, &desc, kSharedDescBytes);
    return out;
}

bool shapeOf(const D3D12_RESOURCE_DESC1& desc, ResourceShape& shape, std::string& reason)
{
    shape = {};
    switch (desc.Dimension) {
    case D3D12_RESOURCE_DIMENSION_BUFFER: shape.dimension = Dimension::Buffer; break;
    case D3D12_RESOURCE_DIMENSION_TEXTURE1D: shape.dimension = Dimension::Texture1D; break;
    case D3D12_RESOURCE_DIMENSION_TEXTURE2D: shape.dimension = Dimension::Texture2D; break;
    case D3D12_RESOURCE_DIMENSION_TEXTURE3D: shape.dimension = Dimension::Texture3D; break;
    default: reason = "the resource's dimension is not one the device knows"; return false;
    }
    const bool buffer = shape.dimension == Dimension::Buffer;
    shape.format = buffer ? DXGI_FORMAT_UNKNOWN : desc.Format;
    shape.width = desc.Width;
    shape.height = desc.Height;
    if (shape.dimension == Dimension::Texture3D)
        shape.depth = desc.DepthOrArraySize;
    else
        shape.arraySize = desc.DepthOrArraySize;
    shape.sampleCount = std::max(desc.SampleDesc.Count, 1u);
    shape.mipLevels = desc.MipLevels;
    if (shape.mipLevels == 0) {
        const uint64_t largest = std::max<uint64_t>({shape.width, shape.height, shape.depth});
        shape.mipLevels = 1;
        while ((largest >> shape.mipLevels) != 0)
            ++shape.mipLevels;
    }
    if (buffer && desc.Layout != D3D12_TEXTURE_LAYOUT_ROW_MAJOR) {
        reason = "a buffer's layout is row-major";
        return false;
    }
    return Resource::checkShape(shape, reason);
}

bool copyableFootprints(const D3D12_RESOURCE_DESC1& desc, uint32_t first, uint32_t count, uint64_t base,
                        D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rows, UINT64* rowBytes, UINT64* total)
{
    ResourceShape shape;
    std::string reason;
    const bool fits = shapeOf(desc, shape, reason);
    const Resource probe(fits ? shape : ResourceShape{Dimension::Buffer, DXGI_FORMAT_UNKNOWN, 1});
    if (!fits || first > probe.subresourceCount() || count > probe.subresourceCount() - first) {
        for (uint32_t i = 0; i < count; ++i) {
            if (layouts)
                layouts[i] = {};
            if (rows)
                rows[i] = UINT_MAX;
            if (rowBytes)
                rowBytes[i] = UINT64_MAX;
        }
        if (total)
            *total = UINT64_MAX;
        return false;
    }
    uint64_t offset = base;
    uint64_t end = base;
    for (uint32_t i = 0; i < count; ++i) {
        const SubresourceLayout l = probe.layout(first + i);
        const bool buffer = shape.dimension == Dimension::Buffer;
        const uint64_t pitch = buffer ? shape.width : alignUp(l.rowBytes, kRowPitch);
        offset = i == 0 ? offset : alignUp(offset, kPlacement);
        if (layouts) {
            layouts[i].Offset = offset;
            layouts[i].Footprint = {desc.Format, l.width, l.height, l.depth, UINT(pitch)};
        }
        if (rows)
            rows[i] = l.rows;
        if (rowBytes)
            rowBytes[i] = l.rowBytes;
        end = offset + pitch * (uint64_t(l.rows) * l.depth - 1) + l.rowBytes;
        offset = end;
    }
    if (total)
        *total = end - base;
    return true;
}

D3d12Heap::D3d12Heap(D3d12Device& device, const D3D12_HEAP_DESC& desc) : D3d12Child(device), desc_(desc) {}

D3d12Heap::~D3d12Heap() = default;

D3d12Resource::D3d12Resource(D3d12Device& device, const D3D12_RESOURCE_DESC1& desc, const ResourceShape& shape,
                             const D3D12_HEAP_PROPERTIES& heap, Ref<D3d12Heap> placedIn)
    : D3d12Child(device), desc_(desc), heap_(heap),
      // What the CPU reads back lies in pages of its own however small, so that a device may
      // write its bytes there as the work runs, with no copy back.
      memory_(std::make_unique<Resource>(shape, heap.Type == D3D12_HEAP_TYPE_READBACK)), placedIn_(std::move(placedIn))
{
    desc_.MipLevels = uint16_t(shape.mipLevels);
    if (isBuffer())
        address_ = device.mapAddresses(this, desc_.Width);
}

D3d12Resource::~D3d12Resource()
{
    if (D3d12Executor* executor = device().executor())
        executor->forget(*this);
    if (address_)
        device().unmapAddresses(address_);
}

std::string D3d12Resource::label() const
{
    if (!name().empty())
        return "'" + name() + "'";
    char text[64];
    std::snprintf(text, sizeof text, "the unnamed resource at %p", static_cast<const void*>(this));
    return text;
}

bool D3d12Resource::hostReachable() const
{
    return cpuHeap(heap_);
}

HRESULT D3d12Resource::Map(UINT subresource, const D3D12_RANGE*, void** data)
{
    if (!hostReachable()) {
        device().note(D3D12_MESSAGE_SEVERITY_ERROR, D3D12_MESSAGE_ID_MAP_INVALIDHEAP,
                      "Map: " + label() + " lies in a heap the CPU cannot reach");
        return E_INVALIDARG;
    }
    if (subresource >= memory_->subresourceCount())
        return E_INVALIDARG;
    if (!data)
        return S_OK;
    if (D3d12Executor* executor = device().executor())
        executor->hostReads(*this);
    uint8_t* memory = memory_->writable();
    if (!memory)
        return E_OUTOFMEMORY;
    *data = memory + memory_->layout(subresource).offset;
    return S_OK;
}

void D3d12Resource::Unmap(UINT, const D3D12_RANGE*) {}

D3D12_RESOURCE_DESC D3d12Resource::GetDesc()
{
    D3D12_RESOURCE_DESC out{};
    std::memcpy(&out, &desc_, kSharedDescBytes);
    return out;
}

D3D12_GPU_VIRTUAL_ADDRESS D3d12Resource::GetGPUVirtualAddress()
{
    return address_;
}

HRESULT D3d12Resource::GetHeapProperties(D3D12_HEAP_PROPERTIES* properties, D3D12_HEAP_FLAGS* flags)
{
    if (properties)
        *properties = heap_;
    if (flags)
        *flags = D3D12_HEAP_FLAG_NONE;
    return S_OK;
}

uint32_t D3d12Resource::planes() const
{
    switch (desc_.Format) {
    case DXGI_FORMAT_D24_UNORM_S8_UINT:
    case DXGI_FORMAT_D32_FLOAT_S8X24_UINT:
    case DXGI_FORMAT_R24G8_TYPELESS:
    case DXGI_FORMAT_R32G8X24_TYPELESS: return 2;
    default: return 1;
    }
}

uint32_t D3d12Resource::barrierSubresources() const
{
    return memory_->subresourceCount() * planes();
}

void D3d12Resource::initialiseStates(D3D12_RESOURCE_STATES state, D3D12_BARRIER_LAYOUT layout)
{
    std::lock_guard hold(lock_);
    states_.assign(barrierSubresources(), state);
    layouts_.assign(barrierSubresources(), layout);
    created_ = state == D3D12_RESOURCE_STATE_COMMON ? layout : useOfState(state).layout;
}

D3D12_RESOURCE_STATES D3d12Resource::state(uint32_t subresource) const
{
    std::lock_guard hold(lock_);
    return subresource < states_.size() ? states_[subresource] : D3D12_RESOURCE_STATE_COMMON;
}

void D3d12Resource::setState(uint32_t subresource, D3D12_RESOURCE_STATES state)
{
    std::lock_guard hold(lock_);
    if (subresource < states_.size())
        states_[subresource] = state;
}

D3D12_BARRIER_LAYOUT D3d12Resource::layout(uint32_t subresource) const
{
    std::lock_guard hold(lock_);
    return subresource < layouts_.size() ? layouts_[subresource] : D3D12_BARRIER_LAYOUT_UNDEFINED;
}

void D3d12Resource::setLayout(uint32_t subresource, D3D12_BARRIER_LAYOUT layout)
{
    std::lock_guard hold(lock_);
    if (subresource < layouts_.size())
        layouts_[subresource] = layout;
}

} // namespace qv::plat::gfx
