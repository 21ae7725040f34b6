// The copy of each frame's scanned-out picture kept on the GPU, and the reads of it: the
// first read copies and waits for the GPU; from then on every frame's copy also goes to the
// readback buffer, so that the next read waits only for that frame's fence. The window as
// composed and a half-float layer are read through a buffer of their own.
#include "render/d3d12/frame/d3d12_picture_reads.h"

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

// Copies the region's rows out of the mapped buffer, each pixel's fourth byte cleared;
// false when the buffer would not map.
bool copyRows(ID3D12Resource* buffer, uint64_t size, uint32_t pitch, const D3D12PictureReads::Region& region,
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

// The copy texture kept the size and format of the target, made again when they change;
// false when the device refuses it.
bool fitCopy(D3D12Gpu& gpu, D3D12Texture& copy, const D3D12Texture& target, std::string* reason)
{
    if (copy.resource && copy.width == target.width && copy.height == target.height && copy.format == target.format)
        return true;
    copy.reset();
    copy = D3D12Texture();
    D3D12TextureDesc desc;
    desc.width = target.width;
    desc.height = target.height;
    desc.format = target.format;
    desc.shaderView = true;
    return gpu.createCommittedTexture(desc, copy, reason);
}

} // namespace

void D3D12PictureReads::keep(D3D12Gpu& gpu, D3D12Texture& target)
{
    std::string reason;
    if (!fitCopy(gpu, pictureCopy_, target, &reason)) {
        copyPresent_ = false;
        error_ = "the picture's copy was refused: " + reason;
        return;
    }
    gpu.copyTexture(pictureCopy_, 0, 0, target, nullptr);
    const uint64_t before = copyCount_++;
    copyPresent_ = true;
    if (askedCopy_ != 0 && askedCopy_ == before &&
        ensureReadback(gpu, pictureCopy_.width, pictureCopy_.height, nullptr)) {
        gpu.copyTextureToHost(readback_, pictureCopy_, readbackPitch_, 0);
        bufferedCopy_ = copyCount_;
        readbackCopied_ = true;
    }
}

void D3D12PictureReads::noteFence(D3D12Gpu& gpu)
{
    if (!readbackCopied_)
        return;
    readbackFence_ = gpu.lastSignaled();
    readbackCopied_ = false;
}

bool D3D12PictureReads::ensureReadback(D3D12Gpu& gpu, uint32_t width, uint32_t height, std::string* error)
{
    if (readback_.resource && readbackWidth_ == width && readbackHeight_ == height)
        return true;
    if (readback_.resource)
        gpu.releaseLater(std::move(readback_.resource));
    readback_ = D3D12HostBuffer();
    readbackWidth_ = readbackHeight_ = 0;
    readCopy_ = bufferedCopy_ = 0;
    const uint32_t pitch = rowPitch(width, 4);
    std::string reason;
    readback_ = gpu.createReadbackBuffer(uint64_t(height) * pitch, &reason);
    if (!readback_.resource) {
        if (error)
            *error = "no readback buffer: " + reason;
        return false;
    }
    readbackWidth_ = width;
    readbackHeight_ = height;
    readbackPitch_ = pitch;
    return true;
}

