#include "platform/gfx/d3d12_objects.h"

#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_pipeline_stream.h"

#include <cstring>

namespace qv::plat::gfx {

D3d12DescriptorHeap::D3d12DescriptorHeap(D3d12Device& device, const D3D12_DESCRIPTOR_HEAP_DESC& desc)
    : D3d12Child(device), desc_(desc), slots_(new uint8_t[uint64_t(desc.NumDescriptors) * kIncrement]())
{
    for (uint32_t i = 0; i < desc.NumDescriptors; ++i)
        new (slots_.get() + uint64_t(i) * kIncrement) D3d12Descriptor();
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
    : D3d12Child(device), blob_(static_cast<const uint8_t*>(blob), static_cast<const uint8_t*>(blob) + size),
      layout_(std::move(layout))
{}

D3d12PipelineState::D3d12PipelineState(D3d12Device& device, const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc)
    : D3d12Child(device), form_(Form::Graphics), graphics_(desc)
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
    : D3d12Child(device), form_(Form::Compute), compute_(desc)
{
    compute_.CS = keep_.program(desc.CS);
    compute_.CachedPSO = {};
}

D3d12PipelineState::D3d12PipelineState(D3d12Device& device, const D3D12_PIPELINE_STATE_STREAM_DESC& desc,
                                       const std::vector<PipelineSubobject>& subobjects)
    : D3d12Child(device), form_(Form::Stream),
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
