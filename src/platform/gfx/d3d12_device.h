#pragma once
// The Direct3D 12 stand-in's device (ID3D12Device10 of the system's headers). It makes
// queues, fences, allocators, command lists, committed and placed resources over the
// core's memory, heaps, descriptor heaps and the objects kept as given (root signatures,
// pipeline states, command signatures, query heaps); it answers the feature questions
// from its configuration, lays out footprints and allocation sizes deterministically, and
// keeps what its lists did: the messages of its validation (also in its info queue when
// the debug layer is on), the draws and dispatches with their bound state, the barrier
// groups and the acceleration-structure builds. Calls the backend never makes answer
// E_NOTIMPL and are logged once.

#include "platform/gfx/d3d12_com.h"
#include "platform/gfx/d3d12_config.h"
#include "platform/gfx/d3d12_work.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qv::plat::gfx {

class D3d12Executor;
class D3d12InfoQueue;
class D3d12Resource;

// Makes a device as D3D12CreateDevice would, for the interface asked; the script can
// refuse the call by its name, "D3D12CreateDevice".
HRESULT createDevice12(const D3d12Config& config, REFIID iid, void** device);
// The debug layer's interfaces (ID3D12Debug1, ID3D12DeviceRemovedExtendedDataSettings1)
// as D3D12GetDebugInterface gives them; they write into the settings a device is made with.
HRESULT getDebugInterface12(const D3d12Config& config, REFIID iid, void** out);

