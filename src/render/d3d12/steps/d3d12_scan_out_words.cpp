// The first steps of scan-out: the multi-sampled mirror resolved into the mirror, and the
// rectangle of the console's words changed since the last scan-out uploaded into the
// video-memory texture, which the raw-display programs read.
#include "render/d3d12/d3d12_impl.h"

#include <algorithm>

namespace qv {

namespace {

constexpr uint32_t kVramWidth = VramHostCopy::width;
constexpr uint32_t kVramHeight = VramHostCopy::height;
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
    const VramHostCopy::Changed& changed = consoleWords.changed();
    if (changed.x0 >= changed.x1 || changed.y0 >= changed.y1)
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
    const uint32_t x0 = changed.x0, y0 = changed.y0;
    const uint32_t x1 = std::min(changed.x1, kVramWidth);
    const uint32_t y1 = std::min(changed.y1, kVramHeight);
    if (x0 < x1 && y0 < y1)
        gpu.uploadTexels(vramTexture, consoleWords.words().data() + size_t(y0) * kVramWidth + x0, kVramRowBytes, x0, y0,
                         x1 - x0, y1 - y0, 2, 0);
    consoleWords.clearChanged();
}

} // namespace qv
