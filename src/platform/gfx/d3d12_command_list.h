#pragma once
// A Direct3D 12 graphics command list (ID3D12GraphicsCommandList7), also used for
// compute and copy lists. It records its commands and performs them when a queue
// executes it: copies of buffer regions, texture regions (with footprints and boxes,
// block-compressed formats included) and whole resources, clears that fill memory,
// resolves (sample 0), timestamps and query resolves, acceleration-structure builds,
// post-build information and structure copies. Draws, dispatches and indirect executions
// are kept, with the whole state bound when they were recorded, in the device's recorder.
// Barriers are checked when recorded against each subresource's tracked state or layout;
// one from the wrong state is reported through the device's messages. At execution they go
// to the executor among the work, which orders the work by them.

#include "platform/gfx/d3d12_com.h"
#include "platform/gfx/d3d12_executor.h"
#include "platform/gfx/d3d12_work.h"

#include <functional>
#include <string>
#include <vector>

namespace qv::plat::gfx {

struct D3d12TargetClear;

class D3d12Device;
class D3d12Resource;

class D3d12CommandList : public D3d12Child<GraphicsCommandList7Stubs, D3d12Device> {
public:
    D3d12CommandList(D3d12Device& device, D3D12_COMMAND_LIST_TYPE type, bool open, ID3D12PipelineState* state);

    // Performs what was recorded; called by the queue.
    void execute(const std::string& queue);

    D3D12_COMMAND_LIST_TYPE STDMETHODCALLTYPE GetType() override { return type_; }
    HRESULT STDMETHODCALLTYPE Close() override;
    HRESULT STDMETHODCALLTYPE Reset(ID3D12CommandAllocator* allocator, ID3D12PipelineState* state) override;

    void STDMETHODCALLTYPE DrawInstanced(UINT vertices, UINT instances, UINT firstVertex, UINT firstInstance) override;
    void STDMETHODCALLTYPE DrawIndexedInstanced(UINT indices, UINT instances, UINT firstIndex, INT baseVertex,
                                                UINT firstInstance) override;
    void STDMETHODCALLTYPE Dispatch(UINT x, UINT y, UINT z) override;
    void STDMETHODCALLTYPE ExecuteIndirect(ID3D12CommandSignature* signature, UINT maxCommands,
                                           ID3D12Resource* arguments, UINT64 argumentOffset, ID3D12Resource* counts,
                                           UINT64 countOffset) override;

