// The first steps of scan-out: the multi-sampled mirror resolved into the mirror, and the
// rectangle of the console's words changed since the last scan-out uploaded into the
// video-memory texture, which the raw-display programs read.
#include "render/d3d12/d3d12_impl.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kVramWidth = 1024;
constexpr uint32_t kVramHeight = 512;
constexpr int32_t kVramRowBytes = int32_t(kVramWidth) * 2;

} // namespace

void D3D12Renderer::Impl::resolveMirror()
{
    if (!mirrorNeedsResolve || !planes.msaaMirror.resource || !planes.vramMirror.resource)
        return;
    gpu.openCommandList();
    gpu.resolveTexture(planes.vramMirror, planes.msaaMirror, planes.vramMirror.format, 0);
    mirrorNeedsResolve = false;
}

void D3D12Renderer::Impl::uploadConsoleWords()
{
    if (!changedOpen || changed[0] >= changed[2] || changed[1] >= changed[3] || vramMirror.empty())
        return;
    if (!vramTexture.resource) {
        D3D12TextureDesc desc;
        desc.width = kVramWidth;
        desc.height = kVramHeight;
        desc.format = DXGI_FORMAT_R16_UINT;
        desc.shaderView = true;
        if (!gpu.createCommittedTexture(desc, vramTexture, nullptr))
            return;
    }
    const uint32_t x0 = uint32_t(std::max(changed[0], 0));
    const uint32_t y0 = uint32_t(std::max(changed[1], 0));
    const uint32_t x1 = std::min(uint32_t(changed[2]), kVramWidth);
    const uint32_t y1 = std::min(uint32_t(changed[3]), kVramHeight);
    if (x0 < x1 && y0 < y1)
        gpu.uploadTexels(vramTexture, vramMirror.data() + size_t(y0) * kVramWidth + x0, kVramRowBytes, x0, y0, x1 - x0,
                         y1 - y0, 2, 0);
    changed[0] = changed[1] = changed[2] = changed[3] = 0;
    changedOpen = false;
}

} // namespace qv
