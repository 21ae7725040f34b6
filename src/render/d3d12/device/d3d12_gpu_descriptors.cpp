// The device layer's descriptors: CPU-only heaps of numbered slots that resources own for
// their lifetime (reused last freed, first taken), the samplers, and the view ring inside
// the shader-visible heap that a draw's views are copied into just before it is recorded.

#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/device/d3d12_stopwatch.h"

#include <algorithm>
#include <cfloat>

namespace qv {

namespace {

struct HeapShape {
    D3D12_DESCRIPTOR_HEAP_TYPE type;
    uint32_t descriptors;
};
// The CPU heaps, in the order of the layer's slot kinds.
constexpr HeapShape kCpuHeaps[] = {
    {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 65536},
    {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1024},
    {D3D12_DESCRIPTOR_HEAP_TYPE_DSV, 64},
    {D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, 256},
};
constexpr uint32_t kGpuViews = 1000000;
constexpr uint32_t kGpuSamplers = 2048;

} // namespace

bool D3D12Gpu::makeDescriptorHeaps(std::string* error)
{
    const auto make = [&](D3D12_DESCRIPTOR_HEAP_TYPE type, uint32_t count, bool visible,
                          D3D12Held<ID3D12DescriptorHeap>& out) {
        out.Reset();
        const D3D12_DESCRIPTOR_HEAP_DESC desc{
            type, count, visible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
        return SUCCEEDED(device_->CreateDescriptorHeap(&desc, IID_PPV_ARGS(&out)));
    };
    bool made = true;
    for (size_t i = 0; i < cpuHeaps_.size() && made; ++i)
        made = make(kCpuHeaps[i].type, kCpuHeaps[i].descriptors, false, cpuHeaps_[i]);
    made = made && make(D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, kGpuViews, true, gpuViews_) &&
           make(D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, kGpuSamplers, true, gpuSamplers_);
    if (!made) {
        if (error)
            *error = "cannot make the descriptor heaps";
        return false;
    }
    for (size_t i = 0; i < increments_.size(); ++i)
        increments_[i] = device_->GetDescriptorHandleIncrementSize(kCpuHeaps[i].type);
    D3D12_SAMPLER_DESC sampler{};
    sampler.Filter = D3D12_FILTER_MIN_MAG_MIP_LINEAR;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D12_TEXTURE_ADDRESS_MODE_CLAMP;
    sampler.MaxAnisotropy = 1;
    sampler.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
    sampler.BorderColor[0] = sampler.BorderColor[1] = sampler.BorderColor[2] = sampler.BorderColor[3] = 1.0f;
    sampler.MinLOD = -FLT_MAX;
    sampler.MaxLOD = FLT_MAX;
    defaultSampler_ = createSampler(sampler);
    return true;
}

uint32_t D3D12Gpu::takeSlot(Heap heap)
{
    std::vector<uint32_t>& free = freeSlots_[size_t(heap)];
    if (!free.empty()) {
        const uint32_t slot = free.back();
        free.pop_back();
        return slot;
    }
    uint32_t& next = nextSlots_[size_t(heap)];
    if (next >= kCpuHeaps[size_t(heap)].descriptors)
        return 0;
    return ++next;
}

void D3D12Gpu::giveSlot(Heap heap, uint32_t& slot)
{
    if (slot != 0)
        freeSlots_[size_t(heap)].push_back(slot);
    slot = 0;
}

ID3D12DescriptorHeap* D3D12Gpu::cpuHeap(Heap heap) const
{
    return cpuHeaps_[size_t(heap)].Get();
}

D3D12_CPU_DESCRIPTOR_HANDLE D3D12Gpu::cpuHandle(Heap heap, uint32_t slot) const
{
    if (slot == 0 || !cpuHeap(heap))
        return {0};
    D3D12_CPU_DESCRIPTOR_HANDLE handle = cpuHeap(heap)->GetCPUDescriptorHandleForHeapStart();
    handle.ptr += SIZE_T(increments_[size_t(heap)]) * (slot - 1);
    return handle;
}

bool D3D12Gpu::allocCpuView(D3D12Texture& structure, std::string* error)
{
    structure.shaderViewSlot = takeSlot(Heap::Views);
    if (structure.shaderViewSlot == 0) {
        if (error)
            *error = "out of CPU view descriptors";
        return false;
    }
    structure.owner = this;
    D3D12_SHADER_RESOURCE_VIEW_DESC view{};
    view.Format = DXGI_FORMAT_UNKNOWN;
    view.ViewDimension = D3D12_SRV_DIMENSION_RAYTRACING_ACCELERATION_STRUCTURE;
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    view.RaytracingAccelerationStructure.Location = structure.resource ? structure.resource->GetGPUVirtualAddress() : 0;
    device_->CreateShaderResourceView(nullptr, &view, viewHandle(structure.shaderViewSlot));
    return true;
}

bool D3D12Gpu::makeBufferView(D3D12Texture& view, ID3D12Resource* buffer, uint64_t offset, uint32_t count,
                              uint32_t stride)
{
    if (!buffer || count == 0 || stride == 0 || offset % stride != 0)
        return false;
    if (view.shaderViewSlot == 0) {
        view.shaderViewSlot = takeSlot(Heap::Views);
        if (view.shaderViewSlot == 0)
            return false;
        view.owner = this;
    }
    D3D12_SHADER_RESOURCE_VIEW_DESC desc{};
    desc.Format = DXGI_FORMAT_UNKNOWN;
    desc.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
    desc.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    desc.Buffer.FirstElement = offset / stride;
    desc.Buffer.NumElements = count;
    desc.Buffer.StructureByteStride = stride;
    device_->CreateShaderResourceView(buffer, &desc, viewHandle(view.shaderViewSlot));
    view.viewOnly = true;
    view.gpuAddress = buffer->GetGPUVirtualAddress() + offset;
    view.width = count;
    view.height = 1;
    return true;
}

uint32_t D3D12Gpu::createSampler(const D3D12_SAMPLER_DESC& desc)
{
    const uint32_t slot = takeSlot(Heap::Samplers);
    if (slot == 0)
        return 0;
    device_->CreateSampler(&desc, samplerHandle(slot));
    samplers_[slot] = desc;
    return slot;
}

uint32_t D3D12Gpu::biasedSampler(uint32_t sampler, float bias)
{
    if (bias == 0.0f || sampler == 0)
        return sampler;
    const auto known = biasedSamplers_.find({bias, sampler});
    if (known != biasedSamplers_.end())
        return known->second;
    const D3D12_SAMPLER_DESC* desc = samplerDesc(sampler);
    if (!desc)
        return sampler;
    D3D12_SAMPLER_DESC biased = *desc;
    biased.MipLODBias = std::clamp(biased.MipLODBias + bias, -16.0f, 15.99f);
    const uint32_t made = createSampler(biased);
    // A sampler that cannot be made is remembered as the plain one, so it is not tried again.
    return biasedSamplers_[{bias, sampler}] = made != 0 ? made : sampler;
}

bool D3D12Gpu::wrapBackBuffer(D3D12Held<ID3D12Resource> resource, D3D12Texture& texture)
{
    texture.reset();
    const D3D12_RESOURCE_DESC desc = resource->GetDesc();
    texture.resource = std::move(resource);
    texture.width = uint32_t(desc.Width);
    texture.height = desc.Height;
    texture.format = desc.Format;
    texture.owner = this;
    texture.layout = D3D12_BARRIER_LAYOUT_COMMON;
    texture.targetViewSlot = takeSlot(Heap::Targets);
    if (texture.targetViewSlot == 0)
        return false;
    device_->CreateRenderTargetView(texture.resource.Get(), nullptr, targetHandle(texture.targetViewSlot));
    return true;
}

const D3D12_SAMPLER_DESC* D3D12Gpu::samplerDesc(uint32_t slot) const
{
    const auto at = samplers_.find(slot);
    return at == samplers_.end() ? nullptr : &at->second;
}

void D3D12Gpu::stampRing(uint64_t v, bool midFrame)
{
    if (ringLastMidFrame_)
        ringStamps_.emplace_back(v, midFramePosition_);
    if (midFrame)
        midFramePosition_ = ringHead_;
    else
        ringStamps_.emplace_back(v, ringHead_);
    ringLastMidFrame_ = midFrame;
}

bool D3D12Gpu::allocRingViews(uint32_t n, D3D12_CPU_DESCRIPTOR_HANDLE* cpu, D3D12_GPU_DESCRIPTOR_HANDLE* gpu)
{
    openCommandList();
    const uint64_t p = ringHead_ % ringPositions;
    const uint64_t start = p + n <= ringPositions ? ringHead_ : (ringHead_ / ringPositions + 1) * ringPositions;
    const uint64_t cost = (start - ringHead_) + n;
    if (ringListUse_ + cost > ringListBudget) {
        ++counters_.ringFailures;
        return false;
    }
    while (start + n - ringTail_ > ringPositions) {
        reclaimRings(fence_->GetCompletedValue());
        if (start + n - ringTail_ <= ringPositions)
            break;
        if (ringStamps_.empty()) {
            ++counters_.ringFailures;
            return false;
        }
        waitOnEvent(ringStamps_.front().first);
        ++counters_.ringWaits;
    }
    ringListUse_ += uint32_t(cost);
    ringHead_ = start + n;
    const uint64_t at = (start % ringPositions) * increments_[size_t(Heap::Views)];
    if (cpu)
        *cpu = {gpuViews_->GetCPUDescriptorHandleForHeapStart().ptr + SIZE_T(at)};
    if (gpu)
        *gpu = {gpuViews_->GetGPUDescriptorHandleForHeapStart().ptr + at};
    return true;
}

void D3D12Gpu::reserveRingViews(uint32_t n)
{
    if (listOpen_ && ringListUse_ != 0 && uint64_t(ringListUse_) + n > ringListBudget) {
        submit(true);
        ++counters_.roomSubmissions;
    }
}

bool D3D12Gpu::makeViewTable(const D3D12Texture* const* textures, uint32_t n, uint32_t* first)
{
    D3D12_CPU_DESCRIPTOR_HANDLE cpu{};
    D3D12_GPU_DESCRIPTOR_HANDLE gpu{};
    if (n == 0 || !allocRingViews(n, &cpu, &gpu))
        return false;
    std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> sources;
    std::vector<UINT> ones(n, 1);
    for (uint32_t i = 0; i < n; ++i) {
        if (!textures[i] || textures[i]->unorderedViewSlot == 0)
            return false;
        sources.push_back(viewHandle(textures[i]->unorderedViewSlot));
    }
    device_->CopyDescriptors(1, &cpu, &n, n, sources.data(), ones.data(), D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    if (first)
        *first = uint32_t((gpu.ptr - gpuViews_->GetGPUDescriptorHandleForHeapStart().ptr) /
                          increments_[size_t(Heap::Views)]);
    return true;
}

} // namespace qv