bool D3D12PictureReads::read(D3D12Gpu& gpu, std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height,
                             const Area* within)
{
    if (!copyPresent_ || !pictureCopy_.resource) {
        error_ = "no frame has been presented since the swap chain was made or resized";
        return false;
    }
    const uint64_t copy = copyCount_;
    if (copy != readCopy_ || !readback_.resource) {
        if (bufferedCopy_ == copy && !readbackCopied_ && readback_.resource) {
            gpu.waitForFence(readbackFence_);
            ++readsBuffered_;
        } else {
            if (!ensureReadback(gpu, pictureCopy_.width, pictureCopy_.height, &error_))
                return false;
            gpu.openCommandList();
            gpu.copyTextureToHost(readback_, pictureCopy_, readbackPitch_, 0);
            gpu.submit(true);
            gpu.waitForFence(gpu.lastSignaled());
        }
        ++reads_;
        readCopy_ = copy;
    }
    askedCopy_ = copy;

    Region region{0, 0, pictureCopy_.width, pictureCopy_.height};
    if (within && within->width > 0 && within->height > 0) {
        // The rectangle asked for, clipped to the copy.
        const int64_t x0 = std::max<int64_t>(within->x, 0), y0 = std::max<int64_t>(within->y, 0);
        const int64_t x1 = std::min<int64_t>(int64_t(within->x) + within->width, pictureCopy_.width);
        const int64_t y1 = std::min<int64_t>(int64_t(within->y) + within->height, pictureCopy_.height);
        if (x1 > x0 && y1 > y0)
            region = {uint32_t(x0), uint32_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0)};
    }
    if (!copyRows(readback_.resource.Get(), uint64_t(readbackHeight_) * readbackPitch_, readbackPitch_, region,
                  pixels)) {
        error_ = "the readback buffer would not map";
        return false;
    }
    width = region.width;
    height = region.height;
    return true;
}

void D3D12PictureReads::keepWindow(D3D12Gpu& gpu, D3D12Texture& target)
{
    if (!fitCopy(gpu, windowCopy_, target, nullptr)) {
        windowComposed_ = false;
        return;
    }
    gpu.copyTexture(windowCopy_, 0, 0, target, nullptr);
    windowComposed_ = true;
}

bool D3D12PictureReads::readWindowPicture(D3D12Gpu& gpu, std::vector<uint32_t>& pixels, uint32_t& width,
                                          uint32_t& height)
{
    if (!windowComposed_ || !windowCopy_.resource)
        return false;
    const uint32_t pitch = rowPitch(windowCopy_.width, 4);
    const uint64_t size = uint64_t(windowCopy_.height) * pitch;
    std::string reason;
    D3D12HostBuffer buffer = gpu.createReadbackBuffer(size, &reason);
    if (!buffer.resource) {
        error_ = "the window's readback buffer was refused: " + reason;
        return false;
    }
    gpu.openCommandList();
    gpu.copyTextureToHost(buffer, windowCopy_, pitch, 0);
    gpu.submit(true);
    gpu.waitForFence(gpu.lastSignaled());
    if (!copyRows(buffer.resource.Get(), size, pitch, Region{0, 0, windowCopy_.width, windowCopy_.height}, pixels)) {
        error_ = "the window's readback buffer would not map";
        return false;
    }
    width = windowCopy_.width;
    height = windowCopy_.height;
    return true;
}

bool D3D12PictureReads::readSmokeLayer(D3D12Gpu& gpu, D3D12Texture& layer, std::vector<uint32_t>& words,
                                       uint32_t& width, uint32_t& height)
{
    const uint32_t pitch = rowPitch(layer.width, 8);
    const uint64_t size = uint64_t(layer.height) * pitch;
    D3D12HostBuffer buffer = gpu.createReadbackBuffer(size, nullptr);
    if (!buffer.resource)
        return false;
    gpu.openCommandList();
    gpu.copyTextureToHost(buffer, layer, pitch, 0);
    gpu.submit(true);
    gpu.waitForFence(gpu.lastSignaled());
    const D3D12_RANGE read{0, size_t(size)};
    void* mapped = nullptr;
    if (FAILED(buffer.resource->Map(0, &read, &mapped)) || !mapped)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(mapped);
    words.resize(size_t(layer.width) * layer.height * 4);
    for (uint32_t row = 0; row < layer.height; ++row)
        for (uint32_t i = 0; i < layer.width * 4; ++i) {
            uint16_t half = 0;
            std::memcpy(&half, bytes + uint64_t(row) * pitch + uint64_t(i) * 2, sizeof half);
            words[(size_t(row) * layer.width) * 4 + i] = halfToFloatBits(half);
        }
    const D3D12_RANGE written{0, 0};
    buffer.resource->Unmap(0, &written);
    width = layer.width;
    height = layer.height;
    return true;
}

} // namespace qv
