// The picture the host interface shows the game in when it draws the game inside itself:
// the frame is scanned out into it, and the interface draws it as an image through a view
// of the frame's view ring.
#include "render/d3d12/d3d12_impl.h"

namespace qv {

bool D3D12Renderer::Impl::ensureInterfacePicture(uint32_t width, uint32_t height)
{
    if (interfacePicture.resource && interfacePicture.width == width && interfacePicture.height == height)
        return true;
    interfacePicture = D3D12Texture();
    static constexpr float kOpaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = DXGI_FORMAT_B8G8R8A8_UNORM; // the back buffer's
    desc.renderTarget = true;
    desc.shaderView = true;
    desc.clearColour = kOpaqueBlack;
    return gpu.createCommittedTexture(desc, interfacePicture, nullptr);
}

D3D12Texture& D3D12Renderer::Impl::scanOutTarget(D3D12Texture& back)
{
    if (!hostUiInside || referenceWidth == 0 || referenceHeight == 0)
        return back;
    // Without the interface picture the frame goes to the back buffer.
    return ensureInterfacePicture(referenceWidth, referenceHeight) ? interfacePicture : back;
}

bool D3D12Renderer::Impl::overlayTarget(void** target, uint32_t* width, uint32_t* height)
{
    if (!interfacePicture.resource || interfacePicture.shaderViewSlot == 0 || !gpu.listOpen())
        return false;
    D3D12_CPU_DESCRIPTOR_HANDLE cpu{};
    D3D12_GPU_DESCRIPTOR_HANDLE gpuHandle{};
    if (!gpu.allocRingViews(1, &cpu, &gpuHandle))
        return false;
    gpu.device()->CopyDescriptorsSimple(1, cpu, gpu.viewHandle(interfacePicture.shaderViewSlot),
                                        D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
    if (target)
        *target = reinterpret_cast<void*>(uintptr_t(gpuHandle.ptr));
    if (width)
        *width = interfacePicture.width;
    if (height)
        *height = interfacePicture.height;
    return true;
}

} // namespace qv