    void STDMETHODCALLTYPE CopyBufferRegion(ID3D12Resource* dest, UINT64 destOffset, ID3D12Resource* source,
                                            UINT64 sourceOffset, UINT64 bytes) override;
    void STDMETHODCALLTYPE CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION* dest, UINT x, UINT y, UINT z,
                                             const D3D12_TEXTURE_COPY_LOCATION* source, const D3D12_BOX* box) override;
    void STDMETHODCALLTYPE CopyResource(ID3D12Resource* dest, ID3D12Resource* source) override;
    void STDMETHODCALLTYPE ResolveSubresource(ID3D12Resource* dest, UINT destSub, ID3D12Resource* source,
                                              UINT sourceSub, DXGI_FORMAT format) override;
    void STDMETHODCALLTYPE ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE view, const FLOAT colour[4], UINT rects,
                                                 const D3D12_RECT* rect) override;
    void STDMETHODCALLTYPE ClearDepthStencilView(D3D12_CPU_DESCRIPTOR_HANDLE view, D3D12_CLEAR_FLAGS flags, FLOAT depth,
                                                 UINT8 stencil, UINT rects, const D3D12_RECT* rect) override;
    void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(D3D12_GPU_DESCRIPTOR_HANDLE gpu,
                                                        D3D12_CPU_DESCRIPTOR_HANDLE cpu, ID3D12Resource* resource,
                                                        const UINT values[4], UINT rects,
                                                        const D3D12_RECT* rect) override;
    void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(D3D12_GPU_DESCRIPTOR_HANDLE gpu,
                                                         D3D12_CPU_DESCRIPTOR_HANDLE cpu, ID3D12Resource* resource,
                                                         const FLOAT values[4], UINT rects,
                                                         const D3D12_RECT* rect) override;

    void STDMETHODCALLTYPE BeginQuery(ID3D12QueryHeap* heap, D3D12_QUERY_TYPE type, UINT index) override;
    void STDMETHODCALLTYPE EndQuery(ID3D12QueryHeap* heap, D3D12_QUERY_TYPE type, UINT index) override;
    void STDMETHODCALLTYPE ResolveQueryData(ID3D12QueryHeap* heap, D3D12_QUERY_TYPE type, UINT first, UINT count,
                                            ID3D12Resource* dest, UINT64 offset) override;

    void STDMETHODCALLTYPE ResourceBarrier(UINT count, const D3D12_RESOURCE_BARRIER* barriers) override;
    void STDMETHODCALLTYPE Barrier(UINT32 count, const D3D12_BARRIER_GROUP* groups) override;

    void STDMETHODCALLTYPE SetPipelineState(ID3D12PipelineState* state) override;
    void STDMETHODCALLTYPE SetDescriptorHeaps(UINT count, ID3D12DescriptorHeap* const* heaps) override;
    void STDMETHODCALLTYPE SetComputeRootSignature(ID3D12RootSignature* root) override;
    void STDMETHODCALLTYPE SetGraphicsRootSignature(ID3D12RootSignature* root) override;
    void STDMETHODCALLTYPE SetComputeRootDescriptorTable(UINT index, D3D12_GPU_DESCRIPTOR_HANDLE table) override;
    void STDMETHODCALLTYPE SetGraphicsRootDescriptorTable(UINT index, D3D12_GPU_DESCRIPTOR_HANDLE table) override;
    void STDMETHODCALLTYPE SetComputeRoot32BitConstant(UINT index, UINT value, UINT offset) override;
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstant(UINT index, UINT value, UINT offset) override;
    void STDMETHODCALLTYPE SetComputeRoot32BitConstants(UINT index, UINT count, const void* values,
                                                        UINT offset) override;
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstants(UINT index, UINT count, const void* values,
                                                         UINT offset) override;
    void STDMETHODCALLTYPE SetComputeRootConstantBufferView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void STDMETHODCALLTYPE SetGraphicsRootConstantBufferView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void STDMETHODCALLTYPE SetComputeRootShaderResourceView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void STDMETHODCALLTYPE SetGraphicsRootShaderResourceView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void STDMETHODCALLTYPE SetComputeRootUnorderedAccessView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void STDMETHODCALLTYPE SetGraphicsRootUnorderedAccessView(UINT index, D3D12_GPU_VIRTUAL_ADDRESS address) override;
    void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY topology) override;
    void STDMETHODCALLTYPE IASetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW* view) override;
    void STDMETHODCALLTYPE IASetVertexBuffers(UINT start, UINT count, const D3D12_VERTEX_BUFFER_VIEW* views) override;
    void STDMETHODCALLTYPE RSSetViewports(UINT count, const D3D12_VIEWPORT* viewports) override;
    void STDMETHODCALLTYPE RSSetScissorRects(UINT count, const D3D12_RECT* rects) override;
    void STDMETHODCALLTYPE OMSetBlendFactor(const FLOAT factor[4]) override;
    void STDMETHODCALLTYPE OMSetStencilRef(UINT reference) override;
    void STDMETHODCALLTYPE OMSetRenderTargets(UINT count, const D3D12_CPU_DESCRIPTOR_HANDLE* targets, BOOL oneRange,
                                              const D3D12_CPU_DESCRIPTOR_HANDLE* depth) override;
    void STDMETHODCALLTYPE RSSetShadingRate(D3D12_SHADING_RATE rate,
                                            const D3D12_SHADING_RATE_COMBINER* combiners) override;
    void STDMETHODCALLTYPE RSSetShadingRateImage(ID3D12Resource* image) override;

    void STDMETHODCALLTYPE SetMarker(UINT metadata, const void* data, UINT size) override;
    void STDMETHODCALLTYPE BeginEvent(UINT metadata, const void* data, UINT size) override;
    void STDMETHODCALLTYPE EndEvent() override;

    void STDMETHODCALLTYPE BuildRaytracingAccelerationStructure(
        const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC* desc, UINT postbuildCount,
        const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC* postbuild) override;
    void STDMETHODCALLTYPE EmitRaytracingAccelerationStructurePostbuildInfo(
        const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC* desc, UINT count,
        const D3D12_GPU_VIRTUAL_ADDRESS* sources) override;
    void STDMETHODCALLTYPE
    CopyRaytracingAccelerationStructure(D3D12_GPU_VIRTUAL_ADDRESS dest, D3D12_GPU_VIRTUAL_ADDRESS source,
                                        D3D12_RAYTRACING_ACCELERATION_STRUCTURE_COPY_MODE mode) override;

