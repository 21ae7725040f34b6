#pragma once
// A software Direct3D 12 device for tests, with one direct queue, a fence, an allocator
// and an open list, and helpers that make buffers and textures and run the list to the
// end.

#include "platform/gfx/d3d12_buffer_desc.h"
#include "platform/gfx/d3d12_device.h"
#include "platform/gfx/d3d12_root_signature.h"

#include <gtest/gtest.h>
#include <wsl/wrladapter.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace qv::plat::gfx::test {

using Microsoft::WRL::ComPtr;

inline D3D12_RESOURCE_DESC1 textureDesc12(uint32_t width, uint32_t height, DXGI_FORMAT format, uint16_t levels = 1,
                                          D3D12_RESOURCE_FLAGS flags = D3D12_RESOURCE_FLAG_NONE, uint32_t samples = 1)
{
    D3D12_RESOURCE_DESC1 d{};
    d.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    d.Width = width;
    d.Height = height;
    d.DepthOrArraySize = 1;
    d.MipLevels = levels;
    d.Format = format;
    d.SampleDesc.Count = samples;
    d.Flags = flags;
    return d;
}

// A volume of `depth` slices of one level.
inline D3D12_RESOURCE_DESC1 volumeDesc12(uint32_t width, uint32_t height, uint16_t depth, DXGI_FORMAT format,
                                         D3D12_RESOURCE_FLAGS flags)
{
    D3D12_RESOURCE_DESC1 d = textureDesc12(width, height, format, 1, flags);
    d.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE3D;
    d.DepthOrArraySize = depth;
    return d;
}

// The serialised bytes of a root signature with the parameters given (none by default).
inline std::vector<uint8_t> rootBlob(const std::vector<D3D12_ROOT_PARAMETER1>& parameters = {})
{
    D3D12_VERSIONED_ROOT_SIGNATURE_DESC desc{};
    desc.Version = D3D_ROOT_SIGNATURE_VERSION_1_1;
    desc.Desc_1_1 = {UINT(parameters.size()), parameters.data(), 0, nullptr, D3D12_ROOT_SIGNATURE_FLAG_NONE};
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(serializeRootSignature(desc, bytes, error)) << error;
    return bytes;
}

inline D3D12_RESOURCE_DESC narrowDesc(const D3D12_RESOURCE_DESC1& d)
{
    D3D12_RESOURCE_DESC out{};
    std::memcpy(&out, &d, sizeof out); // the first fields of the wider description are the same
    return out;
}

// One subobject of a stream as callers lay it out: the type, then the description, the
// whole aligned to a pointer.
template <D3D12_PIPELINE_STATE_SUBOBJECT_TYPE Type, class Inner>
struct alignas(void*) Subobject {
    D3D12_PIPELINE_STATE_SUBOBJECT_TYPE type = Type;
    Inner inner{};
};

