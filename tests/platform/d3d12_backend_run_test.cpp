// A run shaped like the Direct3D 12 backend's: the debug layer and removal data switched
// on, the device checked against the floor, one queue, fence and list, descriptor heaps,
// a root signature and the indirect-draw signature, uploads, a frame of barriers, clears,
// copies, draws and timestamps, then everything released: no object may outlive it.

#include "d3d12_fixture.h"

#include "platform/events.h"
#include "platform/gfx/d3d12_queue.h"

namespace qv::plat::gfx::test {
namespace {

TEST(D3D12BackendRunTest, AStartAFrameAndAStopReleaseEveryObject)
{
    D3d12Config config;
    config.allOptionalFeatures = true;
    {
        ComPtr<ID3D12Debug1> debug;
        ASSERT_EQ(getDebugInterface12(config, IID_PPV_ARGS(&debug)), S_OK);
        debug->EnableDebugLayer();
        debug->SetEnableGPUBasedValidation(TRUE);
        ComPtr<ID3D12DeviceRemovedExtendedDataSettings1> dred;
        ASSERT_EQ(getDebugInterface12(config, IID_PPV_ARGS(&dred)), S_OK);
        dred->SetAutoBreadcrumbsEnablement(D3D12_DRED_ENABLEMENT_FORCED_ON);
        dred->SetPageFaultEnablement(D3D12_DRED_ENABLEMENT_FORCED_ON);
        dred->SetBreadcrumbContextEnablement(D3D12_DRED_ENABLEMENT_FORCED_ON);
        EXPECT_TRUE(config.debug->gpuValidation);

        ComPtr<ID3D12Device10> device;
        ASSERT_EQ(createDevice12(config, IID_PPV_ARGS(&device)), S_OK);
        D3D12_FEATURE_DATA_SHADER_MODEL model{D3D_SHADER_MODEL_6_9};
        ASSERT_EQ(device->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &model, sizeof model), S_OK);
        EXPECT_GE(model.HighestShaderModel, D3D_SHADER_MODEL_6_6);

        ComPtr<ID3D12InfoQueue> info;
        ASSERT_EQ(device->QueryInterface(IID_PPV_ARGS(&info)), S_OK);
        info->SetBreakOnSeverity(D3D12_MESSAGE_SEVERITY_CORRUPTION, FALSE);
        info->SetBreakOnSeverity(D3D12_MESSAGE_SEVERITY_ERROR, FALSE);

        const D3D12_COMMAND_QUEUE_DESC queueDesc{D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
        ComPtr<ID3D12CommandQueue> queue;
        ASSERT_EQ(device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue)), S_OK);
        queue->SetName(L"qv direct");
        ComPtr<ID3D12Fence> fence;
        ASSERT_EQ(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), S_OK);
        Event fenceEvent(Event::Reset::automatic);
        ComPtr<ID3D12CommandAllocator> allocator;
        ASSERT_EQ(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)), S_OK);
        ComPtr<ID3D12GraphicsCommandList7> list;
        ASSERT_EQ(device->CreateCommandList1(0, D3D12_COMMAND_LIST_TYPE_DIRECT, D3D12_COMMAND_LIST_FLAG_NONE,
                                             IID_PPV_ARGS(&list)),
                  S_OK);

        const D3D12_DESCRIPTOR_HEAP_DESC viewDesc{D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 4096,
                                                  D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
        const D3D12_DESCRIPTOR_HEAP_DESC samplerDesc{D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER, 2048,
                                                     D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
        const D3D12_DESCRIPTOR_HEAP_DESC rtvDesc{D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 16, D3D12_DESCRIPTOR_HEAP_FLAG_NONE,
                                                 0};
        ComPtr<ID3D12DescriptorHeap> views, samplers, targets;
        ASSERT_EQ(device->CreateDescriptorHeap(&viewDesc, IID_PPV_ARGS(&views)), S_OK);
        ASSERT_EQ(device->CreateDescriptorHeap(&samplerDesc, IID_PPV_ARGS(&samplers)), S_OK);
        ASSERT_EQ(device->CreateDescriptorHeap(&rtvDesc, IID_PPV_ARGS(&targets)), S_OK);
        const std::vector<uint8_t> rootBytes = rootBlob();
        ComPtr<ID3D12RootSignature> root;
        ASSERT_EQ(device->CreateRootSignature(0, rootBytes.data(), rootBytes.size(), IID_PPV_ARGS(&root)), S_OK);
        D3D12_INDIRECT_ARGUMENT_DESC argument{};
        argument.Type = D3D12_INDIRECT_ARGUMENT_TYPE_DRAW_INDEXED;
        const D3D12_COMMAND_SIGNATURE_DESC signatureDesc{20, 1, &argument, 0};
        ComPtr<ID3D12CommandSignature> signature;
        ASSERT_EQ(device->CreateCommandSignature(&signatureDesc, nullptr, IID_PPV_ARGS(&signature)), S_OK);
        const uint8_t program[] = {1, 2, 3, 4};
        D3D12_GRAPHICS_PIPELINE_STATE_DESC pipelineDesc{};
        pipelineDesc.pRootSignature = root.Get();
        pipelineDesc.VS = {program, sizeof program};
        pipelineDesc.PS = {program, sizeof program};
        pipelineDesc.NumRenderTargets = 1;
        pipelineDesc.RTVFormats[0] = DXGI_FORMAT_R8G8B8A8_UNORM;
        pipelineDesc.SampleDesc.Count = 1;
        ComPtr<ID3D12PipelineState> pipeline;
        ASSERT_EQ(device->CreateGraphicsPipelineState(&pipelineDesc, IID_PPV_ARGS(&pipeline)), S_OK);
        const D3D12_QUERY_HEAP_DESC queryDesc{D3D12_QUERY_HEAP_TYPE_TIMESTAMP, 1440, 0};
        ComPtr<ID3D12QueryHeap> queries;
        ASSERT_EQ(device->CreateQueryHeap(&queryDesc, IID_PPV_ARGS(&queries)), S_OK);

        const D3D12_HEAP_PROPERTIES defaultHeap{D3D12_HEAP_TYPE_DEFAULT, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                                D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
        const D3D12_HEAP_PROPERTIES uploadHeap{D3D12_HEAP_TYPE_GPU_UPLOAD, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                               D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
        const D3D12_RESOURCE_DESC1 zeroDesc = bufferDesc(65536);
        ComPtr<ID3D12Resource> zeros, picture, timestamps;
        ASSERT_EQ(device->CreateCommittedResource3(&uploadHeap, D3D12_HEAP_FLAG_NONE, &zeroDesc,
                                                   D3D12_BARRIER_LAYOUT_UNDEFINED, nullptr, nullptr, 0, nullptr,
                                                   IID_PPV_ARGS(&zeros)),
                  S_OK);
        const D3D12_RESOURCE_DESC1 pictureDesc = textureDesc12(320, 240, DXGI_FORMAT_R8G8B8A8_UNORM, 1,
                                                               D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET);
        ASSERT_EQ(device->CreateCommittedResource3(&defaultHeap, D3D12_HEAP_FLAG_NONE, &pictureDesc,
                                                   D3D12_BARRIER_LAYOUT_UNDEFINED, nullptr, nullptr, 0, nullptr,
                                                   IID_PPV_ARGS(&picture)),
                  S_OK);
        const D3D12_HEAP_PROPERTIES readbackHeap{D3D12_HEAP_TYPE_READBACK, D3D12_CPU_PAGE_PROPERTY_UNKNOWN,
                                                 D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
        const D3D12_RESOURCE_DESC1 stampDesc = bufferDesc(1440 * 8);
        ASSERT_EQ(device->CreateCommittedResource3(&readbackHeap, D3D12_HEAP_FLAG_NONE, &stampDesc,
                                                   D3D12_BARRIER_LAYOUT_UNDEFINED, nullptr, nullptr, 0, nullptr,
                                                   IID_PPV_ARGS(&timestamps)),
                  S_OK);
        device->CreateRenderTargetView(picture.Get(), nullptr, targets->GetCPUDescriptorHandleForHeapStart());
        device->CreateShaderResourceView(picture.Get(), nullptr, views->GetCPUDescriptorHandleForHeapStart());

        // One frame, submitted twice as the backend's lists are.
        uint64_t lastSignaled = 0;
        for (int part = 0; part < 2; ++part) {
            ASSERT_EQ(allocator->Reset(), S_OK);
            ASSERT_EQ(list->Reset(allocator.Get(), nullptr), S_OK);
            ID3D12DescriptorHeap* heaps[] = {views.Get(), samplers.Get()};
            list->SetDescriptorHeaps(2, heaps);
            list->SetGraphicsRootSignature(root.Get());
            list->SetComputeRootSignature(root.Get());
            list->EndQuery(queries.Get(), D3D12_QUERY_TYPE_TIMESTAMP, part * 2);
            D3D12_TEXTURE_BARRIER toTarget{};
            toTarget.SyncBefore = D3D12_BARRIER_SYNC_NONE;
            toTarget.SyncAfter = D3D12_BARRIER_SYNC_RENDER_TARGET;
            toTarget.AccessBefore = D3D12_BARRIER_ACCESS_NO_ACCESS;
            toTarget.AccessAfter = D3D12_BARRIER_ACCESS_RENDER_TARGET;
            toTarget.LayoutBefore = D3D12_BARRIER_LAYOUT_UNDEFINED;
            toTarget.LayoutAfter = D3D12_BARRIER_LAYOUT_RENDER_TARGET;
            toTarget.pResource = picture.Get();
            toTarget.Subresources.IndexOrFirstMipLevel = 0xFFFFFFFFu;
            const D3D12_BARRIER_GROUP group{D3D12_BARRIER_TYPE_TEXTURE, 1, {}};
            D3D12_BARRIER_GROUP textureGroup = group;
            textureGroup.pTextureBarriers = &toTarget;
            list->Barrier(1, &textureGroup);
            const float colour[4] = {0.0f, 0.5f, 1.0f, 1.0f};
            list->ClearRenderTargetView(targets->GetCPUDescriptorHandleForHeapStart(), colour, 0, nullptr);
            const D3D12_CPU_DESCRIPTOR_HANDLE target = targets->GetCPUDescriptorHandleForHeapStart();
            list->OMSetRenderTargets(1, &target, FALSE, nullptr);
            list->SetPipelineState(pipeline.Get());
            list->SetGraphicsRootConstantBufferView(0, zeros->GetGPUVirtualAddress());
            list->DrawInstanced(4, 1, 0, 0);
            list->EndQuery(queries.Get(), D3D12_QUERY_TYPE_TIMESTAMP, part * 2 + 1);
            list->ResolveQueryData(queries.Get(), D3D12_QUERY_TYPE_TIMESTAMP, 0, 4, timestamps.Get(), 0);
            ASSERT_EQ(list->Close(), S_OK);
            ID3D12CommandList* lists[] = {list.Get()};
            queue->ExecuteCommandLists(1, lists);
            ASSERT_EQ(queue->Signal(fence.Get(), ++lastSignaled), S_OK);
        }
        ASSERT_EQ(fence->SetEventOnCompletion(lastSignaled, eventHandle(fenceEvent)), S_OK);
        EXPECT_TRUE(fenceEvent.wait());
        EXPECT_EQ(info->GetNumStoredMessages(), 0u);
        EXPECT_EQ(static_cast<D3d12Device*>(device.Get())->work().draws().total(), 2u);
    }
    EXPECT_EQ(config.tally->live(), 0);
    EXPECT_GT(config.tally->made(), 15u);
}

} // namespace
} // namespace qv::plat::gfx::test
