// The console picture's copies for batches that read video memory: a texture cannot be
// read while it is a render target, and at a higher internal scale the copy must be at
// that scale too.
#include "render/d3d12/frame/d3d12_console_copies.h"

#include "render/d3d12/device/d3d12_device_door.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr uint32_t kVramWidth = 1024;
constexpr uint32_t kVramHeight = 512;

bool makeCopyTexture(D3D12Gpu& gpu, D3D12Texture& out, uint32_t width, uint32_t height)
{
    out.reset();
    D3D12TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.shaderView = true;
    return gpu.createCommittedTexture(desc, out, nullptr);
}

} // namespace

std::vector<FeedbackBand> feedbackBands(uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    std::vector<FeedbackBand> bands;
    for (uint32_t e = 0; e < h;) {
        const uint32_t r = (y + e) % kVramHeight;
        const uint32_t rows = std::min(kVramHeight - r, h - e);
        for (uint32_t t = 0; t < w;) {
            const uint32_t c = (x + t) % kVramWidth;
            const uint32_t cols = std::min(kVramWidth - c, w - t);
            bands.push_back({c, r, c + cols, r + rows, t, e});
            t += cols;
        }
        e += rows;
    }
    return bands;
}

void D3D12ConsoleCopies::resolveMirror(const Mirror& mirror)
{
    if (mirror.drawnSinceResolve && mirror.multisampled && mirror.multisampled->resource) {
        gpu_.openCommandList();
        gpu_.resolveTexture(*mirror.single, *mirror.multisampled, mirror.single->format, 0);
    }
}

D3D12Texture* D3D12ConsoleCopies::mirrorRectCopy(const Mirror& mirror, uint64_t serial, const int32_t rect[4])
{
    if (rectCopy.resource && rectSerial == serial && std::memcmp(rectSource, rect, sizeof(rectSource)) == 0)
        return &rectCopy;
    if (!mirror.single || !mirror.single->resource || rect[2] <= rect[0] || rect[3] <= rect[1] || rect[0] < 0 ||
        rect[1] < 0 || uint32_t(rect[2]) > kVramWidth || uint32_t(rect[3]) > kVramHeight)
        return nullptr;
    resolveMirror(mirror);
    const uint32_t s = mirror.scale;
    const uint32_t width = s * uint32_t(rect[2] - rect[0]);
    const uint32_t height = s * uint32_t(rect[3] - rect[1]);
    if ((!rectCopy.resource || rectCopy.width != width || rectCopy.height != height) &&
        !makeCopyTexture(gpu_, rectCopy, width, height)) {
        rectCopy.reset();
        return nullptr;
    }
    gpu_.openCommandList();
    const D3D12_BOX box{s * uint32_t(rect[0]), s * uint32_t(rect[1]), 0,
                        s * uint32_t(rect[2]), s * uint32_t(rect[3]), 1};
    gpu_.copyTexture(rectCopy, 0, 0, *mirror.single, &box);
    rectSerial = serial;
    std::memcpy(rectSource, rect, sizeof(rectSource));
    ++rectCopies;
    if (s > 1)
        ++scaledRectCopies;
    return &rectCopy;
}

bool D3D12ConsoleCopies::copyFeedbackArea(const Mirror& mirror, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                          float uvScale[2])
{
    const uint32_t s = mirror.scale;
    if (s == 1 || w == 0 || h == 0 || !mirror.single || !mirror.single->resource)
        return false;
    if (!feedbackCopy.resource || largestWidth < s * w || largestHeight < s * h) {
        largestWidth = std::max(largestWidth, s * w);
        largestHeight = std::max(largestHeight, s * h);
        if (!makeCopyTexture(gpu_, feedbackCopy, largestWidth, largestHeight)) {
            feedbackCopy.reset();
            largestWidth = largestHeight = 0;
            return false;
        }
    }
    resolveMirror(mirror);
    gpu_.openCommandList();
    for (const FeedbackBand& band : feedbackBands(x, y, w, h)) {
        const D3D12_BOX box{s * band.x0, s * band.y0, 0, s * band.x1, s * band.y1, 1};
        gpu_.copyTexture(feedbackCopy, s * band.toX, s * band.toY, *mirror.single, &box);
    }
    uvScale[0] = float(s * w) / float(largestWidth);
    uvScale[1] = float(s * h) / float(largestHeight);
    ++feedbackBatches;
    return true;
}

} // namespace qv