class D3d12Rig {
public:
    explicit D3d12Rig(const D3d12Config& config = {}) : config_(config)
    {
        EXPECT_EQ(createDevice12(config_, IID_PPV_ARGS(&device)), S_OK);
        const D3D12_COMMAND_QUEUE_DESC queueDesc{D3D12_COMMAND_LIST_TYPE_DIRECT, 0, D3D12_COMMAND_QUEUE_FLAG_NONE, 0};
        EXPECT_EQ(device->CreateCommandQueue(&queueDesc, IID_PPV_ARGS(&queue)), S_OK);
        EXPECT_EQ(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(&fence)), S_OK);
        EXPECT_EQ(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(&allocator)), S_OK);
        EXPECT_EQ(device->CreateCommandList1(0, D3D12_COMMAND_LIST_TYPE_DIRECT, D3D12_COMMAND_LIST_FLAG_NONE,
                                             IID_PPV_ARGS(&list)),
                  S_OK);
        EXPECT_EQ(list->Reset(allocator.Get(), nullptr), S_OK);
    }

    D3d12Device& soft() { return *static_cast<D3d12Device*>(device.Get()); }
    const D3d12Config& config() const { return config_; }

    ComPtr<ID3D12Resource> buffer(D3D12_HEAP_TYPE heap, uint64_t bytes,
                                  D3D12_RESOURCE_FLAGS flags = D3D12_RESOURCE_FLAG_NONE)
    {
        return make(heap, bufferDesc(bytes, flags), D3D12_BARRIER_LAYOUT_UNDEFINED);
    }
    ComPtr<ID3D12Resource> make(D3D12_HEAP_TYPE heap, const D3D12_RESOURCE_DESC1& desc, D3D12_BARRIER_LAYOUT layout)
    {
        const D3D12_HEAP_PROPERTIES properties{heap, D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
        ComPtr<ID3D12Resource> out;
        EXPECT_EQ(device->CreateCommittedResource3(&properties, D3D12_HEAP_FLAG_NONE, &desc, layout, nullptr, nullptr,
                                                   0, nullptr, IID_PPV_ARGS(&out)),
                  S_OK);
        return out;
    }
    ComPtr<ID3D12RootSignature> emptyRoot()
    {
        const std::vector<uint8_t> bytes = rootBlob();
        ComPtr<ID3D12RootSignature> out;
        EXPECT_EQ(device->CreateRootSignature(0, bytes.data(), bytes.size(), IID_PPV_ARGS(&out)), S_OK);
        return out;
    }
    // A pipeline whose program is placeholder bytes: enough for a device that only records.
    ComPtr<ID3D12PipelineState> placeholderPipeline(bool compute, ID3D12RootSignature* root)
    {
        static const uint8_t program[] = {1, 2, 3, 4};
        ComPtr<ID3D12PipelineState> out;
        if (compute) {
            D3D12_COMPUTE_PIPELINE_STATE_DESC desc{};
            desc.pRootSignature = root;
            desc.CS = {program, sizeof program};
            EXPECT_EQ(device->CreateComputePipelineState(&desc, IID_PPV_ARGS(&out)), S_OK);
        } else {
            D3D12_GRAPHICS_PIPELINE_STATE_DESC desc{};
            desc.pRootSignature = root;
            desc.VS = {program, sizeof program};
            EXPECT_EQ(device->CreateGraphicsPipelineState(&desc, IID_PPV_ARGS(&out)), S_OK);
        }
        return out;
    }
    void write(ID3D12Resource* resource, const void* data, size_t bytes, size_t at = 0)
    {
        void* mapped = nullptr;
        ASSERT_EQ(resource->Map(0, nullptr, &mapped), S_OK);
        std::memcpy(static_cast<uint8_t*>(mapped) + at, data, bytes);
        resource->Unmap(0, nullptr);
    }
    std::vector<uint8_t> read(ID3D12Resource* resource, size_t bytes, size_t at = 0)
    {
        void* mapped = nullptr;
        EXPECT_EQ(resource->Map(0, nullptr, &mapped), S_OK);
        std::vector<uint8_t> out(bytes);
        if (mapped)
            std::memcpy(out.data(), static_cast<uint8_t*>(mapped) + at, bytes);
        resource->Unmap(0, nullptr);
        return out;
    }
    // Closes and executes the list, waits for the fence, and opens the list again.
    void run()
    {
        ASSERT_EQ(list->Close(), S_OK);
        ID3D12CommandList* lists[] = {list.Get()};
        queue->ExecuteCommandLists(1, lists);
        ASSERT_EQ(queue->Signal(fence.Get(), ++fenceValue), S_OK);
        ASSERT_EQ(fence->SetEventOnCompletion(fenceValue, nullptr), S_OK);
        ASSERT_EQ(allocator->Reset(), S_OK);
        ASSERT_EQ(list->Reset(allocator.Get(), nullptr), S_OK);
    }
    // Clears a texture that waits in the PRESENT state (a swap chain's buffer) through a
    // render-target view made at `view`, leaves it in PRESENT again, and runs the list.
    void clearPresentable(ID3D12Resource* target, D3D12_CPU_DESCRIPTOR_HANDLE view, const float colour[4])
    {
        device->CreateRenderTargetView(target, nullptr, view);
        D3D12_RESOURCE_BARRIER barrier{};
        barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
        barrier.Transition = {target, 0, D3D12_RESOURCE_STATE_PRESENT, D3D12_RESOURCE_STATE_RENDER_TARGET};
        list->ResourceBarrier(1, &barrier);
        list->ClearRenderTargetView(view, colour, 0, nullptr);
        std::swap(barrier.Transition.StateBefore, barrier.Transition.StateAfter);
        list->ResourceBarrier(1, &barrier);
        run();
    }
    bool saidSomething(const std::string& words)
    {
        for (const std::string& m : soft().messages())
            if (m.find(words) != std::string::npos)
                return true;
        return false;
    }

    ComPtr<ID3D12Device10> device;
    ComPtr<ID3D12CommandQueue> queue;
    ComPtr<ID3D12Fence> fence;
    ComPtr<ID3D12CommandAllocator> allocator;
    ComPtr<ID3D12GraphicsCommandList7> list;
    uint64_t fenceValue = 0;

private:
    D3d12Config config_;
};

} // namespace qv::plat::gfx::test
