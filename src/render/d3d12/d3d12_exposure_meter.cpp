#include "render/d3d12/d3d12_exposure_meter.h"

#include "render/d3d12/d3d12_gpu.h"

namespace qv {

bool D3D12ExposureMeter::ensure(D3D12Gpu& gpu)
{
    if (tried)
        return made;
    tried = true;
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    desc.renderTarget = true;
    desc.shaderView = true;
    if (!gpu.device() || !gpu.createCommittedTexture(desc, target, nullptr))
        return false;
    const D3D12_RESOURCE_DESC resource = target.resource->GetDesc();
    gpu.device()->GetCopyableFootprints(&resource, 0, 1, 0, &footprint, nullptr, nullptr, &totalBytes);
    for (D3D12HostBuffer& buffer : readbacks) {
        buffer = gpu.createReadbackBuffer(totalBytes, nullptr);
        if (!buffer.resource)
            return false;
    }
    made = true;
    return true;
}

} // namespace qv
