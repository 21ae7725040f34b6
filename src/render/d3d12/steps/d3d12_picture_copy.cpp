// The copy of each frame's scanned-out picture kept on the GPU, and the reads of it: the
// first read copies and waits for the GPU; from then on every frame's copy also goes to the
// readback buffer, so that the next read waits only for that frame's fence. The window as
// composed and the model pass's smoke layer are read through a buffer of their own.
#include "render/d3d12/d3d12_impl.h"
#include "render/d3d12/model/d3d12_model_pass.h"
#include "render/image/half_float.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

uint32_t rowPitch(uint32_t width, uint32_t bytesPerTexel)
{
    const uint32_t alignment = D3D12_TEXTURE_DATA_PITCH_ALIGNMENT;
    return (width * bytesPerTexel + alignment - 1) / alignment * alignment;
}

struct Region {
    uint32_t x = 0, y = 0, width = 0, height = 0;
};

// Copies the region's rows out of the mapped buffer, each pixel's fourth byte cleared;
// false when the buffer would not map.
bool copyRows(ID3D12Resource* buffer, uint64_t size, uint32_t pitch, const Region& region,
              std::vector<uint32_t>& pixels)
{
    const D3D12_RANGE read{0, size_t(size)};
    void* mapped = nullptr;
    if (FAILED(buffer->Map(0, &read, &mapped)) || !mapped)
        return false;
    pixels.resize(size_t(region.width) * region.height);
    const auto* bytes = static_cast<const uint8_t*>(mapped);
    for (uint32_t row = 0; row < region.height; ++row)
        std::memcpy(pixels.data() + size_t(row) * region.width,
                    bytes + uint64_t(region.y + row) * pitch + uint64_t(region.x) * 4, size_t(region.width) * 4);
    const D3D12_RANGE written{0, 0};
    buffer->Unmap(0, &written);
    for (uint32_t& pixel : pixels)
        pixel &= 0x00FFFFFFu;
    return true;
}

} // namespace

void D3D12Renderer::Impl::keepPictureCopy(D3D12Texture& target)
{
    if (!pictureCopy.resource || pictureCopy.width != target.width || pictureCopy.height != target.height ||
        pictureCopy.format != target.format) {
        pictureCopy.reset();
        pictureCopy = D3D12Texture();
        D3D12TextureDesc desc;
        desc.width = target.width;
        desc.height = target.height;
        desc.format = target.format;
        desc.shaderView = true;
        std::string reason;
        if (!gpu.createCommittedTexture(desc, pictureCopy, &reason)) {
            copyPresent = false;
            readbackError = "the picture's copy was refused: " + reason;
            return;
        }
    }
    gpu.copyTexture(pictureCopy, 0, 0, target, nullptr);
    const uint64_t before = copyCount++;
    copyPresent = true;
    if (askedCopy != 0 && askedCopy == before && ensureReadback(pictureCopy.width, pictureCopy.height, nullptr)) {
        gpu.copyTextureToHost(readback, pictureCopy, readbackPitch, 0);
        bufferedCopy = copyCount;
        readbackCopied = true;
    }
}

void D3D12Renderer::Impl::noteReadbackFence()
{
    if (!readbackCopied)
        return;
    readbackFence = gpu.lastSignaled();
    readbackCopied = false;
}

bool D3D12Renderer::Impl::ensureReadback(uint32_t width, uint32_t height, std::string* error)
{
    if (readback.resource && readbackWidth == width && readbackHeight == height)
        return true;
    if (readback.resource)
        gpu.releaseLater(std::move(readback.resource));
    readback = D3D12HostBuffer();
    readbackWidth = readbackHeight = 0;
    readCopy = bufferedCopy = 0;
    const uint32_t pitch = rowPitch(width, 4);
    std::string reason;
    readback = gpu.createReadbackBuffer(uint64_t(height) * pitch, &reason);
    if (!readback.resource) {
        if (error)
            *error = "no readback buffer: " + reason;
        return false;
    }
    readbackWidth = width;
    readbackHeight = height;
    readbackPitch = pitch;
    return true;
}

