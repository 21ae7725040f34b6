#include "platform/gfx/d3d12_objects.h"

#include "platform/gfx/d3d12_device.h"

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

D3d12RootSignature::D3d12RootSignature(D3d12Device& device, const void* blob, size_t size)
    : D3d12Child(device), blob_(static_cast<const uint8_t*>(blob), static_cast<const uint8_t*>(blob) + size)
{}

D3d12PipelineState::D3d12PipelineState(D3d12Device& device, const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc)
    : D3d12Child(device), form_(Form::Graphics), graphics_(desc)
{
    programs_.reserve(5);
    graphics_.VS = keep(desc.VS);
    graphics_.PS = keep(desc.PS);
    graphics_.DS = keep(desc.DS);
    graphics_.HS = keep(desc.HS);
    graphics_.GS = keep(desc.GS);
    graphics_.StreamOutput = {};
    graphics_.CachedPSO = {};
    if (desc.InputLayout.pInputElementDescs)
        elements_.assign(desc.InputLayout.pInputElementDescs,
                         desc.InputLayout.pInputElementDescs + desc.InputLayout.NumElements);
    graphics_.InputLayout.pInputElementDescs = elements_.data();
}

D3d12PipelineState::D3d12PipelineState(D3d12Device& device, const D3D12_COMPUTE_PIPELINE_STATE_DESC& desc)
    : D3d12Child(device), form_(Form::Compute), compute_(desc)
{
    programs_.reserve(1);
    compute_.CS = keep(desc.CS);
    compute_.CachedPSO = {};
}

D3d12PipelineState::D3d12PipelineState(D3d12Device& device, const D3D12_PIPELINE_STATE_STREAM_DESC& desc)
    : D3d12Child(device), form_(Form::Stream),
      stream_(static_cast<const uint8_t*>(desc.pPipelineStateSubobjectStream),
              static_cast<const uint8_t*>(desc.pPipelineStateSubobjectStream) + desc.SizeInBytes)
{}

D3D12_SHADER_BYTECODE D3d12PipelineState::keep(const D3D12_SHADER_BYTECODE& program)
{
    if (!program.pShaderBytecode || program.BytecodeLength == 0)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(program.pShaderBytecode);
    programs_.emplace_back(bytes, bytes + program.BytecodeLength);
    return {programs_.back().data(), programs_.back().size()};
}

D3d12CommandSignature::D3d12CommandSignature(D3d12Device& device, const D3D12_COMMAND_SIGNATURE_DESC& desc,
                                             ID3D12RootSignature* root)
    : D3d12Child(device), stride_(desc.ByteStride),
      arguments_(desc.pArgumentDescs, desc.pArgumentDescs + desc.NumArgumentDescs), root_(root)
{}

D3d12QueryHeap::D3d12QueryHeap(D3d12Device& device, const D3D12_QUERY_HEAP_DESC& desc) : D3d12Child(device), desc_(desc)
{
    answers_.assign(uint64_t(desc.Count) * answerBytes(), 0);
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
