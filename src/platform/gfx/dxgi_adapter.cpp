#include "platform/gfx/dxgi_adapter.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/dxgi_swap_chain.h"
#include "platform/gfx/dxgi_swap_chain12.h"
#include "platform/log.h"

#include <cstdio>

namespace qv::plat::gfx {

Ref<DxgiFactory> DxgiFactory::create(const DxgiSetup& setup)
{
    return Ref<DxgiFactory>::adopt(new DxgiFactory(setup));
}

DxgiFactory::DxgiFactory(const DxgiSetup& setup)
    : RefCounted(std::make_shared<ObjectTally>()), setup_(setup), script_(std::make_shared<FailureScript>())
{}

Result DxgiFactory::enumAdapters(uint32_t index, Ref<DxgiAdapter>& out)
{
    out.reset();
    const DxgiAdapterDesc* desc = index == 0                                ? &setup_.adapter
                                  : index == 1 && setup_.performanceAdapter ? &*setup_.performanceAdapter
                                                                            : nullptr;
    if (!desc)
        return Result::NotFound;
    out = Ref<DxgiAdapter>::adopt(new DxgiAdapter(Ref<DxgiFactory>::share(this), *desc));
    return Result::Ok;
}

Result DxgiFactory::enumAdapterByGpuPreference(uint32_t index, DxgiGpuPreference preference, Ref<DxgiAdapter>& out)
{
    if (preference != DxgiGpuPreference::HighPerformance || !setup_.performanceAdapter || index > 1)
        return enumAdapters(index, out);
    return enumAdapters(1 - index, out);
}

Result DxgiFactory::enumAdapterByLuid(uint64_t luid, Ref<DxgiAdapter>& out)
{
    for (uint32_t index = 0; succeeded(enumAdapters(index, out)); ++index)
        if (out->desc().luid == luid)
            return Result::Ok;
    out.reset();
    return Result::NotFound;
}

Result DxgiFactory::createSwapChain(D3d11Device& device, const DxgiSwapChainDesc& desc, Window& window,
                                    Ref<DxgiSwapChain>& out)
{
    out.reset();
    std::string reason;
    Result code = script_->check({"createSwapChain", desc.format, desc.sampleCount, 0}, reason);
    if (succeeded(code))
        code = DxgiSwapChain::make(Ref<DxgiFactory>::share(this), device, desc, window, out, reason);
    if (failed(code))
        logLine("dxgi", "createSwapChain: %s (%s)", reason.c_str(), resultText(code).c_str());
    return code;
}

Result DxgiFactory::createSwapChainForQueue(ID3D12CommandQueue* queue, const DxgiSwapChainDesc& desc, Window& window,
                                            Ref<DxgiSwapChain12>& out)
{
    out.reset();
    std::string reason;
    Result code = Result::InvalidCall;
    if (!queue)
        reason = "there is no queue";
    else
        code = script_->check({"createSwapChain", desc.format, desc.sampleCount, 0}, reason);
    if (succeeded(code))
        code = DxgiSwapChain12::make(Ref<DxgiFactory>::share(this), *static_cast<D3d12CommandQueue*>(queue), desc,
                                     window, out, reason);
    if (failed(code))
        logLine("dxgi", "createSwapChainForQueue: %s (%s)", reason.c_str(), resultText(code).c_str());
    return code;
}

DxgiAdapter::DxgiAdapter(Ref<DxgiFactory> factory, const DxgiAdapterDesc& desc)
    : RefCounted(factory->tally()), factory_(std::move(factory)), desc_(desc)
{}

Result DxgiAdapter::getParent(Ref<DxgiFactory>& out)
{
    out.reset();
    std::string reason;
    const Result code = factory_->script().check({"getParent"}, reason);
    if (succeeded(code))
        out = factory_;
    return code;
}

Result DxgiAdapter::enumOutputs(uint32_t index, Ref<DxgiOutput>& out)
{
    out.reset();
    const auto& outputs = factory_->setup().outputs;
    if (index >= outputs.size())
        return Result::NotFound;
    out = Ref<DxgiOutput>::adopt(new DxgiOutput(tally(), outputs[index]));
    return Result::Ok;
}

Result DxgiAdapter::queryVideoMemoryInfo(uint32_t node, MemorySegment segment, VideoMemoryInfo& out)
{
    out = {};
    if (!factory_->setup().videoMemoryQuery)
        return Result::NoInterface;
    if (node != 0)
        return Result::InvalidCall;
    // Without a device's work running on it, the adapter tells its described memory.
    const uint64_t described = segment == MemorySegment::Local ? desc_.dedicatedVideoMemory : desc_.sharedSystemMemory;
    out = desc_.memory->query(segment, described);
    return Result::Ok;
}

Result DxgiAdapter::createD3d11Device(Ref<D3d11Device>& device, Ref<D3d11Context>& context)
{
    device.reset();
    context.reset();
    std::string reason;
    const Result code = factory_->script().check({"createD3d11Device"}, reason);
    if (failed(code)) {
        logLine("d3d11", "createD3d11Device: %s", reason.c_str());
        return code;
    }
    auto shared = std::make_shared<D3d11Shared>(tally(), factory_->sharedScript());
    device = Ref<D3d11Device>::adopt(new D3d11Device(shared, Ref<DxgiAdapter>::share(this)));
    context = device->immediateContext();
    return Result::Ok;
}

Result DxgiAdapter::createD3d11DeviceAndSwapChain(const DxgiSwapChainDesc& desc, Window& window,
                                                  Ref<DxgiSwapChain>& chain, Ref<D3d11Device>& device,
                                                  Ref<D3d11Context>& context)
{
    chain.reset();
    const Result made = createD3d11Device(device, context);
    if (failed(made))
        return made;
    const Result code = factory_->createSwapChain(*device, desc, window, chain);
    if (failed(code)) {
        context.reset();
        device.reset();
    }
    return code;
}

} // namespace qv::plat::gfx
