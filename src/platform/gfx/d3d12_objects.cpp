#include "platform/gfx/d3d12_objects.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_pipeline_stream.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <sys/mman.h>

namespace qv::plat::gfx {

D3D12_SAMPLER_DESC D3d12Descriptor::Sampler::desc() const
{
    D3D12_SAMPLER_DESC out{};
    out.Filter = D3D12_FILTER(filter);
    out.AddressU = D3D12_TEXTURE_ADDRESS_MODE(address[0]);
    out.AddressV = D3D12_TEXTURE_ADDRESS_MODE(address[1]);
    out.AddressW = D3D12_TEXTURE_ADDRESS_MODE(address[2]);
    out.MipLODBias = mipLodBias;
    out.MaxAnisotropy = anisotropy;
    out.ComparisonFunc = D3D12_COMPARISON_FUNC(comparison);
    std::copy(std::begin(border), std::end(border), out.BorderColor);
    out.MinLOD = minLod;
    out.MaxLOD = maxLod;
    return out;
}

D3d12Descriptor::Sampler D3d12Descriptor::Sampler::of(const D3D12_SAMPLER_DESC& desc)
{
    // Address modes run from 1 to 5 and comparisons to 8; 0 is none of either.
    const auto address = [](D3D12_TEXTURE_ADDRESS_MODE m) { return uint8_t(m >= 1 && m <= 5 ? m : 0); };
    Sampler out{};
    out.kind = Kind::Sampler;
    out.address[0] = address(desc.AddressU);
    out.address[1] = address(desc.AddressV);
    out.address[2] = address(desc.AddressW);
    out.filter = uint16_t(desc.Filter);
    out.comparison = uint8_t(desc.ComparisonFunc <= 8 ? desc.ComparisonFunc : 0);
    out.anisotropy = desc.MaxAnisotropy;
    out.mipLodBias = desc.MipLODBias;
    std::copy(std::begin(desc.BorderColor), std::end(desc.BorderColor), out.border);
    out.minLod = desc.MinLOD;
    out.maxLod = desc.MaxLOD;
    return out;
}

namespace {

size_t slotBytes(const D3D12_DESCRIPTOR_HEAP_DESC& desc)
{
    return size_t(std::max<uint64_t>(desc.NumDescriptors, 1)) * D3d12DescriptorHeap::kIncrement;
}

// The slots are pages mapped from the system, not the allocator's: a heap of a million
// descriptors is 40 MB, which an allocator that fills or poisons its blocks (as the checked
// build's does) would write through at every device's start and end, though a heap touches
// few of its pages. An empty descriptor's bytes are zeros, so the zeroed pages hold empty
// ones already.
uint8_t* mapSlots(size_t bytes)
{
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<uint8_t*>(pages);
}

} // namespace

void D3d12DescriptorHeap::FreeSlots::operator()(uint8_t* slots) const
{
    munmap(slots, bytes);
}

D3d12DescriptorHeap::D3d12DescriptorHeap(D3d12Device& device, const D3D12_DESCRIPTOR_HEAP_DESC& desc)
    : D3d12Child(device), desc_(desc), slots_(mapSlots(slotBytes(desc)), FreeSlots{slotBytes(desc)})
{
    if (desc.Flags & D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE)
        gpuStart_ = device.reserveAddresses(uint64_t(desc.NumDescriptors) * kIncrement);
}

D3d12DescriptorHeap::~D3d12DescriptorHeap() = default;

D3D12_CPU_DESCRIPTOR_HANDLE D3d12DescriptorHeap::GetCPUDescriptorHandleForHeapStart()
{
    return {reinterpret_cast<SIZE_T>(slots_.get())};
}

D3D12_GPU_DESCRIPTOR_HANDLE D3d12DescriptorHeap::GetGPUDescriptorHandleForHeapStart()
{
    return {gpuStart_};
}

const D3d12Descriptor* D3d12DescriptorHeap::atGpu(uint64_t handle, uint64_t index) const
{
    if (gpuStart_ == 0 || handle < gpuStart_ || (handle - gpuStart_) % kIncrement != 0)
        return nullptr;
    const uint64_t at = (handle - gpuStart_) / kIncrement + index;
    if (at >= desc_.NumDescriptors)
        return nullptr;
    return reinterpret_cast<const D3d12Descriptor*>(slots_.get() + at * kIncrement);
}

D3d12RootSignature::D3d12RootSignature(D3d12Device& device, const void* blob, size_t size,
                                       std::unique_ptr<D3d12RootLayout> layout)
    : D3d12Child(device), id_(device.nextObjectId()),
      blob_(static_cast<const uint8_t*>(blob), static_cast<const uint8_t*>(blob) + size), layout_(std::move(layout))
{}

D3d12PipelineState::D3d12PipelineState(D3d12Device& device, const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc)
    : D3d12Child(device), id_(device.nextObjectId()), form_(Form::Graphics), graphics_(desc)
{
    graphics_.VS = keep_.program(desc.VS);
    graphics_.PS = keep_.program(desc.PS);
    graphics_.DS = keep_.program(desc.DS);
    graphics_.HS = keep_.program(desc.HS);
    graphics_.GS = keep_.program(desc.GS);
    graphics_.StreamOutput = {};
    graphics_.CachedPSO = {};
    graphics_.InputLayout = keep_.inputLayout(desc.InputLayout);
}

D3d12PipelineState::D3d12PipelineState(D3d12Device& device, const D3D12_COMPUTE_PIPELINE_STATE_DESC& desc)
    : D3d12Child(device), id_(device.nextObjectId()), form_(Form::Compute), compute_(desc)
{
    compute_.CS = keep_.program(desc.CS);
    compute_.CachedPSO = {};
}

D3d12PipelineState::D3d12PipelineState(D3d12Device& device, const D3D12_PIPELINE_STATE_STREAM_DESC& desc,
                                       const std::vector<PipelineSubobject>& subobjects)
    : D3d12Child(device), id_(device.nextObjectId()), form_(Form::Stream),
      stream_(static_cast<const uint8_t*>(desc.pPipelineStateSubobjectStream),
              static_cast<const uint8_t*>(desc.pPipelineStateSubobjectStream) + desc.SizeInBytes)
{
    keep_.keepStream(stream_, subobjects);
    subobjects_ = subobjects;
    graphics_ = graphicsOfStream(stream_, subobjects_, undrawn_);
}

D3D12_SHADER_BYTECODE D3d12PipelineState::computeProgram() const
{
    if (form_ == Form::Compute)
        return compute_.CS;
    if (form_ == Form::Stream)
        for (const PipelineSubobject& sub : subobjects_)
            if (sub.type == D3D12_PIPELINE_STATE_SUBOBJECT_TYPE_CS) {
                D3D12_SHADER_BYTECODE program;
                std::memcpy(&program, stream_.data() + sub.offset, sizeof program);
                return program;
            }
    return {};
}

D3d12CommandSignature::D3d12CommandSignature(D3d12Device& device, const D3D12_COMMAND_SIGNATURE_DESC& desc,
                                             ID3D12RootSignature* root)
    : D3d12Child(device), stride_(desc.ByteStride),
      arguments_(desc.pArgumentDescs, desc.pArgumentDescs + desc.NumArgumentDescs), root_(root)
{}

D3d12QueryHeap::D3d12QueryHeap(D3d12Device& device, const D3D12_QUERY_HEAP_DESC& desc) : D3d12Child(device), desc_(desc)
{
    answers_.assign(uint64_t(desc.Count) * answerBytes(), 0);
    tickets_.assign(desc.Count, 0);
}

uint32_t D3d12QueryHeap::answerBytes() const
{
    switch (desc_.Type) {
    case D3D12_QUERY_HEAP_TYPE_PIPELINE_STATISTICS: return sizeof(D3D12_QUERY_DATA_PIPELINE_STATISTICS);
    case D3D12_QUERY_HEAP_TYPE_SO_STATISTICS: return sizeof(D3D12_QUERY_DATA_SO_STATISTICS);
    case D3D12_QUERY_HEAP_TYPE_PIPELINE_STATISTICS1: return sizeof(D3D12_QUERY_DATA_PIPELINE_STATISTICS1);
    default: return sizeof(uint64_t);
    }
}

} // namespace qv::plat::gfx