private:
    // Adds a command performed at execution; its breadcrumb operation is `op`
    // (a D3D12_AUTO_BREADCRUMB_OP), or none.
    static constexpr uint32_t kNoOperation = UINT32_MAX;
    // A resource whose memory a command reads or writes, and whether it writes every byte.
    struct Touch {
        D3d12Resource* resource;
        bool whole = false;
    };
    // Commands that read or write resources' memory wait for an executor's work before them:
    // the work on the resources named, or on every one when none is.
    void record(uint32_t op, std::function<void()> work, bool touchesMemory = true);
    void record(uint32_t op, std::vector<Touch> touched, std::function<void()> work);
    // Records a copy the executor runs on the device when it takes it; else `onHost` copies
    // on the memory, once the executor has given back the bytes of the copy's resources.
    void recordCopy(uint32_t op, const D3d12Copy& copy, std::function<void()> onHost);
    // Reports a failure of the named call, in this list.
    void fail(const char* call, const std::string& reason) const;
    bool recording(const char* call);
    D3d12Snapshot snapshot(bool compute) const;
    // Records the draw or dispatch when the state set lets it run, else reports why not.
    void recordWork(const char* call, uint32_t op, const WorkArgs& args, D3d12Snapshot state);
    D3d12RootArgument& rootArgument(bool compute, UINT index);
    void setConstants(bool compute, UINT index, UINT count, const void* values, UINT offset);
    // Fills the view's area with the block (under the mask's bits); with `onDevice` (its value,
    // the view's subresources and rectangles put in here), a target's clear of whole slices is
    // the executor's when it takes it.
    void clearView(const char* call, uint32_t op, D3D12_CPU_DESCRIPTOR_HANDLE view, const uint8_t* block,
                   const uint8_t* mask, UINT rects, const D3D12_RECT* rect, const D3d12TargetClear* onDevice = nullptr);
    void clearUnordered(const char* call, D3D12_CPU_DESCRIPTOR_HANDLE cpu, const uint32_t words[4], bool floats,
                        UINT rects, const D3D12_RECT* rect);
    void checkTransition(const D3D12_RESOURCE_TRANSITION_BARRIER& t);
    // Applies the barrier's layouts to the subresources it names, given in `subs`; false
    // when it is refused (and reported).
    bool checkTextureBarrier(const D3D12_TEXTURE_BARRIER& b, std::vector<uint32_t>& subs);
    void marker(UINT metadata, const void* data, UINT size);

    D3D12_COMMAND_LIST_TYPE type_;
    bool open_;
    struct Command {
        std::function<void()> run;
        bool touchesMemory;
        std::vector<Touch> touched;
    };
    std::vector<Command> commands_;
    std::vector<uint32_t> operations_;
    std::vector<std::pair<uint32_t, std::string>> contexts_;

    D3d12Snapshot bound_; // the state both kinds share, and the graphics root
    D3d12Held<ID3D12RootSignature> computeRoot_;
    std::vector<D3d12RootArgument> graphicsArguments_;
    std::vector<D3d12RootArgument> computeArguments_;
};

} // namespace qv::plat::gfx
