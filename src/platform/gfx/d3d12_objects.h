#pragma once
// The Direct3D 12 stand-in's descriptor heaps (with the descriptors written into them)
// and the objects it keeps as they were given: root signatures, pipeline states (the
// graphics and compute descriptions, or the stream form's bytes, with copies of all they
// point to), command signatures and query heaps.

#include "platform/gfx/d3d12_com.h"
#include "platform/gfx/d3d12_pipeline_keep.h"
#include "platform/gfx/d3d12_root_signature.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace qv::plat::gfx {

class D3d12Device;
class D3d12Resource;

// One descriptor as the device writes it into a heap: plain bytes, copied as they are by
// CopyDescriptors. It names its resource without holding it, as the real ones do. A heap
// of a million of them is the shader-visible one's size, so a slot is kept small: a view
// and a sampler share its bytes, a texture view's subresources and a buffer view's
// elements do too, and an empty slot is all zeros.
union D3d12Descriptor {
    enum class Kind : uint8_t {
        Empty,
        ConstantBuffer,
        ShaderResource,
        UnorderedAccess,
        RenderTarget,
        DepthStencil,
        Sampler
    };
    // A constant buffer's, shader-resource, read-write, render-target or depth-stencil view.
    struct View {
        Kind kind;
        uint8_t flags;       // a buffer view's flags, or a depth view's read-only flags
        uint16_t formatCode; // the view's DXGI_FORMAT (UINT16_MAX for one past every known format)
        uint32_t stride;     // a structured buffer's element; 0 for typed or raw views
        D3d12Resource* resource;
        // Of a texture's view: its subresources.
        struct Texture {
            uint32_t mip;
            uint32_t firstSlice;
            uint32_t slices;
            uint32_t mips; // a shader-resource view's levels from `mip` on (UINT_MAX: every one)
            bool cube;     // a shader-resource view of a cube's or cube array's faces
        };
        // Of a buffer's view, or a constant buffer's.
        struct Buffer {
            uint64_t first;          // a constant buffer's address, or a buffer view's first element
            uint64_t count;          // a constant buffer's bytes, or a buffer view's elements
            uint64_t counterAddress; // a read-write view's counter (its four bytes there); 0 for none
        };
        // A buffer's part when the resource is a buffer (a constant buffer's always, an
        // acceleration structure's too), else a texture's; a null view's is never read.
        union {
            Texture texture;
            Buffer buffer;
        };

        DXGI_FORMAT format() const { return DXGI_FORMAT(formatCode); }
        void setFormat(DXGI_FORMAT format) { formatCode = uint16_t(std::min<uint32_t>(format, UINT16_MAX)); }
    };
    // A sampler's description in the narrowest fields that keep what the executor reads of
    // it: an address mode or comparison outside the known ones stays outside them.
    struct Sampler {
        Kind kind;
        uint8_t address[3];
        uint16_t filter; // the filter's bits all lie in these
        uint8_t comparison;
        uint32_t anisotropy;
        float mipLodBias;
        float border[4];
        float minLod;
        float maxLod;

        static Sampler of(const D3D12_SAMPLER_DESC& desc);
        D3D12_SAMPLER_DESC desc() const;
    };

    View view;
    Sampler sampler;

    // Both forms begin with it.
    Kind kind() const { return view.kind; }
};
static_assert(sizeof(D3d12Descriptor) == 40);

// The descriptor a CPU handle points at.
inline D3d12Descriptor* descriptorAt(D3D12_CPU_DESCRIPTOR_HANDLE handle)
{
    return reinterpret_cast<D3d12Descriptor*>(handle.ptr);
}

// The view a CPU handle of a view heap points at.
inline D3d12Descriptor::View* viewAt(D3D12_CPU_DESCRIPTOR_HANDLE handle)
{
    D3d12Descriptor* slot = descriptorAt(handle);
    return slot ? &slot->view : nullptr;
}

class D3d12DescriptorHeap : public D3d12Child<DescriptorHeapStubs, D3d12Device> {
public:
    static constexpr uint32_t kIncrement = sizeof(D3d12Descriptor);
    // The most descriptors a heap holds: the size of the largest shader-visible view heap of
    // the binding tiers. Its slots are memory of ours, so a larger count is refused as memory
    // the device does not have.
    static constexpr uint32_t kMostDescriptors = 1'000'000;

    D3d12DescriptorHeap(D3d12Device& device, const D3D12_DESCRIPTOR_HEAP_DESC& desc);
    ~D3d12DescriptorHeap() override;
    D3D12_DESCRIPTOR_HEAP_DESC STDMETHODCALLTYPE GetDesc() override { return desc_; }
    D3D12_CPU_DESCRIPTOR_HANDLE STDMETHODCALLTYPE GetCPUDescriptorHandleForHeapStart() override;
    // Zero for a heap the shaders cannot see.
    D3D12_GPU_DESCRIPTOR_HANDLE STDMETHODCALLTYPE GetGPUDescriptorHandleForHeapStart() override;
    // The descriptor at a GPU handle and the `index`-th after it; null when that lies
    // outside the heap, or the heap is not shader-visible.
    const D3d12Descriptor* atGpu(uint64_t handle, uint64_t index) const;

private:
    struct FreeSlots {
        size_t bytes;
        void operator()(uint8_t* slots) const;
    };
    D3D12_DESCRIPTOR_HEAP_DESC desc_;
    // Zeroed by the system as pages are first touched: the slots a heap never uses cost nothing.
    std::unique_ptr<uint8_t, FreeSlots> slots_;
    uint64_t gpuStart_ = 0;
};