bool D3D12Renderer::Impl::readPictureCopy(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height, bool crop)
{
    if (!copyPresent || !pictureCopy.resource) {
        readbackError = "no frame has been presented since the swap chain was made or resized";
        return false;
    }
    const uint64_t copy = copyCount;
    if (copy != readCopy || !readback.resource) {
        if (bufferedCopy == copy && !readbackCopied && readback.resource) {
            gpu.waitForFence(readbackFence);
            ++readsBuffered;
        } else {
            if (!ensureReadback(pictureCopy.width, pictureCopy.height, &readbackError))
                return false;
            gpu.openCommandList();
            gpu.copyTextureToHost(readback, pictureCopy, readbackPitch, 0);
            gpu.submit(true);
            gpu.waitForFence(gpu.lastSignaled());
        }
        ++reads;
        readCopy = copy;
    }
    askedCopy = copy;

    Region region{0, 0, pictureCopy.width, pictureCopy.height};
    if (crop && hostUiWidth > 0 && hostUiHeight > 0) {
        // The rectangle the game is shown in inside the host's interface, clipped to the copy.
        const int64_t x0 = std::max<int64_t>(hostUiX, 0), y0 = std::max<int64_t>(hostUiY, 0);
        const int64_t x1 = std::min<int64_t>(int64_t(hostUiX) + hostUiWidth, pictureCopy.width);
        const int64_t y1 = std::min<int64_t>(int64_t(hostUiY) + hostUiHeight, pictureCopy.height);
        if (x1 > x0 && y1 > y0)
            region = {uint32_t(x0), uint32_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0)};
    }
    if (!copyRows(readback.resource.Get(), uint64_t(readbackHeight) * readbackPitch, readbackPitch, region, pixels)) {
        readbackError = "the readback buffer would not map";
        return false;
    }
    width = region.width;
    height = region.height;
    return true;
}

bool D3D12Renderer::Impl::readWindowPicture(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    if (!windowComposed || !windowCopy.resource)
        return false;
    const uint32_t pitch = rowPitch(windowCopy.width, 4);
    const uint64_t size = uint64_t(windowCopy.height) * pitch;
    std::string reason;
    D3D12HostBuffer buffer = gpu.createReadbackBuffer(size, &reason);
    if (!buffer.resource) {
        readbackError = "the window's readback buffer was refused: " + reason;
        return false;
    }
    gpu.openCommandList();
    gpu.copyTextureToHost(buffer, windowCopy, pitch, 0);
    gpu.submit(true);
    gpu.waitForFence(gpu.lastSignaled());
    if (!copyRows(buffer.resource.Get(), size, pitch, Region{0, 0, windowCopy.width, windowCopy.height}, pixels)) {
        readbackError = "the window's readback buffer would not map";
        return false;
    }
    width = windowCopy.width;
    height = windowCopy.height;
    return true;
}

bool D3D12Renderer::Impl::readSmokeLayer(std::vector<uint32_t>& words, uint32_t& width, uint32_t& height)
{
    D3D12Texture* layer = models ? models->smokeLayer() : nullptr;
    if (!layer)
        return false;
    const uint32_t pitch = rowPitch(layer->width, 8);
    const uint64_t size = uint64_t(layer->height) * pitch;
    D3D12HostBuffer buffer = gpu.createReadbackBuffer(size, nullptr);
    if (!buffer.resource)
        return false;
    gpu.openCommandList();
    gpu.copyTextureToHost(buffer, *layer, pitch, 0);
    gpu.submit(true);
    gpu.waitForFence(gpu.lastSignaled());
    const D3D12_RANGE read{0, size_t(size)};
    void* mapped = nullptr;
    if (FAILED(buffer.resource->Map(0, &read, &mapped)) || !mapped)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(mapped);
    words.resize(size_t(layer->width) * layer->height * 4);
    for (uint32_t row = 0; row < layer->height; ++row)
        for (uint32_t i = 0; i < layer->width * 4; ++i) {
            uint16_t half = 0;
            std::memcpy(&half, bytes + uint64_t(row) * pitch + uint64_t(i) * 2, sizeof half);
            words[(size_t(row) * layer->width) * 4 + i] = halfToFloatBits(half);
        }
    const D3D12_RANGE written{0, 0};
    buffer.resource->Unmap(0, &written);
    width = layer->width;
    height = layer->height;
    return true;
}

} // namespace qv
