#pragma once
// Made by tools/d3d12_stubs.py from the system's Direct3D 12 headers; do not edit.
// Each class answers every method of its interface with "not implemented" (E_NOTIMPL,
// zeros or nothing), after telling notImplemented the method's name.

#include "platform/gfx/d3d12_api.h"

namespace qv::plat::gfx {

class Device10Stubs : public ID3D12Device10 {
public:
    using Interface = ID3D12Device10;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12Device) ||
               iid == __uuidof(ID3D12Device1) || iid == __uuidof(ID3D12Device2) || iid == __uuidof(ID3D12Device3) ||
               iid == __uuidof(ID3D12Device4) || iid == __uuidof(ID3D12Device5) || iid == __uuidof(ID3D12Device6) ||
               iid == __uuidof(ID3D12Device7) || iid == __uuidof(ID3D12Device8) || iid == __uuidof(ID3D12Device9) ||
               iid == __uuidof(ID3D12Device10);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
    UINT STDMETHODCALLTYPE GetNodeCount() override
    {
        notImplemented("ID3D12Device::GetNodeCount");
        return UINT{};
    }
    HRESULT STDMETHODCALLTYPE CreateCommandQueue(const D3D12_COMMAND_QUEUE_DESC* /*pDesc*/, REFIID /*riid*/,
                                                 _COM_Outptr_ void** /*ppCommandQueue*/) override
    {
        notImplemented("ID3D12Device::CreateCommandQueue");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE /*type*/, REFIID /*riid*/,
                                                     _COM_Outptr_ void** /*ppCommandAllocator*/) override
    {
        notImplemented("ID3D12Device::CreateCommandAllocator");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateGraphicsPipelineState(const D3D12_GRAPHICS_PIPELINE_STATE_DESC* /*pDesc*/,
                                                          REFIID /*riid*/,
                                                          _COM_Outptr_ void** /*ppPipelineState*/) override
    {
        notImplemented("ID3D12Device::CreateGraphicsPipelineState");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateComputePipelineState(const D3D12_COMPUTE_PIPELINE_STATE_DESC* /*pDesc*/,
                                                         REFIID /*riid*/,
                                                         _COM_Outptr_ void** /*ppPipelineState*/) override
    {
        notImplemented("ID3D12Device::CreateComputePipelineState");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateCommandList(UINT /*nodeMask*/, D3D12_COMMAND_LIST_TYPE /*type*/,
                                                ID3D12CommandAllocator* /*pCommandAllocator*/,
                                                ID3D12PipelineState* /*pInitialState*/, REFIID /*riid*/,
                                                _COM_Outptr_ void** /*ppCommandList*/) override
    {
        notImplemented("ID3D12Device::CreateCommandList");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CheckFeatureSupport(D3D12_FEATURE /*Feature*/, void* /*pFeatureSupportData*/,
                                                  UINT /*FeatureSupportDataSize*/) override
    {
        notImplemented("ID3D12Device::CheckFeatureSupport");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateDescriptorHeap(const D3D12_DESCRIPTOR_HEAP_DESC* /*pDescriptorHeapDesc*/,
                                                   REFIID /*riid*/, _COM_Outptr_ void** /*ppvHeap*/) override
    {
        notImplemented("ID3D12Device::CreateDescriptorHeap");
        return E_NOTIMPL;
    }
    UINT STDMETHODCALLTYPE GetDescriptorHandleIncrementSize(D3D12_DESCRIPTOR_HEAP_TYPE /*DescriptorHeapType*/) override
    {
        notImplemented("ID3D12Device::GetDescriptorHandleIncrementSize");
        return UINT{};
    }
    HRESULT STDMETHODCALLTYPE CreateRootSignature(UINT /*nodeMask*/, const void* /*pBlobWithRootSignature*/,
                                                  SIZE_T /*blobLengthInBytes*/, REFIID /*riid*/,
                                                  _COM_Outptr_ void** /*ppvRootSignature*/) override
    {
        notImplemented("ID3D12Device::CreateRootSignature");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE CreateConstantBufferView(const D3D12_CONSTANT_BUFFER_VIEW_DESC* /*pDesc*/,
                                                    D3D12_CPU_DESCRIPTOR_HANDLE /*DestDescriptor*/) override
    {
        notImplemented("ID3D12Device::CreateConstantBufferView");
    }
    void STDMETHODCALLTYPE CreateShaderResourceView(ID3D12Resource* /*pResource*/,
                                                    const D3D12_SHADER_RESOURCE_VIEW_DESC* /*pDesc*/,
                                                    D3D12_CPU_DESCRIPTOR_HANDLE /*DestDescriptor*/) override
    {
        notImplemented("ID3D12Device::CreateShaderResourceView");
    }
    void STDMETHODCALLTYPE CreateUnorderedAccessView(ID3D12Resource* /*pResource*/,
                                                     ID3D12Resource* /*pCounterResource*/,
                                                     const D3D12_UNORDERED_ACCESS_VIEW_DESC* /*pDesc*/,
                                                     D3D12_CPU_DESCRIPTOR_HANDLE /*DestDescriptor*/) override
    {
        notImplemented("ID3D12Device::CreateUnorderedAccessView");
    }
    void STDMETHODCALLTYPE CreateRenderTargetView(ID3D12Resource* /*pResource*/,
                                                  const D3D12_RENDER_TARGET_VIEW_DESC* /*pDesc*/,
                                                  D3D12_CPU_DESCRIPTOR_HANDLE /*DestDescriptor*/) override
    {
        notImplemented("ID3D12Device::CreateRenderTargetView");
    }
    void STDMETHODCALLTYPE CreateDepthStencilView(ID3D12Resource* /*pResource*/,
                                                  const D3D12_DEPTH_STENCIL_VIEW_DESC* /*pDesc*/,
                                                  D3D12_CPU_DESCRIPTOR_HANDLE /*DestDescriptor*/) override
    {
        notImplemented("ID3D12Device::CreateDepthStencilView");
    }
    void STDMETHODCALLTYPE CreateSampler(const D3D12_SAMPLER_DESC* /*pDesc*/,
                                         D3D12_CPU_DESCRIPTOR_HANDLE /*DestDescriptor*/) override
    {
        notImplemented("ID3D12Device::CreateSampler");
    }
    void STDMETHODCALLTYPE CopyDescriptors(UINT /*NumDestDescriptorRanges*/,
                                           const D3D12_CPU_DESCRIPTOR_HANDLE* /*pDestDescriptorRangeStarts*/,
                                           const UINT* /*pDestDescriptorRangeSizes*/, UINT /*NumSrcDescriptorRanges*/,
                                           const D3D12_CPU_DESCRIPTOR_HANDLE* /*pSrcDescriptorRangeStarts*/,
                                           const UINT* /*pSrcDescriptorRangeSizes*/,
                                           D3D12_DESCRIPTOR_HEAP_TYPE /*DescriptorHeapsType*/) override
    {
        notImplemented("ID3D12Device::CopyDescriptors");
    }
    void STDMETHODCALLTYPE CopyDescriptorsSimple(UINT /*NumDescriptors*/,
                                                 D3D12_CPU_DESCRIPTOR_HANDLE /*DestDescriptorRangeStart*/,
                                                 D3D12_CPU_DESCRIPTOR_HANDLE /*SrcDescriptorRangeStart*/,
                                                 D3D12_DESCRIPTOR_HEAP_TYPE /*DescriptorHeapsType*/) override
    {
        notImplemented("ID3D12Device::CopyDescriptorsSimple");
    }
    D3D12_RESOURCE_ALLOCATION_INFO STDMETHODCALLTYPE GetResourceAllocationInfo(
        UINT /*visibleMask*/, UINT /*numResourceDescs*/, const D3D12_RESOURCE_DESC* /*pResourceDescs*/) override
    {
        notImplemented("ID3D12Device::GetResourceAllocationInfo");
        return D3D12_RESOURCE_ALLOCATION_INFO{};
    }
    D3D12_HEAP_PROPERTIES STDMETHODCALLTYPE GetCustomHeapProperties(UINT /*nodeMask*/,
                                                                    D3D12_HEAP_TYPE /*heapType*/) override
    {
        notImplemented("ID3D12Device::GetCustomHeapProperties");
        return D3D12_HEAP_PROPERTIES{};
    }
    HRESULT STDMETHODCALLTYPE CreateCommittedResource(const D3D12_HEAP_PROPERTIES* /*pHeapProperties*/,
                                                      D3D12_HEAP_FLAGS /*HeapFlags*/,
                                                      const D3D12_RESOURCE_DESC* /*pDesc*/,
                                                      D3D12_RESOURCE_STATES /*InitialResourceState*/,
                                                      const D3D12_CLEAR_VALUE* /*pOptimizedClearValue*/,
                                                      REFIID /*riidResource*/,
                                                      _COM_Outptr_opt_ void** /*ppvResource*/) override
    {
        notImplemented("ID3D12Device::CreateCommittedResource");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateHeap(const D3D12_HEAP_DESC* /*pDesc*/, REFIID /*riid*/,
                                         _COM_Outptr_opt_ void** /*ppvHeap*/) override
    {
        notImplemented("ID3D12Device::CreateHeap");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreatePlacedResource(ID3D12Heap* /*pHeap*/, UINT64 /*HeapOffset*/,
                                                   const D3D12_RESOURCE_DESC* /*pDesc*/,
                                                   D3D12_RESOURCE_STATES /*InitialState*/,
                                                   const D3D12_CLEAR_VALUE* /*pOptimizedClearValue*/, REFIID /*riid*/,
                                                   _COM_Outptr_opt_ void** /*ppvResource*/) override
    {
        notImplemented("ID3D12Device::CreatePlacedResource");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateReservedResource(const D3D12_RESOURCE_DESC* /*pDesc*/,
                                                     D3D12_RESOURCE_STATES /*InitialState*/,
                                                     const D3D12_CLEAR_VALUE* /*pOptimizedClearValue*/, REFIID /*riid*/,
                                                     _COM_Outptr_opt_ void** /*ppvResource*/) override
    {
        notImplemented("ID3D12Device::CreateReservedResource");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateSharedHandle(ID3D12DeviceChild* /*pObject*/,
                                                 const SECURITY_ATTRIBUTES* /*pAttributes*/, DWORD /*Access*/,
                                                 LPCWSTR /*Name*/, HANDLE* /*pHandle*/) override
    {
        notImplemented("ID3D12Device::CreateSharedHandle");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OpenSharedHandle(HANDLE /*NTHandle*/, REFIID /*riid*/,
                                               _COM_Outptr_opt_ void** /*ppvObj*/) override
    {
        notImplemented("ID3D12Device::OpenSharedHandle");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OpenSharedHandleByName(LPCWSTR /*Name*/, DWORD /*Access*/,
                                                     /* [annotation][out] */ HANDLE* /*pNTHandle*/) override
    {
        notImplemented("ID3D12Device::OpenSharedHandleByName");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE MakeResident(UINT /*NumObjects*/, ID3D12Pageable* const* /*ppObjects*/) override
    {
        notImplemented("ID3D12Device::MakeResident");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Evict(UINT /*NumObjects*/, ID3D12Pageable* const* /*ppObjects*/) override
    {
        notImplemented("ID3D12Device::Evict");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateFence(UINT64 /*InitialValue*/, D3D12_FENCE_FLAGS /*Flags*/, REFIID /*riid*/,
                                          _COM_Outptr_ void** /*ppFence*/) override
    {
        notImplemented("ID3D12Device::CreateFence");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDeviceRemovedReason() override
    {
        notImplemented("ID3D12Device::GetDeviceRemovedReason");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE GetCopyableFootprints(const D3D12_RESOURCE_DESC* /*pResourceDesc*/,
                                                 UINT /*FirstSubresource*/, UINT /*NumSubresources*/,
                                                 UINT64 /*BaseOffset*/,
                                                 D3D12_PLACED_SUBRESOURCE_FOOTPRINT* /*pLayouts*/, UINT* /*pNumRows*/,
                                                 UINT64* /*pRowSizeInBytes*/, UINT64* /*pTotalBytes*/) override
    {
        notImplemented("ID3D12Device::GetCopyableFootprints");
    }
    HRESULT STDMETHODCALLTYPE CreateQueryHeap(const D3D12_QUERY_HEAP_DESC* /*pDesc*/, REFIID /*riid*/,
                                              _COM_Outptr_opt_ void** /*ppvHeap*/) override
    {
        notImplemented("ID3D12Device::CreateQueryHeap");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetStablePowerState(BOOL /*Enable*/) override
    {
        notImplemented("ID3D12Device::SetStablePowerState");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateCommandSignature(const D3D12_COMMAND_SIGNATURE_DESC* /*pDesc*/,
                                                     ID3D12RootSignature* /*pRootSignature*/, REFIID /*riid*/,
                                                     _COM_Outptr_opt_ void** /*ppvCommandSignature*/) override
    {
        notImplemented("ID3D12Device::CreateCommandSignature");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE GetResourceTiling(ID3D12Resource* /*pTiledResource*/, UINT* /*pNumTilesForEntireResource*/,
                                             D3D12_PACKED_MIP_INFO* /*pPackedMipDesc*/,
                                             D3D12_TILE_SHAPE* /*pStandardTileShapeForNonPackedMips*/,
                                             UINT* /*pNumSubresourceTilings*/, UINT /*FirstSubresourceTilingToGet*/,
                                             D3D12_SUBRESOURCE_TILING* /*pSubresourceTilingsForNonPackedMips*/) override
    {
        notImplemented("ID3D12Device::GetResourceTiling");
    }
    LUID STDMETHODCALLTYPE GetAdapterLuid() override
    {
        notImplemented("ID3D12Device::GetAdapterLuid");
        return LUID{};
    }
    HRESULT STDMETHODCALLTYPE CreatePipelineLibrary(const void* /*pLibraryBlob*/, SIZE_T /*BlobLength*/,
                                                    REFIID /*riid*/, _COM_Outptr_ void** /*ppPipelineLibrary*/) override
    {
        notImplemented("ID3D12Device1::CreatePipelineLibrary");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetEventOnMultipleFenceCompletion(ID3D12Fence* const* /*ppFences*/,
                                                                const UINT64* /*pFenceValues*/, UINT /*NumFences*/,
                                                                D3D12_MULTIPLE_FENCE_WAIT_FLAGS /*Flags*/,
                                                                HANDLE /*hEvent*/) override
    {
        notImplemented("ID3D12Device1::SetEventOnMultipleFenceCompletion");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetResidencyPriority(UINT /*NumObjects*/, ID3D12Pageable* const* /*ppObjects*/,
                                                   const D3D12_RESIDENCY_PRIORITY* /*pPriorities*/) override
    {
        notImplemented("ID3D12Device1::SetResidencyPriority");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreatePipelineState(const D3D12_PIPELINE_STATE_STREAM_DESC* /*pDesc*/, REFIID /*riid*/,
                                                  _COM_Outptr_ void** /*ppPipelineState*/) override
    {
        notImplemented("ID3D12Device2::CreatePipelineState");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OpenExistingHeapFromAddress(const void* /*pAddress*/, REFIID /*riid*/,
                                                          _COM_Outptr_ void** /*ppvHeap*/) override
    {
        notImplemented("ID3D12Device3::OpenExistingHeapFromAddress");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE OpenExistingHeapFromFileMapping(HANDLE /*hFileMapping*/, REFIID /*riid*/,
                                                              _COM_Outptr_ void** /*ppvHeap*/) override
    {
        notImplemented("ID3D12Device3::OpenExistingHeapFromFileMapping");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnqueueMakeResident(D3D12_RESIDENCY_FLAGS /*Flags*/, UINT /*NumObjects*/,
                                                  ID3D12Pageable* const* /*ppObjects*/, ID3D12Fence* /*pFenceToSignal*/,
                                                  UINT64 /*FenceValueToSignal*/) override
    {
        notImplemented("ID3D12Device3::EnqueueMakeResident");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateCommandList1(UINT /*nodeMask*/, D3D12_COMMAND_LIST_TYPE /*type*/,
                                                 D3D12_COMMAND_LIST_FLAGS /*flags*/, REFIID /*riid*/,
                                                 _COM_Outptr_ void** /*ppCommandList*/) override
    {
        notImplemented("ID3D12Device4::CreateCommandList1");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateProtectedResourceSession(const D3D12_PROTECTED_RESOURCE_SESSION_DESC* /*pDesc*/,
                                                             REFIID /*riid*/,
                                                             _COM_Outptr_ void** /*ppSession*/) override
    {
        notImplemented("ID3D12Device4::CreateProtectedResourceSession");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateCommittedResource1(
        const D3D12_HEAP_PROPERTIES* /*pHeapProperties*/, D3D12_HEAP_FLAGS /*HeapFlags*/,
        const D3D12_RESOURCE_DESC* /*pDesc*/, D3D12_RESOURCE_STATES /*InitialResourceState*/,
        const D3D12_CLEAR_VALUE* /*pOptimizedClearValue*/, ID3D12ProtectedResourceSession* /*pProtectedSession*/,
        REFIID /*riidResource*/, _COM_Outptr_opt_ void** /*ppvResource*/) override
    {
        notImplemented("ID3D12Device4::CreateCommittedResource1");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateHeap1(const D3D12_HEAP_DESC* /*pDesc*/,
                                          ID3D12ProtectedResourceSession* /*pProtectedSession*/, REFIID /*riid*/,
                                          _COM_Outptr_opt_ void** /*ppvHeap*/) override
    {
        notImplemented("ID3D12Device4::CreateHeap1");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateReservedResource1(const D3D12_RESOURCE_DESC* /*pDesc*/,
                                                      D3D12_RESOURCE_STATES /*InitialState*/,
                                                      const D3D12_CLEAR_VALUE* /*pOptimizedClearValue*/,
                                                      ID3D12ProtectedResourceSession* /*pProtectedSession*/,
                                                      REFIID /*riid*/, _COM_Outptr_opt_ void** /*ppvResource*/) override
    {
        notImplemented("ID3D12Device4::CreateReservedResource1");
        return E_NOTIMPL;
    }
    D3D12_RESOURCE_ALLOCATION_INFO STDMETHODCALLTYPE GetResourceAllocationInfo1(
        UINT /*visibleMask*/, UINT /*numResourceDescs*/, const D3D12_RESOURCE_DESC* /*pResourceDescs*/,
        D3D12_RESOURCE_ALLOCATION_INFO1* /*pResourceAllocationInfo1*/) override
    {
        notImplemented("ID3D12Device4::GetResourceAllocationInfo1");
        return D3D12_RESOURCE_ALLOCATION_INFO{};
    }
    HRESULT STDMETHODCALLTYPE CreateLifetimeTracker(ID3D12LifetimeOwner* /*pOwner*/, REFIID /*riid*/,
                                                    _COM_Outptr_ void** /*ppvTracker*/) override
    {
        notImplemented("ID3D12Device5::CreateLifetimeTracker");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE RemoveDevice() override { notImplemented("ID3D12Device5::RemoveDevice"); }
    HRESULT STDMETHODCALLTYPE EnumerateMetaCommands(UINT* /*pNumMetaCommands*/,
                                                    D3D12_META_COMMAND_DESC* /*pDescs*/) override
    {
        notImplemented("ID3D12Device5::EnumerateMetaCommands");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EnumerateMetaCommandParameters(
        REFGUID /*CommandId*/, D3D12_META_COMMAND_PARAMETER_STAGE /*Stage*/, UINT* /*pTotalStructureSizeInBytes*/,
        UINT* /*pParameterCount*/, D3D12_META_COMMAND_PARAMETER_DESC* /*pParameterDescs*/) override
    {
        notImplemented("ID3D12Device5::EnumerateMetaCommandParameters");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateMetaCommand(REFGUID /*CommandId*/, UINT /*NodeMask*/,
                                                const void* /*pCreationParametersData*/,
                                                SIZE_T /*CreationParametersDataSizeInBytes*/, REFIID /*riid*/,
                                                _COM_Outptr_ void** /*ppMetaCommand*/) override
    {
        notImplemented("ID3D12Device5::CreateMetaCommand");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateStateObject(const D3D12_STATE_OBJECT_DESC* /*pDesc*/, REFIID /*riid*/,
                                                _COM_Outptr_ void** /*ppStateObject*/) override
    {
        notImplemented("ID3D12Device5::CreateStateObject");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE GetRaytracingAccelerationStructurePrebuildInfo(
        const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS* /*pDesc*/,
        D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO* /*pInfo*/) override
    {
        notImplemented("ID3D12Device5::GetRaytracingAccelerationStructurePrebuildInfo");
    }
    D3D12_DRIVER_MATCHING_IDENTIFIER_STATUS STDMETHODCALLTYPE CheckDriverMatchingIdentifier(
        D3D12_SERIALIZED_DATA_TYPE /*SerializedDataType*/,
        const D3D12_SERIALIZED_DATA_DRIVER_MATCHING_IDENTIFIER* /*pIdentifierToCheck*/) override
    {
        notImplemented("ID3D12Device5::CheckDriverMatchingIdentifier");
        return D3D12_DRIVER_MATCHING_IDENTIFIER_STATUS{};
    }
    HRESULT STDMETHODCALLTYPE SetBackgroundProcessingMode(D3D12_BACKGROUND_PROCESSING_MODE /*Mode*/,
                                                          D3D12_MEASUREMENTS_ACTION /*MeasurementsAction*/,
                                                          HANDLE /*hEventToSignalUponCompletion*/,
                                                          BOOL* /*pbFurtherMeasurementsDesired*/) override
    {
        notImplemented("ID3D12Device6::SetBackgroundProcessingMode");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AddToStateObject(const D3D12_STATE_OBJECT_DESC* /*pAddition*/,
                                               ID3D12StateObject* /*pStateObjectToGrowFrom*/, REFIID /*riid*/,
                                               _COM_Outptr_ void** /*ppNewStateObject*/) override
    {
        notImplemented("ID3D12Device7::AddToStateObject");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateProtectedResourceSession1(const D3D12_PROTECTED_RESOURCE_SESSION_DESC1* /*pDesc*/,
                                                              REFIID /*riid*/,
                                                              _COM_Outptr_ void** /*ppSession*/) override
    {
        notImplemented("ID3D12Device7::CreateProtectedResourceSession1");
        return E_NOTIMPL;
    }
    D3D12_RESOURCE_ALLOCATION_INFO STDMETHODCALLTYPE GetResourceAllocationInfo2(
        UINT /*visibleMask*/, UINT /*numResourceDescs*/, const D3D12_RESOURCE_DESC1* /*pResourceDescs*/,
        D3D12_RESOURCE_ALLOCATION_INFO1* /*pResourceAllocationInfo1*/) override
    {
        notImplemented("ID3D12Device8::GetResourceAllocationInfo2");
        return D3D12_RESOURCE_ALLOCATION_INFO{};
    }
    HRESULT STDMETHODCALLTYPE CreateCommittedResource2(
        const D3D12_HEAP_PROPERTIES* /*pHeapProperties*/, D3D12_HEAP_FLAGS /*HeapFlags*/,
        const D3D12_RESOURCE_DESC1* /*pDesc*/, D3D12_RESOURCE_STATES /*InitialResourceState*/,
        const D3D12_CLEAR_VALUE* /*pOptimizedClearValue*/, ID3D12ProtectedResourceSession* /*pProtectedSession*/,
        REFIID /*riidResource*/, _COM_Outptr_opt_ void** /*ppvResource*/) override
    {
        notImplemented("ID3D12Device8::CreateCommittedResource2");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreatePlacedResource1(ID3D12Heap* /*pHeap*/, UINT64 /*HeapOffset*/,
                                                    const D3D12_RESOURCE_DESC1* /*pDesc*/,
                                                    D3D12_RESOURCE_STATES /*InitialState*/,
                                                    const D3D12_CLEAR_VALUE* /*pOptimizedClearValue*/, REFIID /*riid*/,
                                                    _COM_Outptr_opt_ void** /*ppvResource*/) override
    {
        notImplemented("ID3D12Device8::CreatePlacedResource1");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE CreateSamplerFeedbackUnorderedAccessView(
        ID3D12Resource* /*pTargetedResource*/, ID3D12Resource* /*pFeedbackResource*/,
        D3D12_CPU_DESCRIPTOR_HANDLE /*DestDescriptor*/) override
    {
        notImplemented("ID3D12Device8::CreateSamplerFeedbackUnorderedAccessView");
    }
    void STDMETHODCALLTYPE GetCopyableFootprints1(const D3D12_RESOURCE_DESC1* /*pResourceDesc*/,
                                                  UINT /*FirstSubresource*/, UINT /*NumSubresources*/,
                                                  UINT64 /*BaseOffset*/,
                                                  D3D12_PLACED_SUBRESOURCE_FOOTPRINT* /*pLayouts*/, UINT* /*pNumRows*/,
                                                  UINT64* /*pRowSizeInBytes*/, UINT64* /*pTotalBytes*/) override
    {
        notImplemented("ID3D12Device8::GetCopyableFootprints1");
    }
    HRESULT STDMETHODCALLTYPE CreateShaderCacheSession(const D3D12_SHADER_CACHE_SESSION_DESC* /*pDesc*/,
                                                       REFIID /*riid*/, _COM_Outptr_opt_ void** /*ppvSession*/) override
    {
        notImplemented("ID3D12Device9::CreateShaderCacheSession");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ShaderCacheControl(D3D12_SHADER_CACHE_KIND_FLAGS /*Kinds*/,
                                                 D3D12_SHADER_CACHE_CONTROL_FLAGS /*Control*/) override
    {
        notImplemented("ID3D12Device9::ShaderCacheControl");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateCommandQueue1(const D3D12_COMMAND_QUEUE_DESC* /*pDesc*/, REFIID /*CreatorID*/,
                                                  REFIID /*riid*/, _COM_Outptr_ void** /*ppCommandQueue*/) override
    {
        notImplemented("ID3D12Device9::CreateCommandQueue1");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateCommittedResource3(
        const D3D12_HEAP_PROPERTIES* /*pHeapProperties*/, D3D12_HEAP_FLAGS /*HeapFlags*/,
        const D3D12_RESOURCE_DESC1* /*pDesc*/, D3D12_BARRIER_LAYOUT /*InitialLayout*/,
        const D3D12_CLEAR_VALUE* /*pOptimizedClearValue*/, ID3D12ProtectedResourceSession* /*pProtectedSession*/,
        UINT32 /*NumCastableFormats*/, DXGI_FORMAT* /*pCastableFormats*/, REFIID /*riidResource*/,
        _COM_Outptr_opt_ void** /*ppvResource*/) override
    {
        notImplemented("ID3D12Device10::CreateCommittedResource3");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreatePlacedResource2(ID3D12Heap* /*pHeap*/, UINT64 /*HeapOffset*/,
                                                    const D3D12_RESOURCE_DESC1* /*pDesc*/,
                                                    D3D12_BARRIER_LAYOUT /*InitialLayout*/,
                                                    const D3D12_CLEAR_VALUE* /*pOptimizedClearValue*/,
                                                    UINT32 /*NumCastableFormats*/, DXGI_FORMAT* /*pCastableFormats*/,
                                                    REFIID /*riid*/, _COM_Outptr_opt_ void** /*ppvResource*/) override
    {
        notImplemented("ID3D12Device10::CreatePlacedResource2");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateReservedResource2(const D3D12_RESOURCE_DESC* /*pDesc*/,
                                                      D3D12_BARRIER_LAYOUT /*InitialLayout*/,
                                                      const D3D12_CLEAR_VALUE* /*pOptimizedClearValue*/,
                                                      ID3D12ProtectedResourceSession* /*pProtectedSession*/,
                                                      UINT32 /*NumCastableFormats*/, DXGI_FORMAT* /*pCastableFormats*/,
                                                      REFIID /*riid*/, _COM_Outptr_opt_ void** /*ppvResource*/) override
    {
        notImplemented("ID3D12Device10::CreateReservedResource2");
        return E_NOTIMPL;
    }
};

class CommandQueueStubs : public ID3D12CommandQueue {
public:
    using Interface = ID3D12CommandQueue;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12DeviceChild) ||
               iid == __uuidof(ID3D12Pageable) || iid == __uuidof(ID3D12CommandQueue);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE UpdateTileMappings(
        ID3D12Resource* /*pResource*/, UINT /*NumResourceRegions*/,
        const D3D12_TILED_RESOURCE_COORDINATE* /*pResourceRegionStartCoordinates*/,
        const D3D12_TILE_REGION_SIZE* /*pResourceRegionSizes*/, ID3D12Heap* /*pHeap*/, UINT /*NumRanges*/,
        const D3D12_TILE_RANGE_FLAGS* /*pRangeFlags*/, const UINT* /*pHeapRangeStartOffsets*/,
        const UINT* /*pRangeTileCounts*/, D3D12_TILE_MAPPING_FLAGS /*Flags*/) override
    {
        notImplemented("ID3D12CommandQueue::UpdateTileMappings");
    }
    void STDMETHODCALLTYPE CopyTileMappings(ID3D12Resource* /*pDstResource*/,
                                            const D3D12_TILED_RESOURCE_COORDINATE* /*pDstRegionStartCoordinate*/,
                                            ID3D12Resource* /*pSrcResource*/,
                                            const D3D12_TILED_RESOURCE_COORDINATE* /*pSrcRegionStartCoordinate*/,
                                            const D3D12_TILE_REGION_SIZE* /*pRegionSize*/,
                                            D3D12_TILE_MAPPING_FLAGS /*Flags*/) override
    {
        notImplemented("ID3D12CommandQueue::CopyTileMappings");
    }
    void STDMETHODCALLTYPE ExecuteCommandLists(UINT /*NumCommandLists*/,
                                               ID3D12CommandList* const* /*ppCommandLists*/) override
    {
        notImplemented("ID3D12CommandQueue::ExecuteCommandLists");
    }
    void STDMETHODCALLTYPE SetMarker(UINT /*Metadata*/, const void* /*pData*/, UINT /*Size*/) override
    {
        notImplemented("ID3D12CommandQueue::SetMarker");
    }
    void STDMETHODCALLTYPE BeginEvent(UINT /*Metadata*/, const void* /*pData*/, UINT /*Size*/) override
    {
        notImplemented("ID3D12CommandQueue::BeginEvent");
    }
    void STDMETHODCALLTYPE EndEvent() override { notImplemented("ID3D12CommandQueue::EndEvent"); }
    HRESULT STDMETHODCALLTYPE Signal(ID3D12Fence* /*pFence*/, UINT64 /*Value*/) override
    {
        notImplemented("ID3D12CommandQueue::Signal");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Wait(ID3D12Fence* /*pFence*/, UINT64 /*Value*/) override
    {
        notImplemented("ID3D12CommandQueue::Wait");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTimestampFrequency(UINT64* /*pFrequency*/) override
    {
        notImplemented("ID3D12CommandQueue::GetTimestampFrequency");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetClockCalibration(UINT64* /*pGpuTimestamp*/, UINT64* /*pCpuTimestamp*/) override
    {
        notImplemented("ID3D12CommandQueue::GetClockCalibration");
        return E_NOTIMPL;
    }
    D3D12_COMMAND_QUEUE_DESC STDMETHODCALLTYPE GetDesc() override
    {
        notImplemented("ID3D12CommandQueue::GetDesc");
        return D3D12_COMMAND_QUEUE_DESC{};
    }
};

class FenceStubs : public ID3D12Fence {
public:
    using Interface = ID3D12Fence;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12DeviceChild) ||
               iid == __uuidof(ID3D12Pageable) || iid == __uuidof(ID3D12Fence);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
    UINT64 STDMETHODCALLTYPE GetCompletedValue() override
    {
        notImplemented("ID3D12Fence::GetCompletedValue");
        return UINT64{};
    }
    HRESULT STDMETHODCALLTYPE SetEventOnCompletion(UINT64 /*Value*/, HANDLE /*hEvent*/) override
    {
        notImplemented("ID3D12Fence::SetEventOnCompletion");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Signal(UINT64 /*Value*/) override
    {
        notImplemented("ID3D12Fence::Signal");
        return E_NOTIMPL;
    }
};

class CommandAllocatorStubs : public ID3D12CommandAllocator {
public:
    using Interface = ID3D12CommandAllocator;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12DeviceChild) ||
               iid == __uuidof(ID3D12Pageable) || iid == __uuidof(ID3D12CommandAllocator);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        notImplemented("ID3D12CommandAllocator::Reset");
        return E_NOTIMPL;
    }
};

class GraphicsCommandList7Stubs : public ID3D12GraphicsCommandList7 {
public:
    using Interface = ID3D12GraphicsCommandList7;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12DeviceChild) ||
               iid == __uuidof(ID3D12CommandList) || iid == __uuidof(ID3D12GraphicsCommandList) ||
               iid == __uuidof(ID3D12GraphicsCommandList1) || iid == __uuidof(ID3D12GraphicsCommandList2) ||
               iid == __uuidof(ID3D12GraphicsCommandList3) || iid == __uuidof(ID3D12GraphicsCommandList4) ||
               iid == __uuidof(ID3D12GraphicsCommandList5) || iid == __uuidof(ID3D12GraphicsCommandList6) ||
               iid == __uuidof(ID3D12GraphicsCommandList7);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
    D3D12_COMMAND_LIST_TYPE STDMETHODCALLTYPE GetType() override
    {
        notImplemented("ID3D12CommandList::GetType");
        return D3D12_COMMAND_LIST_TYPE{};
    }
    HRESULT STDMETHODCALLTYPE Close() override
    {
        notImplemented("ID3D12GraphicsCommandList::Close");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Reset(ID3D12CommandAllocator* /*pAllocator*/,
                                    ID3D12PipelineState* /*pInitialState*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::Reset");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE ClearState(ID3D12PipelineState* /*pPipelineState*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::ClearState");
    }
    void STDMETHODCALLTYPE DrawInstanced(UINT /*VertexCountPerInstance*/, UINT /*InstanceCount*/,
                                         UINT /*StartVertexLocation*/, UINT /*StartInstanceLocation*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::DrawInstanced");
    }
    void STDMETHODCALLTYPE DrawIndexedInstanced(UINT /*IndexCountPerInstance*/, UINT /*InstanceCount*/,
                                                UINT /*StartIndexLocation*/, INT /*BaseVertexLocation*/,
                                                UINT /*StartInstanceLocation*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::DrawIndexedInstanced");
    }
    void STDMETHODCALLTYPE Dispatch(UINT /*ThreadGroupCountX*/, UINT /*ThreadGroupCountY*/,
                                    UINT /*ThreadGroupCountZ*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::Dispatch");
    }
    void STDMETHODCALLTYPE CopyBufferRegion(ID3D12Resource* /*pDstBuffer*/, UINT64 /*DstOffset*/,
                                            ID3D12Resource* /*pSrcBuffer*/, UINT64 /*SrcOffset*/,
                                            UINT64 /*NumBytes*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::CopyBufferRegion");
    }
    void STDMETHODCALLTYPE CopyTextureRegion(const D3D12_TEXTURE_COPY_LOCATION* /*pDst*/, UINT /*DstX*/, UINT /*DstY*/,
                                             UINT /*DstZ*/, const D3D12_TEXTURE_COPY_LOCATION* /*pSrc*/,
                                             const D3D12_BOX* /*pSrcBox*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::CopyTextureRegion");
    }
    void STDMETHODCALLTYPE CopyResource(ID3D12Resource* /*pDstResource*/, ID3D12Resource* /*pSrcResource*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::CopyResource");
    }
    void STDMETHODCALLTYPE CopyTiles(ID3D12Resource* /*pTiledResource*/,
                                     const D3D12_TILED_RESOURCE_COORDINATE* /*pTileRegionStartCoordinate*/,
                                     const D3D12_TILE_REGION_SIZE* /*pTileRegionSize*/, ID3D12Resource* /*pBuffer*/,
                                     UINT64 /*BufferStartOffsetInBytes*/, D3D12_TILE_COPY_FLAGS /*Flags*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::CopyTiles");
    }
    void STDMETHODCALLTYPE ResolveSubresource(ID3D12Resource* /*pDstResource*/, UINT /*DstSubresource*/,
                                              ID3D12Resource* /*pSrcResource*/, UINT /*SrcSubresource*/,
                                              DXGI_FORMAT /*Format*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::ResolveSubresource");
    }
    void STDMETHODCALLTYPE IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY /*PrimitiveTopology*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::IASetPrimitiveTopology");
    }
    void STDMETHODCALLTYPE RSSetViewports(UINT /*NumViewports*/, const D3D12_VIEWPORT* /*pViewports*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::RSSetViewports");
    }
    void STDMETHODCALLTYPE RSSetScissorRects(UINT /*NumRects*/, const D3D12_RECT* /*pRects*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::RSSetScissorRects");
    }
    void STDMETHODCALLTYPE OMSetBlendFactor(const FLOAT /*BlendFactor*/[4]) override
    {
        notImplemented("ID3D12GraphicsCommandList::OMSetBlendFactor");
    }
    void STDMETHODCALLTYPE OMSetStencilRef(UINT /*StencilRef*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::OMSetStencilRef");
    }
    void STDMETHODCALLTYPE SetPipelineState(ID3D12PipelineState* /*pPipelineState*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetPipelineState");
    }
    void STDMETHODCALLTYPE ResourceBarrier(UINT /*NumBarriers*/, const D3D12_RESOURCE_BARRIER* /*pBarriers*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::ResourceBarrier");
    }
    void STDMETHODCALLTYPE ExecuteBundle(ID3D12GraphicsCommandList* /*pCommandList*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::ExecuteBundle");
    }
    void STDMETHODCALLTYPE SetDescriptorHeaps(UINT /*NumDescriptorHeaps*/,
                                              ID3D12DescriptorHeap* const* /*ppDescriptorHeaps*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetDescriptorHeaps");
    }
    void STDMETHODCALLTYPE SetComputeRootSignature(ID3D12RootSignature* /*pRootSignature*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetComputeRootSignature");
    }
    void STDMETHODCALLTYPE SetGraphicsRootSignature(ID3D12RootSignature* /*pRootSignature*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetGraphicsRootSignature");
    }
    void STDMETHODCALLTYPE SetComputeRootDescriptorTable(UINT /*RootParameterIndex*/,
                                                         D3D12_GPU_DESCRIPTOR_HANDLE /*BaseDescriptor*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetComputeRootDescriptorTable");
    }
    void STDMETHODCALLTYPE SetGraphicsRootDescriptorTable(UINT /*RootParameterIndex*/,
                                                          D3D12_GPU_DESCRIPTOR_HANDLE /*BaseDescriptor*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetGraphicsRootDescriptorTable");
    }
    void STDMETHODCALLTYPE SetComputeRoot32BitConstant(UINT /*RootParameterIndex*/, UINT /*SrcData*/,
                                                       UINT /*DestOffsetIn32BitValues*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetComputeRoot32BitConstant");
    }
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstant(UINT /*RootParameterIndex*/, UINT /*SrcData*/,
                                                        UINT /*DestOffsetIn32BitValues*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetGraphicsRoot32BitConstant");
    }
    void STDMETHODCALLTYPE SetComputeRoot32BitConstants(UINT /*RootParameterIndex*/, UINT /*Num32BitValuesToSet*/,
                                                        const void* /*pSrcData*/,
                                                        UINT /*DestOffsetIn32BitValues*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetComputeRoot32BitConstants");
    }
    void STDMETHODCALLTYPE SetGraphicsRoot32BitConstants(UINT /*RootParameterIndex*/, UINT /*Num32BitValuesToSet*/,
                                                         const void* /*pSrcData*/,
                                                         UINT /*DestOffsetIn32BitValues*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetGraphicsRoot32BitConstants");
    }
    void STDMETHODCALLTYPE SetComputeRootConstantBufferView(UINT /*RootParameterIndex*/,
                                                            D3D12_GPU_VIRTUAL_ADDRESS /*BufferLocation*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetComputeRootConstantBufferView");
    }
    void STDMETHODCALLTYPE SetGraphicsRootConstantBufferView(UINT /*RootParameterIndex*/,
                                                             D3D12_GPU_VIRTUAL_ADDRESS /*BufferLocation*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetGraphicsRootConstantBufferView");
    }
    void STDMETHODCALLTYPE SetComputeRootShaderResourceView(UINT /*RootParameterIndex*/,
                                                            D3D12_GPU_VIRTUAL_ADDRESS /*BufferLocation*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetComputeRootShaderResourceView");
    }
    void STDMETHODCALLTYPE SetGraphicsRootShaderResourceView(UINT /*RootParameterIndex*/,
                                                             D3D12_GPU_VIRTUAL_ADDRESS /*BufferLocation*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetGraphicsRootShaderResourceView");
    }
    void STDMETHODCALLTYPE SetComputeRootUnorderedAccessView(UINT /*RootParameterIndex*/,
                                                             D3D12_GPU_VIRTUAL_ADDRESS /*BufferLocation*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetComputeRootUnorderedAccessView");
    }
    void STDMETHODCALLTYPE SetGraphicsRootUnorderedAccessView(UINT /*RootParameterIndex*/,
                                                              D3D12_GPU_VIRTUAL_ADDRESS /*BufferLocation*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetGraphicsRootUnorderedAccessView");
    }
    void STDMETHODCALLTYPE IASetIndexBuffer(const D3D12_INDEX_BUFFER_VIEW* /*pView*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::IASetIndexBuffer");
    }
    void STDMETHODCALLTYPE IASetVertexBuffers(UINT /*StartSlot*/, UINT /*NumViews*/,
                                              const D3D12_VERTEX_BUFFER_VIEW* /*pViews*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::IASetVertexBuffers");
    }
    void STDMETHODCALLTYPE SOSetTargets(UINT /*StartSlot*/, UINT /*NumViews*/,
                                        const D3D12_STREAM_OUTPUT_BUFFER_VIEW* /*pViews*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SOSetTargets");
    }
    void STDMETHODCALLTYPE OMSetRenderTargets(UINT /*NumRenderTargetDescriptors*/,
                                              const D3D12_CPU_DESCRIPTOR_HANDLE* /*pRenderTargetDescriptors*/,
                                              BOOL /*RTsSingleHandleToDescriptorRange*/,
                                              const D3D12_CPU_DESCRIPTOR_HANDLE* /*pDepthStencilDescriptor*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::OMSetRenderTargets");
    }
    void STDMETHODCALLTYPE ClearDepthStencilView(D3D12_CPU_DESCRIPTOR_HANDLE /*DepthStencilView*/,
                                                 D3D12_CLEAR_FLAGS /*ClearFlags*/, FLOAT /*Depth*/, UINT8 /*Stencil*/,
                                                 UINT /*NumRects*/, const D3D12_RECT* /*pRects*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::ClearDepthStencilView");
    }
    void STDMETHODCALLTYPE ClearRenderTargetView(D3D12_CPU_DESCRIPTOR_HANDLE /*RenderTargetView*/,
                                                 const FLOAT /*ColorRGBA*/[4], UINT /*NumRects*/,
                                                 const D3D12_RECT* /*pRects*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::ClearRenderTargetView");
    }
    void STDMETHODCALLTYPE ClearUnorderedAccessViewUint(D3D12_GPU_DESCRIPTOR_HANDLE /*ViewGPUHandleInCurrentHeap*/,
                                                        D3D12_CPU_DESCRIPTOR_HANDLE /*ViewCPUHandle*/,
                                                        ID3D12Resource* /*pResource*/, const UINT /*Values*/[4],
                                                        UINT /*NumRects*/, const D3D12_RECT* /*pRects*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::ClearUnorderedAccessViewUint");
    }
    void STDMETHODCALLTYPE ClearUnorderedAccessViewFloat(D3D12_GPU_DESCRIPTOR_HANDLE /*ViewGPUHandleInCurrentHeap*/,
                                                         D3D12_CPU_DESCRIPTOR_HANDLE /*ViewCPUHandle*/,
                                                         ID3D12Resource* /*pResource*/, const FLOAT /*Values*/[4],
                                                         UINT /*NumRects*/, const D3D12_RECT* /*pRects*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::ClearUnorderedAccessViewFloat");
    }
    void STDMETHODCALLTYPE DiscardResource(ID3D12Resource* /*pResource*/,
                                           const D3D12_DISCARD_REGION* /*pRegion*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::DiscardResource");
    }
    void STDMETHODCALLTYPE BeginQuery(ID3D12QueryHeap* /*pQueryHeap*/, D3D12_QUERY_TYPE /*Type*/,
                                      UINT /*Index*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::BeginQuery");
    }
    void STDMETHODCALLTYPE EndQuery(ID3D12QueryHeap* /*pQueryHeap*/, D3D12_QUERY_TYPE /*Type*/, UINT /*Index*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::EndQuery");
    }
    void STDMETHODCALLTYPE ResolveQueryData(ID3D12QueryHeap* /*pQueryHeap*/, D3D12_QUERY_TYPE /*Type*/,
                                            UINT /*StartIndex*/, UINT /*NumQueries*/,
                                            ID3D12Resource* /*pDestinationBuffer*/,
                                            UINT64 /*AlignedDestinationBufferOffset*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::ResolveQueryData");
    }
    void STDMETHODCALLTYPE SetPredication(ID3D12Resource* /*pBuffer*/, UINT64 /*AlignedBufferOffset*/,
                                          D3D12_PREDICATION_OP /*Operation*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetPredication");
    }
    void STDMETHODCALLTYPE SetMarker(UINT /*Metadata*/, const void* /*pData*/, UINT /*Size*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::SetMarker");
    }
    void STDMETHODCALLTYPE BeginEvent(UINT /*Metadata*/, const void* /*pData*/, UINT /*Size*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::BeginEvent");
    }
    void STDMETHODCALLTYPE EndEvent() override { notImplemented("ID3D12GraphicsCommandList::EndEvent"); }
    void STDMETHODCALLTYPE ExecuteIndirect(ID3D12CommandSignature* /*pCommandSignature*/, UINT /*MaxCommandCount*/,
                                           ID3D12Resource* /*pArgumentBuffer*/, UINT64 /*ArgumentBufferOffset*/,
                                           ID3D12Resource* /*pCountBuffer*/, UINT64 /*CountBufferOffset*/) override
    {
        notImplemented("ID3D12GraphicsCommandList::ExecuteIndirect");
    }
    void STDMETHODCALLTYPE
    AtomicCopyBufferUINT(ID3D12Resource* /*pDstBuffer*/, UINT64 /*DstOffset*/, ID3D12Resource* /*pSrcBuffer*/,
                         UINT64 /*SrcOffset*/, UINT /*Dependencies*/, ID3D12Resource* const* /*ppDependentResources*/,
                         const D3D12_SUBRESOURCE_RANGE_UINT64* /*pDependentSubresourceRanges*/) override
    {
        notImplemented("ID3D12GraphicsCommandList1::AtomicCopyBufferUINT");
    }
    void STDMETHODCALLTYPE
    AtomicCopyBufferUINT64(ID3D12Resource* /*pDstBuffer*/, UINT64 /*DstOffset*/, ID3D12Resource* /*pSrcBuffer*/,
                           UINT64 /*SrcOffset*/, UINT /*Dependencies*/, ID3D12Resource* const* /*ppDependentResources*/,
                           const D3D12_SUBRESOURCE_RANGE_UINT64* /*pDependentSubresourceRanges*/) override
    {
        notImplemented("ID3D12GraphicsCommandList1::AtomicCopyBufferUINT64");
    }
    void STDMETHODCALLTYPE OMSetDepthBounds(FLOAT /*Min*/, FLOAT /*Max*/) override
    {
        notImplemented("ID3D12GraphicsCommandList1::OMSetDepthBounds");
    }
    void STDMETHODCALLTYPE SetSamplePositions(UINT /*NumSamplesPerPixel*/, UINT /*NumPixels*/,
                                              D3D12_SAMPLE_POSITION* /*pSamplePositions*/) override
    {
        notImplemented("ID3D12GraphicsCommandList1::SetSamplePositions");
    }
    void STDMETHODCALLTYPE ResolveSubresourceRegion(ID3D12Resource* /*pDstResource*/, UINT /*DstSubresource*/,
                                                    UINT /*DstX*/, UINT /*DstY*/, ID3D12Resource* /*pSrcResource*/,
                                                    UINT /*SrcSubresource*/, D3D12_RECT* /*pSrcRect*/,
                                                    DXGI_FORMAT /*Format*/, D3D12_RESOLVE_MODE /*ResolveMode*/) override
    {
        notImplemented("ID3D12GraphicsCommandList1::ResolveSubresourceRegion");
    }
    void STDMETHODCALLTYPE SetViewInstanceMask(UINT /*Mask*/) override
    {
        notImplemented("ID3D12GraphicsCommandList1::SetViewInstanceMask");
    }
    void STDMETHODCALLTYPE WriteBufferImmediate(UINT /*Count*/, const D3D12_WRITEBUFFERIMMEDIATE_PARAMETER* /*pParams*/,
                                                const D3D12_WRITEBUFFERIMMEDIATE_MODE* /*pModes*/) override
    {
        notImplemented("ID3D12GraphicsCommandList2::WriteBufferImmediate");
    }
    void STDMETHODCALLTYPE
    SetProtectedResourceSession(ID3D12ProtectedResourceSession* /*pProtectedResourceSession*/) override
    {
        notImplemented("ID3D12GraphicsCommandList3::SetProtectedResourceSession");
    }
    void STDMETHODCALLTYPE BeginRenderPass(UINT /*NumRenderTargets*/,
                                           const D3D12_RENDER_PASS_RENDER_TARGET_DESC* /*pRenderTargets*/,
                                           const D3D12_RENDER_PASS_DEPTH_STENCIL_DESC* /*pDepthStencil*/,
                                           D3D12_RENDER_PASS_FLAGS /*Flags*/) override
    {
        notImplemented("ID3D12GraphicsCommandList4::BeginRenderPass");
    }
    void STDMETHODCALLTYPE EndRenderPass() override { notImplemented("ID3D12GraphicsCommandList4::EndRenderPass"); }
    void STDMETHODCALLTYPE InitializeMetaCommand(ID3D12MetaCommand* /*pMetaCommand*/,
                                                 const void* /*pInitializationParametersData*/,
                                                 SIZE_T /*InitializationParametersDataSizeInBytes*/) override
    {
        notImplemented("ID3D12GraphicsCommandList4::InitializeMetaCommand");
    }
    void STDMETHODCALLTYPE ExecuteMetaCommand(ID3D12MetaCommand* /*pMetaCommand*/,
                                              const void* /*pExecutionParametersData*/,
                                              SIZE_T /*ExecutionParametersDataSizeInBytes*/) override
    {
        notImplemented("ID3D12GraphicsCommandList4::ExecuteMetaCommand");
    }
    void STDMETHODCALLTYPE BuildRaytracingAccelerationStructure(
        const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC* /*pDesc*/, UINT /*NumPostbuildInfoDescs*/,
        const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC* /*pPostbuildInfoDescs*/) override
    {
        notImplemented("ID3D12GraphicsCommandList4::BuildRaytracingAccelerationStructure");
    }
    void STDMETHODCALLTYPE EmitRaytracingAccelerationStructurePostbuildInfo(
        const D3D12_RAYTRACING_ACCELERATION_STRUCTURE_POSTBUILD_INFO_DESC* /*pDesc*/,
        UINT /*NumSourceAccelerationStructures*/,
        const D3D12_GPU_VIRTUAL_ADDRESS* /*pSourceAccelerationStructureData*/) override
    {
        notImplemented("ID3D12GraphicsCommandList4::EmitRaytracingAccelerationStructurePostbuildInfo");
    }
    void STDMETHODCALLTYPE
    CopyRaytracingAccelerationStructure(D3D12_GPU_VIRTUAL_ADDRESS /*DestAccelerationStructureData*/,
                                        D3D12_GPU_VIRTUAL_ADDRESS /*SourceAccelerationStructureData*/,
                                        D3D12_RAYTRACING_ACCELERATION_STRUCTURE_COPY_MODE /*Mode*/) override
    {
        notImplemented("ID3D12GraphicsCommandList4::CopyRaytracingAccelerationStructure");
    }
    void STDMETHODCALLTYPE SetPipelineState1(ID3D12StateObject* /*pStateObject*/) override
    {
        notImplemented("ID3D12GraphicsCommandList4::SetPipelineState1");
    }
    void STDMETHODCALLTYPE DispatchRays(const D3D12_DISPATCH_RAYS_DESC* /*pDesc*/) override
    {
        notImplemented("ID3D12GraphicsCommandList4::DispatchRays");
    }
    void STDMETHODCALLTYPE RSSetShadingRate(D3D12_SHADING_RATE /*baseShadingRate*/,
                                            const D3D12_SHADING_RATE_COMBINER* /*combiners*/) override
    {
        notImplemented("ID3D12GraphicsCommandList5::RSSetShadingRate");
    }
    void STDMETHODCALLTYPE RSSetShadingRateImage(ID3D12Resource* /*shadingRateImage*/) override
    {
        notImplemented("ID3D12GraphicsCommandList5::RSSetShadingRateImage");
    }
    void STDMETHODCALLTYPE DispatchMesh(UINT /*ThreadGroupCountX*/, UINT /*ThreadGroupCountY*/,
                                        UINT /*ThreadGroupCountZ*/) override
    {
        notImplemented("ID3D12GraphicsCommandList6::DispatchMesh");
    }
    void STDMETHODCALLTYPE Barrier(UINT32 /*NumBarrierGroups*/, const D3D12_BARRIER_GROUP* /*pBarrierGroups*/) override
    {
        notImplemented("ID3D12GraphicsCommandList7::Barrier");
    }
};

class ResourceStubs : public ID3D12Resource {
public:
    using Interface = ID3D12Resource;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12DeviceChild) ||
               iid == __uuidof(ID3D12Pageable) || iid == __uuidof(ID3D12Resource);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Map(UINT /*Subresource*/, const D3D12_RANGE* /*pReadRange*/, void** /*ppData*/) override
    {
        notImplemented("ID3D12Resource::Map");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE Unmap(UINT /*Subresource*/, const D3D12_RANGE* /*pWrittenRange*/) override
    {
        notImplemented("ID3D12Resource::Unmap");
    }
    D3D12_RESOURCE_DESC STDMETHODCALLTYPE GetDesc() override
    {
        notImplemented("ID3D12Resource::GetDesc");
        return D3D12_RESOURCE_DESC{};
    }
    D3D12_GPU_VIRTUAL_ADDRESS STDMETHODCALLTYPE GetGPUVirtualAddress() override
    {
        notImplemented("ID3D12Resource::GetGPUVirtualAddress");
        return D3D12_GPU_VIRTUAL_ADDRESS{};
    }
    HRESULT STDMETHODCALLTYPE WriteToSubresource(UINT /*DstSubresource*/, const D3D12_BOX* /*pDstBox*/,
                                                 const void* /*pSrcData*/, UINT /*SrcRowPitch*/,
                                                 UINT /*SrcDepthPitch*/) override
    {
        notImplemented("ID3D12Resource::WriteToSubresource");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ReadFromSubresource(void* /*pDstData*/, UINT /*DstRowPitch*/, UINT /*DstDepthPitch*/,
                                                  UINT /*SrcSubresource*/, const D3D12_BOX* /*pSrcBox*/) override
    {
        notImplemented("ID3D12Resource::ReadFromSubresource");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetHeapProperties(D3D12_HEAP_PROPERTIES* /*pHeapProperties*/,
                                                D3D12_HEAP_FLAGS* /*pHeapFlags*/) override
    {
        notImplemented("ID3D12Resource::GetHeapProperties");
        return E_NOTIMPL;
    }
};

class HeapStubs : public ID3D12Heap {
public:
    using Interface = ID3D12Heap;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12DeviceChild) ||
               iid == __uuidof(ID3D12Pageable) || iid == __uuidof(ID3D12Heap);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
    D3D12_HEAP_DESC STDMETHODCALLTYPE GetDesc() override
    {
        notImplemented("ID3D12Heap::GetDesc");
        return D3D12_HEAP_DESC{};
    }
};

class DescriptorHeapStubs : public ID3D12DescriptorHeap {
public:
    using Interface = ID3D12DescriptorHeap;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12DeviceChild) ||
               iid == __uuidof(ID3D12Pageable) || iid == __uuidof(ID3D12DescriptorHeap);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
    D3D12_DESCRIPTOR_HEAP_DESC STDMETHODCALLTYPE GetDesc() override
    {
        notImplemented("ID3D12DescriptorHeap::GetDesc");
        return D3D12_DESCRIPTOR_HEAP_DESC{};
    }
    D3D12_CPU_DESCRIPTOR_HANDLE STDMETHODCALLTYPE GetCPUDescriptorHandleForHeapStart() override
    {
        notImplemented("ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart");
        return D3D12_CPU_DESCRIPTOR_HANDLE{};
    }
    D3D12_GPU_DESCRIPTOR_HANDLE STDMETHODCALLTYPE GetGPUDescriptorHandleForHeapStart() override
    {
        notImplemented("ID3D12DescriptorHeap::GetGPUDescriptorHandleForHeapStart");
        return D3D12_GPU_DESCRIPTOR_HANDLE{};
    }
};

class RootSignatureStubs : public ID3D12RootSignature {
public:
    using Interface = ID3D12RootSignature;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12DeviceChild) ||
               iid == __uuidof(ID3D12RootSignature);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
};

class PipelineStateStubs : public ID3D12PipelineState {
public:
    using Interface = ID3D12PipelineState;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12DeviceChild) ||
               iid == __uuidof(ID3D12Pageable) || iid == __uuidof(ID3D12PipelineState);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetCachedBlob(_COM_Outptr_ ID3DBlob** /*ppBlob*/) override
    {
        notImplemented("ID3D12PipelineState::GetCachedBlob");
        return E_NOTIMPL;
    }
};

class CommandSignatureStubs : public ID3D12CommandSignature {
public:
    using Interface = ID3D12CommandSignature;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12DeviceChild) ||
               iid == __uuidof(ID3D12Pageable) || iid == __uuidof(ID3D12CommandSignature);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
};

class QueryHeapStubs : public ID3D12QueryHeap {
public:
    using Interface = ID3D12QueryHeap;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Object) || iid == __uuidof(ID3D12DeviceChild) ||
               iid == __uuidof(ID3D12Pageable) || iid == __uuidof(ID3D12QueryHeap);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID /*guid*/, UINT* /*pDataSize*/, void* /*pData*/) override
    {
        notImplemented("ID3D12Object::GetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID /*guid*/, UINT /*DataSize*/, const void* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateData");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID /*guid*/, const IUnknown* /*pData*/) override
    {
        notImplemented("ID3D12Object::SetPrivateDataInterface");
        return E_NOTIMPL;
    }
};

class InfoQueueStubs : public ID3D12InfoQueue {
public:
    using Interface = ID3D12InfoQueue;
    static bool answers(REFIID iid) { return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12InfoQueue); }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE SetMessageCountLimit(UINT64 /*MessageCountLimit*/) override
    {
        notImplemented("ID3D12InfoQueue::SetMessageCountLimit");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE ClearStoredMessages() override { notImplemented("ID3D12InfoQueue::ClearStoredMessages"); }
    HRESULT STDMETHODCALLTYPE GetMessage(UINT64 /*MessageIndex*/, D3D12_MESSAGE* /*pMessage*/,
                                         SIZE_T* /*pMessageByteLength*/) override
    {
        notImplemented("ID3D12InfoQueue::GetMessage");
        return E_NOTIMPL;
    }
    UINT64 STDMETHODCALLTYPE GetNumMessagesAllowedByStorageFilter() override
    {
        notImplemented("ID3D12InfoQueue::GetNumMessagesAllowedByStorageFilter");
        return UINT64{};
    }
    UINT64 STDMETHODCALLTYPE GetNumMessagesDeniedByStorageFilter() override
    {
        notImplemented("ID3D12InfoQueue::GetNumMessagesDeniedByStorageFilter");
        return UINT64{};
    }
    UINT64 STDMETHODCALLTYPE GetNumStoredMessages() override
    {
        notImplemented("ID3D12InfoQueue::GetNumStoredMessages");
        return UINT64{};
    }
    UINT64 STDMETHODCALLTYPE GetNumStoredMessagesAllowedByRetrievalFilter() override
    {
        notImplemented("ID3D12InfoQueue::GetNumStoredMessagesAllowedByRetrievalFilter");
        return UINT64{};
    }
    UINT64 STDMETHODCALLTYPE GetNumMessagesDiscardedByMessageCountLimit() override
    {
        notImplemented("ID3D12InfoQueue::GetNumMessagesDiscardedByMessageCountLimit");
        return UINT64{};
    }
    UINT64 STDMETHODCALLTYPE GetMessageCountLimit() override
    {
        notImplemented("ID3D12InfoQueue::GetMessageCountLimit");
        return UINT64{};
    }
    HRESULT STDMETHODCALLTYPE AddStorageFilterEntries(D3D12_INFO_QUEUE_FILTER* /*pFilter*/) override
    {
        notImplemented("ID3D12InfoQueue::AddStorageFilterEntries");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetStorageFilter(D3D12_INFO_QUEUE_FILTER* /*pFilter*/,
                                               SIZE_T* /*pFilterByteLength*/) override
    {
        notImplemented("ID3D12InfoQueue::GetStorageFilter");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE ClearStorageFilter() override { notImplemented("ID3D12InfoQueue::ClearStorageFilter"); }
    HRESULT STDMETHODCALLTYPE PushEmptyStorageFilter() override
    {
        notImplemented("ID3D12InfoQueue::PushEmptyStorageFilter");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PushCopyOfStorageFilter() override
    {
        notImplemented("ID3D12InfoQueue::PushCopyOfStorageFilter");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PushStorageFilter(D3D12_INFO_QUEUE_FILTER* /*pFilter*/) override
    {
        notImplemented("ID3D12InfoQueue::PushStorageFilter");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE PopStorageFilter() override { notImplemented("ID3D12InfoQueue::PopStorageFilter"); }
    UINT STDMETHODCALLTYPE GetStorageFilterStackSize() override
    {
        notImplemented("ID3D12InfoQueue::GetStorageFilterStackSize");
        return UINT{};
    }
    HRESULT STDMETHODCALLTYPE AddRetrievalFilterEntries(D3D12_INFO_QUEUE_FILTER* /*pFilter*/) override
    {
        notImplemented("ID3D12InfoQueue::AddRetrievalFilterEntries");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetRetrievalFilter(D3D12_INFO_QUEUE_FILTER* /*pFilter*/,
                                                 SIZE_T* /*pFilterByteLength*/) override
    {
        notImplemented("ID3D12InfoQueue::GetRetrievalFilter");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE ClearRetrievalFilter() override { notImplemented("ID3D12InfoQueue::ClearRetrievalFilter"); }
    HRESULT STDMETHODCALLTYPE PushEmptyRetrievalFilter() override
    {
        notImplemented("ID3D12InfoQueue::PushEmptyRetrievalFilter");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PushCopyOfRetrievalFilter() override
    {
        notImplemented("ID3D12InfoQueue::PushCopyOfRetrievalFilter");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PushRetrievalFilter(D3D12_INFO_QUEUE_FILTER* /*pFilter*/) override
    {
        notImplemented("ID3D12InfoQueue::PushRetrievalFilter");
        return E_NOTIMPL;
    }
    void STDMETHODCALLTYPE PopRetrievalFilter() override { notImplemented("ID3D12InfoQueue::PopRetrievalFilter"); }
    UINT STDMETHODCALLTYPE GetRetrievalFilterStackSize() override
    {
        notImplemented("ID3D12InfoQueue::GetRetrievalFilterStackSize");
        return UINT{};
    }
    HRESULT STDMETHODCALLTYPE AddMessage(D3D12_MESSAGE_CATEGORY /*Category*/, D3D12_MESSAGE_SEVERITY /*Severity*/,
                                         D3D12_MESSAGE_ID /*ID*/, LPCSTR /*pDescription*/) override
    {
        notImplemented("ID3D12InfoQueue::AddMessage");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE AddApplicationMessage(D3D12_MESSAGE_SEVERITY /*Severity*/,
                                                    LPCSTR /*pDescription*/) override
    {
        notImplemented("ID3D12InfoQueue::AddApplicationMessage");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetBreakOnCategory(D3D12_MESSAGE_CATEGORY /*Category*/, BOOL /*bEnable*/) override
    {
        notImplemented("ID3D12InfoQueue::SetBreakOnCategory");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetBreakOnSeverity(D3D12_MESSAGE_SEVERITY /*Severity*/, BOOL /*bEnable*/) override
    {
        notImplemented("ID3D12InfoQueue::SetBreakOnSeverity");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetBreakOnID(D3D12_MESSAGE_ID /*ID*/, BOOL /*bEnable*/) override
    {
        notImplemented("ID3D12InfoQueue::SetBreakOnID");
        return E_NOTIMPL;
    }
    BOOL STDMETHODCALLTYPE GetBreakOnCategory(D3D12_MESSAGE_CATEGORY /*Category*/) override
    {
        notImplemented("ID3D12InfoQueue::GetBreakOnCategory");
        return BOOL{};
    }
    BOOL STDMETHODCALLTYPE GetBreakOnSeverity(D3D12_MESSAGE_SEVERITY /*Severity*/) override
    {
        notImplemented("ID3D12InfoQueue::GetBreakOnSeverity");
        return BOOL{};
    }
    BOOL STDMETHODCALLTYPE GetBreakOnID(D3D12_MESSAGE_ID /*ID*/) override
    {
        notImplemented("ID3D12InfoQueue::GetBreakOnID");
        return BOOL{};
    }
    void STDMETHODCALLTYPE SetMuteDebugOutput(BOOL /*bMute*/) override
    {
        notImplemented("ID3D12InfoQueue::SetMuteDebugOutput");
    }
    BOOL STDMETHODCALLTYPE GetMuteDebugOutput() override
    {
        notImplemented("ID3D12InfoQueue::GetMuteDebugOutput");
        return BOOL{};
    }
};

class DeviceRemovedExtendedDataSettings1Stubs : public ID3D12DeviceRemovedExtendedDataSettings1 {
public:
    using Interface = ID3D12DeviceRemovedExtendedDataSettings1;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12DeviceRemovedExtendedDataSettings) ||
               iid == __uuidof(ID3D12DeviceRemovedExtendedDataSettings1);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    void STDMETHODCALLTYPE SetAutoBreadcrumbsEnablement(D3D12_DRED_ENABLEMENT /*Enablement*/) override
    {
        notImplemented("ID3D12DeviceRemovedExtendedDataSettings::SetAutoBreadcrumbsEnablement");
    }
    void STDMETHODCALLTYPE SetPageFaultEnablement(D3D12_DRED_ENABLEMENT /*Enablement*/) override
    {
        notImplemented("ID3D12DeviceRemovedExtendedDataSettings::SetPageFaultEnablement");
    }
    void STDMETHODCALLTYPE SetWatsonDumpEnablement(D3D12_DRED_ENABLEMENT /*Enablement*/) override
    {
        notImplemented("ID3D12DeviceRemovedExtendedDataSettings::SetWatsonDumpEnablement");
    }
    void STDMETHODCALLTYPE SetBreadcrumbContextEnablement(D3D12_DRED_ENABLEMENT /*Enablement*/) override
    {
        notImplemented("ID3D12DeviceRemovedExtendedDataSettings1::SetBreadcrumbContextEnablement");
    }
};

class DeviceRemovedExtendedData2Stubs : public ID3D12DeviceRemovedExtendedData2 {
public:
    using Interface = ID3D12DeviceRemovedExtendedData2;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12DeviceRemovedExtendedData) ||
               iid == __uuidof(ID3D12DeviceRemovedExtendedData1) || iid == __uuidof(ID3D12DeviceRemovedExtendedData2);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    HRESULT STDMETHODCALLTYPE GetAutoBreadcrumbsOutput(D3D12_DRED_AUTO_BREADCRUMBS_OUTPUT* /*pOutput*/) override
    {
        notImplemented("ID3D12DeviceRemovedExtendedData::GetAutoBreadcrumbsOutput");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPageFaultAllocationOutput(D3D12_DRED_PAGE_FAULT_OUTPUT* /*pOutput*/) override
    {
        notImplemented("ID3D12DeviceRemovedExtendedData::GetPageFaultAllocationOutput");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetAutoBreadcrumbsOutput1(D3D12_DRED_AUTO_BREADCRUMBS_OUTPUT1* /*pOutput*/) override
    {
        notImplemented("ID3D12DeviceRemovedExtendedData1::GetAutoBreadcrumbsOutput1");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPageFaultAllocationOutput1(D3D12_DRED_PAGE_FAULT_OUTPUT1* /*pOutput*/) override
    {
        notImplemented("ID3D12DeviceRemovedExtendedData1::GetPageFaultAllocationOutput1");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPageFaultAllocationOutput2(D3D12_DRED_PAGE_FAULT_OUTPUT2* /*pOutput*/) override
    {
        notImplemented("ID3D12DeviceRemovedExtendedData2::GetPageFaultAllocationOutput2");
        return E_NOTIMPL;
    }
    D3D12_DRED_DEVICE_STATE STDMETHODCALLTYPE GetDeviceState() override
    {
        notImplemented("ID3D12DeviceRemovedExtendedData2::GetDeviceState");
        return D3D12_DRED_DEVICE_STATE{};
    }
};

class Debug1Stubs : public ID3D12Debug1 {
public:
    using Interface = ID3D12Debug1;
    static bool answers(REFIID iid)
    {
        return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12Debug) || iid == __uuidof(ID3D12Debug1);
    }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    void STDMETHODCALLTYPE EnableDebugLayer() override { notImplemented("ID3D12Debug1::EnableDebugLayer"); }
    void STDMETHODCALLTYPE SetEnableGPUBasedValidation(BOOL /*Enable*/) override
    {
        notImplemented("ID3D12Debug1::SetEnableGPUBasedValidation");
    }
    void STDMETHODCALLTYPE SetEnableSynchronizedCommandQueueValidation(BOOL /*Enable*/) override
    {
        notImplemented("ID3D12Debug1::SetEnableSynchronizedCommandQueueValidation");
    }
};

class DeviceConfigurationStubs : public ID3D12DeviceConfiguration {
public:
    using Interface = ID3D12DeviceConfiguration;
    static bool answers(REFIID iid) { return iid == __uuidof(IUnknown) || iid == __uuidof(ID3D12DeviceConfiguration); }

protected:
    virtual void notImplemented(const char* method) = 0;

public:
    D3D12_DEVICE_CONFIGURATION_DESC STDMETHODCALLTYPE GetDesc() override
    {
        notImplemented("ID3D12DeviceConfiguration::GetDesc");
        return D3D12_DEVICE_CONFIGURATION_DESC{};
    }
    HRESULT STDMETHODCALLTYPE GetEnabledExperimentalFeatures(GUID* /*pGuids*/, UINT /*NumGuids*/) override
    {
        notImplemented("ID3D12DeviceConfiguration::GetEnabledExperimentalFeatures");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SerializeVersionedRootSignature(const D3D12_VERSIONED_ROOT_SIGNATURE_DESC* /*pDesc*/,
                                                              _COM_Outptr_ ID3DBlob** /*ppResult*/,
                                                              ID3DBlob** /*ppError*/) override
    {
        notImplemented("ID3D12DeviceConfiguration::SerializeVersionedRootSignature");
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateVersionedRootSignatureDeserializer(const void* /*pBlob*/, SIZE_T /*Size*/,
                                                                       REFIID /*riid*/,
                                                                       _COM_Outptr_ void** /*ppvDeserializer*/) override
    {
        notImplemented("ID3D12DeviceConfiguration::CreateVersionedRootSignatureDeserializer");
        return E_NOTIMPL;
    }
};

} // namespace qv::plat::gfx
