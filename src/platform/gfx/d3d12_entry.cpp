#include "platform/gfx/d3d12_entry.h"

#include "platform/gfx/d3d12_device.h"

namespace qv::plat::gfx {

HRESULT D3d12Entry::getDebugInterface(REFIID iid, void** out) const
{
    return getDebugInterface12(config_, iid, out);
}

Result D3d12Entry::createFactory(bool debug, Ref<DxgiFactory>& out) const
{
    out.reset();
    std::string reason;
    const Result refused = config_.script->check({debug ? "CreateDXGIFactory2 debug" : "CreateDXGIFactory2"}, reason);
    if (failed(refused))
        return refused;
    out = DxgiFactory::create(setup_);
    return Result::Ok;
}

HRESULT D3d12Entry::createDevice(DxgiAdapter* adapter, D3D_FEATURE_LEVEL minimum, REFIID iid, void** out) const
{
    const DxgiAdapterDesc& desc = adapter ? adapter->desc() : setup_.adapter;
    // Every software device reaches feature level 12_1.
    if (!desc.direct3d12 || minimum > D3D_FEATURE_LEVEL_12_1) {
        if (out)
            *out = nullptr;
        return HRESULT(Result::Unsupported);
    }
    D3d12Config config = config_;
    config.adapter.description = desc.description;
    config.adapter.vendorId = desc.vendorId;
    config.adapter.dedicatedVideoMemory = desc.dedicatedVideoMemory;
    config.adapter.luidLow = uint32_t(desc.luid);
    config.adapter.luidHigh = int32_t(desc.luid >> 32);
    config.adapter.memory = desc.memory;
    return createDevice12(config, iid, out);
}

} // namespace qv::plat::gfx
