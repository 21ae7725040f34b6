// The picture the host interface shows the game in when it draws the game inside itself:
// the frame is scanned out into it, and the interface draws it as an image through a view
// of the frame's view ring.
#include "render/d3d12/d3d12_impl.h"

namespace qv {

D3D12Texture& D3D12Renderer::Impl::scanOutTarget(D3D12Texture& back)
{
    // Without the interface picture the frame goes to the back buffer.
    D3D12Texture* picture = hostInterface.ensureInterfacePicture(gpu);
    return picture ? *picture : back;
}

bool D3D12Renderer::Impl::overlayTarget(void** target, uint32_t* width, uint32_t* height)
{
    const D3D12Texture& picture = hostInterface.madePicture();
    if (!picture.resource || picture.shaderViewSlot == 0 || !gpu.listOpen())
        return false;
    D3D12_CPU_DESCRIPTOR_HANDLE cpu{};
    D3D12_GPU_DESCRIPTOR_HANDLE gpuHandle{};
    if (!gpu.allocRingViews(1, &cpu, &gpuHandle))
        return false;
    gpu.device()->CopyDescriptorsSimple(1, cpu, gpu.viewHandle(picture.shaderViewSlot),
                                        D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    if (target)
        *target = reinterpret_cast<void*>(uintptr_t(gpuHandle.ptr));
    if (width)
        *width = picture.width;
    if (height)
        *height = picture.height;
    return true;
}

} // namespace qv