class D3d12Device : public D3d12Unknown<Device10Stubs> {
public:
    explicit D3d12Device(const D3d12Config& config);
    ~D3d12Device() override;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE SetName(LPCWSTR name) override;
    UINT STDMETHODCALLTYPE GetNodeCount() override { return 1; }
    LUID STDMETHODCALLTYPE GetAdapterLuid() override;
    HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() override;
    HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D12_FEATURE feature, void* data, UINT size) override;

    HRESULT STDMETHODCALLTYPE CreateCommandQueue(const D3D12_COMMAND_QUEUE_DESC* desc, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE type, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreateCommandList(UINT node, D3D12_COMMAND_LIST_TYPE type,
                                                ID3D12CommandAllocator* allocator, ID3D12PipelineState* state,
                                                REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreateCommandList1(UINT node, D3D12_COMMAND_LIST_TYPE type,
                                                 D3D12_COMMAND_LIST_FLAGS flags, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreateFence(UINT64 initial, D3D12_FENCE_FLAGS flags, REFIID iid, void** out) override;

    HRESULT STDMETHODCALLTYPE CreateCommittedResource(const D3D12_HEAP_PROPERTIES* heap, D3D12_HEAP_FLAGS heapFlags,
                                                      const D3D12_RESOURCE_DESC* desc, D3D12_RESOURCE_STATES state,
                                                      const D3D12_CLEAR_VALUE* clear, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreateCommittedResource3(const D3D12_HEAP_PROPERTIES* heap, D3D12_HEAP_FLAGS heapFlags,
                                                       const D3D12_RESOURCE_DESC1* desc, D3D12_BARRIER_LAYOUT layout,
                                                       const D3D12_CLEAR_VALUE* clear,
                                                       ID3D12ProtectedResourceSession* session, UINT32 castableCount,
                                                       DXGI_FORMAT* castable, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreateHeap(const D3D12_HEAP_DESC* desc, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreatePlacedResource(ID3D12Heap* heap, UINT64 offset, const D3D12_RESOURCE_DESC* desc,
                                                   D3D12_RESOURCE_STATES state, const D3D12_CLEAR_VALUE* clear,
                                                   REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreatePlacedResource2(ID3D12Heap* heap, UINT64 offset, const D3D12_RESOURCE_DESC1* desc,
                                                    D3D12_BARRIER_LAYOUT layout, const D3D12_CLEAR_VALUE* clear,
                                                    UINT32 castableCount, DXGI_FORMAT* castable, REFIID iid,
                                                    void** out) override;
    D3D12_RESOURCE_ALLOCATION_INFO STDMETHODCALLTYPE
    GetResourceAllocationInfo(UINT mask, UINT count, const D3D12_RESOURCE_DESC* descs) override;
    D3D12_RESOURCE_ALLOCATION_INFO STDMETHODCALLTYPE GetResourceAllocationInfo2(
        UINT mask, UINT count, const D3D12_RESOURCE_DESC1* descs, D3D12_RESOURCE_ALLOCATION_INFO1* each) override;
    void STDMETHODCALLTYPE GetCopyableFootprints(const D3D12_RESOURCE_DESC* desc, UINT first, UINT count, UINT64 base,
                                                 D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rows,
                                                 UINT64* rowBytes, UINT64* total) override;
    void STDMETHODCALLTYPE GetCopyableFootprints1(const D3D12_RESOURCE_DESC1* desc, UINT first, UINT count, UINT64 base,
                                                  D3D12_PLACED_SUBRESOURCE_FOOTPRINT* layouts, UINT* rows,
                                                  UINT64* rowBytes, UINT64* total) override;

    HRESULT STDMETHODCALLTYPE CreateDescriptorHeap(const D3D12_DESCRIPTOR_HEAP_DESC* desc, REFIID iid,
                                                   void** out) override;
    UINT STDMETHODCALLTYPE GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE type) override;
    void STDMETHODCALLTYPE CreateConstantBufferView(const D3D12_CONSTANT_BUFFER_VIEW_DESC* desc,
                                                    D3D12_CPU_DESCRIPTOR_HANDLE at) override;
    void STDMETHODCALLTYPE CreateShaderResourceView(ID3D12Resource* resource,
                                                    const D3D12_SHADER_RESOURCE_VIEW_DESC* desc,
                                                    D3D12_CPU_DESCRIPTOR_HANDLE at) override;
    void STDMETHODCALLTYPE CreateUnorderedAccessView(ID3D12Resource* resource, ID3D12Resource* counter,
                                                     const D3D12_UNORDERED_ACCESS_VIEW_DESC* desc,
                                                     D3D12_CPU_DESCRIPTOR_HANDLE at) override;
    void STDMETHODCALLTYPE CreateRenderTargetView(ID3D12Resource* resource, const D3D12_RENDER_TARGET_VIEW_DESC* desc,
                                                  D3D12_CPU_DESCRIPTOR_HANDLE at) override;
    void STDMETHODCALLTYPE CreateDepthStencilView(ID3D12Resource* resource, const D3D12_DEPTH_STENCIL_VIEW_DESC* desc,
                                                  D3D12_CPU_DESCRIPTOR_HANDLE at) override;
    void STDMETHODCALLTYPE CreateSampler(const D3D12_SAMPLER_DESC* desc, D3D12_CPU_DESCRIPTOR_HANDLE at) override;
    void STDMETHODCALLTYPE CopyDescriptors(UINT destRanges, const D3D12_CPU_DESCRIPTOR_HANDLE* destStarts,
                                           const UINT* destSizes, UINT sourceRanges,
                                           const D3D12_CPU_DESCRIPTOR_HANDLE* sourceStarts, const UINT* sourceSizes,
                                           D3D12_DESCRIPTOR_HEAP_TYPE type) override;
    void STDMETHODCALLTYPE CopyDescriptorsSimple(UINT count, D3D12_CPU_DESCRIPTOR_HANDLE dest,
                                                 D3D12_CPU_DESCRIPTOR_HANDLE source,
                                                 D3D12_DESCRIPTOR_HEAP_TYPE type) override;

    HRESULT STDMETHODCALLTYPE CreateRootSignature(UINT node, const void* blob, SIZE_T size, REFIID iid,
                                                  void** out) override;
    HRESULT STDMETHODCALLTYPE CreateGraphicsPipelineState(const D3D12_GRAPHICS_PIPELINE_STATE_DESC* desc, REFIID iid,
                                                          void** out) override;
    HRESULT STDMETHODCALLTYPE CreateComputePipelineState(const D3D12_COMPUTE_PIPELINE_STATE_DESC* desc, REFIID iid,
                                                         void** out) override;
    HRESULT STDMETHODCALLTYPE CreatePipelineState(const D3D12_PIPELINE_STATE_STREAM_DESC* desc, REFIID iid,
                                                  void** out) override;
    HRESULT STDMETHODCALLTYPE CreateCommandSignature(const D3D12_COMMAND_SIGNATURE_DESC* desc,
                                                     ID3D12RootSignature* root, REFIID iid, void** out) override;
    HRESULT STDMETHODCALLTYPE CreateQueryHeap(const D3D12_QUERY_HEAP_DESC* desc, REFIID iid, void** out) override;
    void STDMETHODCALLTYPE GetRaytracingAccelerationStructurePrebuildInfo(
        const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS* inputs,
        D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO* info) override;

    // The test's and the device's own side.
    const D3d12Config& config() const { return config_; }
    const std::shared_ptr<ObjectTally>& tally() const { return config_.tally; }
    FailureScript& script() { return *config_.script; }
    // Every later creation fails with the reason, and GetDeviceRemovedReason answers it;
    // the removal data report the fault at the address.
    void removeDevice(HRESULT reason, uint64_t faultAddress = 0);
    uint64_t faultAddress() const { return faultAddress_.load(); }
    bool removed() const { return removed_.load() != S_OK; }
    // A message of the device's validation: printed, kept, and stored in the info queue.
    void note(D3D12_MESSAGE_SEVERITY severity, D3D12_MESSAGE_ID id, const std::string& text);
    std::vector<std::string> messages() const;
    // Work the executor refused, `what` naming the call and its list: each refusal is kept
    // as a message of the device's, and printed the first time its call and reason come; the
    // count of each is printed when the device goes.
    void refuseWork(const std::string& call, const std::string& what, const std::string& reason);
    // The work refused so far.
    uint64_t refusedWork() const;
    void notImplemented(const char* method) override;
    D3d12Work& work() { return work_; }
    // The executor the lists' work runs on; null while the device only records.
    D3d12Executor* executor() const { return executor_.load(); }
    // Executors are installed one over another; the newest still installed runs the work,
    // whichever of them leaves first.
    void installExecutor(D3d12Executor* executor);
    void removeExecutor(D3d12Executor* executor);
    // Whether the device has ray tracing: with the optional features, and only while it
    // records. No executor runs ray queries (the Vulkan one takes its programs from glslang,
    // which compiles none, and lavapipe traces no rays), so with one installed the device
    // tells no ray tracing tier and the passes that need it take their not-available paths.
    bool rayTracing() const { return config_.allOptionalFeatures && (!executor() || config_.rayTracingUnderExecutor); }

    // GPU virtual addresses: every buffer and heap gets a range of its own.
    uint64_t mapAddresses(D3d12Resource* resource, uint64_t bytes);
    void unmapAddresses(uint64_t address);
    // The resource holding an address and the offset in it; null when none does.
    D3d12Resource* resourceAt(uint64_t address, uint64_t& offset) const;
    // Reserves addresses that no resource answers (descriptor heaps' GPU handles).
    uint64_t reserveAddresses(uint64_t bytes);
    // The next timestamp, in ticks of the queues' frequency.
    uint64_t nextStamp() { return stamps_.fetch_add(config_.ticksPerStamp) + config_.ticksPerStamp; }
    // A number for an object the device makes, never given twice.
    uint64_t nextObjectId() { return objectIds_.fetch_add(1) + 1; }

private:
    // Keeps a message and stores it in the info queue, without printing it.
    void keep(D3D12_MESSAGE_SEVERITY severity, D3D12_MESSAGE_ID id, const std::string& text);
    // Asks the script, and fails a removed device; S_OK or the refusal, noted.
    HRESULT admit(const CreationAsk& ask);
    HRESULT makeResource(const D3D12_HEAP_PROPERTIES& heap, const D3D12_RESOURCE_DESC1& desc, bool enhanced,
                         D3D12_RESOURCE_STATES state, D3D12_BARRIER_LAYOUT layout, ID3D12Heap* placedIn,
                         uint64_t offset, const char* call, REFIID iid, void** out);
    D3D12_RESOURCE_ALLOCATION_INFO allocationInfo(const D3D12_RESOURCE_DESC1& desc) const;

    D3d12Config config_;
    std::atomic<HRESULT> removed_{S_OK};
    std::atomic<uint64_t> faultAddress_{0};
    Ref<D3d12InfoQueue> infoQueue_;
    D3d12Work work_;
    std::atomic<D3d12Executor*> executor_{nullptr};
    std::vector<D3d12Executor*> installed_; // oldest first, under lock_
    std::atomic<uint64_t> stamps_{0};
    std::atomic<uint64_t> objectIds_{0};

    mutable std::mutex lock_;
    std::set<std::string> unimplemented_;
    std::vector<std::string> messages_;
    std::map<std::string, uint64_t> refusals_; // by call and reason
    uint64_t refused_ = 0;
    uint64_t nextAddress_ = uint64_t(1) << 32;
    std::map<uint64_t, std::pair<D3d12Resource*, uint64_t>> addresses_; // start → resource, bytes
};

} // namespace qv::plat::gfx
