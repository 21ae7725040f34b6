#pragma once
// The DXGI stand-in's factory, its one software adapter and the adapter's outputs. The
// adapter makes Direct3D 11 devices; the factory makes swap chains over the host window.
// Everything made from one factory counts in one tally, so a test can see that all of
// it was released.

#include "platform/gfx/d3d11_shared.h"
#include "platform/gfx/d3d12_api.h"
#include "platform/gfx/dxgi_types.h"
#include "platform/gfx/failure_script.h"
#include "platform/gfx/ref_counted.h"
#include "platform/gfx/result.h"

#include <memory>

namespace qv::plat::gfx {

class D3d11Context;
class D3d11Device;
class DxgiAdapter;
class DxgiSwapChain;
class DxgiSwapChain12;

class DxgiFactory : public RefCounted {
public:
    static Ref<DxgiFactory> create(const DxgiSetup& setup = {});

    // The adapter at index 0, the performance adapter (when there is one) at 1; NotFound
    // past them. The high-performance preference has the performance adapter first.
    Result enumAdapters(uint32_t index, Ref<DxgiAdapter>& out);
    Result enumAdapterByGpuPreference(uint32_t index, DxgiGpuPreference preference, Ref<DxgiAdapter>& out);
    Result enumAdapterByLuid(uint64_t luid, Ref<DxgiAdapter>& out);
    // Whether presents may tear (the allow-tearing feature).
    bool supportsTearing() const { return setup_.tearing; }
    // A flip-model chain over the window, its buffers made on the device.
    Result createSwapChain(D3d11Device& device, const DxgiSwapChainDesc& desc, Window& window, Ref<DxgiSwapChain>& out);
    // A flip-model chain over the window that a Direct3D 12 direct queue presents from,
    // its buffers made on the queue's device (refused like createSwapChain, by that name).
    Result createSwapChainForQueue(ID3D12CommandQueue* queue, const DxgiSwapChainDesc& desc, Window& window,
                                   Ref<DxgiSwapChain12>& out);

    const DxgiSetup& setup() const { return setup_; }
    // Refusals of the factory's own calls ("createD3d11Device", "createSwapChain",
    // "resizeBuffers") and of what the devices it made are asked.
    FailureScript& script() { return *script_; }
    const std::shared_ptr<FailureScript>& sharedScript() const { return script_; }

private:
    explicit DxgiFactory(const DxgiSetup& setup);

    DxgiSetup setup_;
    std::shared_ptr<FailureScript> script_;
};

class DxgiOutput : public RefCounted {
public:
    DxgiOutput(std::shared_ptr<ObjectTally> tally, const DxgiOutputDesc& desc)
        : RefCounted(std::move(tally)), desc_(desc)
    {}
    const DxgiOutputDesc& desc() const { return desc_; }

private:
    DxgiOutputDesc desc_;
};

class DxgiAdapter : public RefCounted {
public:
    DxgiAdapter(Ref<DxgiFactory> factory, const DxgiAdapterDesc& desc);

    const DxgiAdapterDesc& desc() const { return desc_; }
    Result enumOutputs(uint32_t index, Ref<DxgiOutput>& out);
    Ref<DxgiFactory> factory() const { return factory_; }
    // The factory that made the adapter, asked as its parent object; the factory's script
    // may refuse it ("getParent").
    Result getParent(Ref<DxgiFactory>& out);

    // DXGI 1.4's video memory query of node 0: the budget and use of the adapter's own
    // memory or the system's. NoInterface for an adapter of an older DXGI, InvalidCall for
    // another node.
    Result queryVideoMemoryInfo(uint32_t node, MemorySegment segment, VideoMemoryInfo& out);

    // A Direct3D 11 device at feature level 11_0 with its immediate context.
    Result createD3d11Device(Ref<D3d11Device>& device, Ref<D3d11Context>& context);
    // The device, its context and a first swap chain over the window, made together.
    Result createD3d11DeviceAndSwapChain(const DxgiSwapChainDesc& desc, Window& window, Ref<DxgiSwapChain>& chain,
                                         Ref<D3d11Device>& device, Ref<D3d11Context>& context);

private:
    Ref<DxgiFactory> factory_;
    DxgiAdapterDesc desc_;
};

} // namespace qv::plat::gfx