class D3d12RootSignature : public D3d12Child<RootSignatureStubs, D3d12Device> {
public:
    // The layout is what the blob's bytes read as.
    D3d12RootSignature(D3d12Device& device, const void* blob, size_t size, std::unique_ptr<D3d12RootLayout> layout);
    const std::vector<uint8_t>& blob() const { return blob_; }
    const D3d12RootLayout& layout() const { return *layout_; }
    // The signature's number in its device, never given twice: what caches of the executor
    // know it by.
    uint64_t id() const { return id_; }

private:
    uint64_t id_;
    std::vector<uint8_t> blob_;
    std::unique_ptr<D3d12RootLayout> layout_;
};

class D3d12PipelineState : public D3d12Child<PipelineStateStubs, D3d12Device> {
public:
    enum class Form : uint8_t { Graphics, Compute, Stream };
    D3d12PipelineState(D3d12Device& device, const D3D12_GRAPHICS_PIPELINE_STATE_DESC& desc);
    D3d12PipelineState(D3d12Device& device, const D3D12_COMPUTE_PIPELINE_STATE_DESC& desc);
    // The stream's subobjects as readPipelineStream found them.
    D3d12PipelineState(D3d12Device& device, const D3D12_PIPELINE_STATE_STREAM_DESC& desc,
                       const std::vector<PipelineSubobject>& subobjects);

    Form form() const { return form_; }
    // The state's number in its device, never given twice: what caches of the executor know
    // it by.
    uint64_t id() const { return id_; }
    // Whether it dispatches (a compute program) rather than draws.
    bool isCompute() const { return computeProgram().BytecodeLength != 0; }
    // The compute program, in either form; empty for a graphics pipeline.
    D3D12_SHADER_BYTECODE computeProgram() const;
    // The description as given, its pointers turned to copies kept here (programs(), input
    // elements with their semantic names, stream-output declarations); a cached pipeline is
    // dropped, and the graphics form's stream output too. A stream's graphics subobjects
    // make one (graphicsOfStream).
    const D3D12_GRAPHICS_PIPELINE_STATE_DESC& graphics() const { return graphics_; }
    // What of a stream the graphics description leaves out; empty when nothing is.
    const std::string& undrawn() const { return undrawn_; }
    const D3D12_COMPUTE_PIPELINE_STATE_DESC& compute() const { return compute_; }
    const std::vector<uint8_t>& stream() const { return stream_; }
    const std::deque<std::vector<uint8_t>>& programs() const { return keep_.programs(); }

private:
    uint64_t id_;
    Form form_;
    D3D12_GRAPHICS_PIPELINE_STATE_DESC graphics_{};
    D3D12_COMPUTE_PIPELINE_STATE_DESC compute_{};
    std::vector<uint8_t> stream_;
    std::vector<PipelineSubobject> subobjects_;
    std::string undrawn_;
    PipelineKeep keep_;
};

class D3d12CommandSignature : public D3d12Child<CommandSignatureStubs, D3d12Device> {
public:
    D3d12CommandSignature(D3d12Device& device, const D3D12_COMMAND_SIGNATURE_DESC& desc, ID3D12RootSignature* root);
    uint32_t stride() const { return stride_; }
    const std::vector<D3D12_INDIRECT_ARGUMENT_DESC>& arguments() const { return arguments_; }
    ID3D12RootSignature* rootSignature() const { return root_; }

private:
    uint32_t stride_;
    std::vector<D3D12_INDIRECT_ARGUMENT_DESC> arguments_;
    ID3D12RootSignature* root_;
};

class D3d12QueryHeap : public D3d12Child<QueryHeapStubs, D3d12Device> {
public:
    D3d12QueryHeap(D3d12Device& device, const D3D12_QUERY_HEAP_DESC& desc);
    D3D12_QUERY_HEAP_TYPE type() const { return desc_.Type; }
    uint32_t count() const { return desc_.Count; }
    // The bytes one query's answer takes when resolved.
    uint32_t answerBytes() const;
    // Each query's answer, answerBytes() apiece.
    std::vector<uint8_t>& answers() { return answers_; }
    // Each timestamp query's ticket of the executor's clock, which answers it; 0 where its
    // answer lies in answers().
    std::vector<uint64_t>& tickets() { return tickets_; }

private:
    D3D12_QUERY_HEAP_DESC desc_;
    std::vector<uint8_t> answers_;
    std::vector<uint64_t> tickets_;
};

} // namespace qv::plat::gfx
