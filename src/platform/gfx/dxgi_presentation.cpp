#include "platform/gfx/dxgi_presentation.h"

#include "platform/clock.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace qv::plat::gfx {

namespace {

float fromHalf(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const float mantissa = float(half & 0x3FF);
    const float magnitude = exponent == 0    ? std::ldexp(mantissa, -24)
                            : exponent == 31 ? 65504.0f
                                             : std::ldexp(1024.0f + mantissa, exponent - 25);
    return (half & 0x8000) ? -magnitude : magnitude;
}

uint32_t channel8(float value)
{
    return uint32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// One texel of a presentable format as a 0xAARRGGBB pixel.
uint32_t toPixel(Format format, const uint8_t* texel)
{
    switch (format) {
    case DXGI_FORMAT_B8G8R8A8_UNORM:
        return uint32_t(texel[0]) | uint32_t(texel[1]) << 8 | uint32_t(texel[2]) << 16 | uint32_t(texel[3]) << 24;
    case DXGI_FORMAT_R8G8B8A8_UNORM:
        return uint32_t(texel[2]) | uint32_t(texel[1]) << 8 | uint32_t(texel[0]) << 16 | uint32_t(texel[3]) << 24;
    case DXGI_FORMAT_R10G10B10A2_UNORM: {
        uint32_t word = 0;
        std::memcpy(&word, texel, 4);
        const uint32_t r = (word >> 2) & 0xFF, g = (word >> 12) & 0xFF, b = (word >> 22) & 0xFF;
        return b | g << 8 | r << 16 | ((word >> 30) * 85) << 24;
    }
    default: {
        uint16_t half[4];
        std::memcpy(half, texel, 8);
        return channel8(fromHalf(half[2])) | channel8(fromHalf(half[1])) << 8 | channel8(fromHalf(half[0])) << 16 |
               channel8(fromHalf(half[3])) << 24;
    }
    }
}

std::string bufferCountProblem(uint32_t count)
{
    if (count >= 2 && count <= 16)
        return {};
    return "a flip-model chain has 2 to 16 buffers, not " + std::to_string(count);
}

} // namespace

bool presentable(Format format)
{
    return format == DXGI_FORMAT_B8G8R8A8_UNORM || format == DXGI_FORMAT_R8G8B8A8_UNORM ||
           format == DXGI_FORMAT_R10G10B10A2_UNORM || format == DXGI_FORMAT_R16G16B16A16_FLOAT;
}

std::string chainDescProblem(const DxgiSwapChainDesc& desc, bool tearingAllowed)
{
    if (desc.swapEffect != DxgiSwapEffect::FlipDiscard && desc.swapEffect != DxgiSwapEffect::FlipSequential)
        return "only flip-model swap chains are made";
    if (std::string problem = bufferCountProblem(desc.bufferCount); !problem.empty())
        return problem;
    if (desc.sampleCount != 1)
        return "a flip-model chain's buffers have one sample";
    if (!presentable(desc.format))
        return "a chain's buffers cannot be " + formatName(desc.format);
    if ((desc.flags & kSwapChainAllowTearing) && !tearingAllowed)
        return "this factory does not allow tearing";
    return {};
}

std::string resizeProblem(uint32_t count, Format format, uint32_t flags, uint32_t chainFlags)
{
    if ((flags ^ chainFlags) & kSwapChainFrameLatencyWaitable)
        return "the frame-latency flag cannot change";
    if (count != 0)
        if (std::string problem = bufferCountProblem(count); !problem.empty())
            return problem;
    if (format != DXGI_FORMAT_UNKNOWN && !presentable(format))
        return "a chain's buffers cannot be " + formatName(format);
    return {};
}

void fillWindowSize(Window& window, uint32_t& width, uint32_t& height)
{
    int32_t clientWidth = 0, clientHeight = 0;
    window.clientSize(clientWidth, clientHeight);
    if (width == 0)
        width = uint32_t(std::max(clientWidth, 1));
    if (height == 0)
        height = uint32_t(std::max(clientHeight, 1));
}

bool PresentLog::allowed(uint32_t syncInterval, uint32_t flags, uint32_t chainFlags)
{
    const bool tearing = flags & kPresentAllowTearing;
    if (syncInterval <= 4 && (!tearing || (syncInterval == 0 && (chainFlags & kSwapChainAllowTearing))))
        return true;
    logLine("dxgi", "present: interval %u with flags 0x%X is not one this chain takes", syncInterval, flags);
    return false;
}

Result PresentLog::nextCode(std::deque<Result>& codes)
{
    if (codes.empty())
        return Result::Ok;
    const Result code = codes.front();
    codes.pop_front();
    return code;
}

void PresentLog::count(uint32_t syncInterval, uint32_t flags)
{
    ++presents;
    if (flags & kPresentAllowTearing)
        ++tearingPresents;
    refreshes_ += std::max(syncInterval, 1u);
    lastInterval = syncInterval;
    lastTime_ = monotonicNs();
}

Result PresentLog::frameStatistics(DxgiFrameStatistics& out) const
{
    out = {};
    if (presents == 0)
        return Result::FrameStatisticsDisjoint;
    out.presentCount = uint32_t(presents);
    out.presentRefreshCount = refreshes_;
    out.syncRefreshCount = refreshes_;
    out.syncTime = lastTime_;
    out.syncGpuTime = lastTime_;
    return Result::Ok;
}

namespace {

// Rows [0, height) of a picture laid out as `layout` in `bytes` (null: none), width pixels
// of each, as 0xAARRGGBB pixels `pitch` pixels apart from `to`; without bytes the rows are
// black.
void convertRows(const uint8_t* bytes, const SubresourceLayout& layout, uint32_t texelBytes, Format format,
                 uint32_t* to, int32_t pitch, uint32_t width, uint32_t height)
{
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t* row = to + size_t(y) * size_t(pitch);
        const uint8_t* from = bytes ? bytes + layout.offset + uint64_t(y) * layout.rowBytes : nullptr;
        if (!from)
            std::fill(row, row + width, 0u);
        else if (format == DXGI_FORMAT_B8G8R8A8_UNORM)
            std::memcpy(row, from, uint64_t(width) * 4); // the picture's own byte order
        else
            for (uint32_t x = 0; x < width; ++x)
                row[x] = toPixel(format, from + uint64_t(x) * texelBytes);
    }
}

// Shows the picture; `same` tells that it is the one the picture was last made from.
void showPicture(const uint8_t* bytes, const SubresourceLayout& layout, uint32_t texelBytes, Format format, bool same,
                 ShownPicture& picture, Window& window)
{
    // The window's own pixels, where it lends them, take the picture without a copy between.
    LentPicture lent;
    if (window.lendPicture(lent)) {
        if (!(same && picture.inLent && lent.kept))
            convertRows(bytes, layout, texelBytes, format, lent.pixels, lent.pitch,
                        std::min(layout.width, uint32_t(lent.width)), std::min(layout.height, uint32_t(lent.height)));
        window.showLentPicture();
        picture.inLent = true;
        picture.inSurface = false;
        return;
    }
    Surface& surface = picture.surface;
    if (!(same && picture.inSurface && surface.width() == int32_t(layout.width) &&
          surface.height() == int32_t(layout.height))) {
        if (surface.width() != int32_t(layout.width) || surface.height() != int32_t(layout.height))
            surface.resize(int32_t(layout.width), int32_t(layout.height));
        convertRows(bytes, layout, texelBytes, format, surface.row(0), surface.width(), layout.width, layout.height);
        picture.inSurface = true;
        picture.inLent = false;
    }
    window.present(surface);
}

} // namespace

void showInWindow(const Resource& memory, Format format, ShownPicture& picture, Window& window)
{
    const uint64_t writes = memory.writeCount();
    const bool same = picture.source == &memory && picture.sourceWrites == writes && picture.format == format;
    showPicture(memory.readable(), memory.layout(0), memory.format().blockBytes, format, same, picture, window);
    picture.source = &memory;
    picture.sourceWrites = writes;
    picture.format = format;
}

void showBytesInWindow(const uint8_t* bytes, const Resource& shape, Format format, ShownPicture& picture,
                       Window& window)
{
    showPicture(bytes, shape.layout(0), shape.format().blockBytes, format, false, picture, window);
    picture.source = nullptr;
}

DxgiSwapChainDesc resizedDesc(const DxgiSwapChainDesc& desc, Window& window, uint32_t count, uint32_t width,
                              uint32_t height, Format format, uint32_t flags)
{
    DxgiSwapChainDesc next = desc;
    if (count != 0)
        next.bufferCount = count;
    next.width = width;
    next.height = height;
    fillWindowSize(window, next.width, next.height);
    if (format != DXGI_FORMAT_UNKNOWN)
        next.format = format;
    next.flags = flags;
    return next;
}

Result setFrameLatency(FrameLatencyWaitable* waitable, uint32_t& latency, uint32_t frames)
{
    if (!waitable)
        return Result::InvalidCall;
    if (frames == 0 || frames > 16)
        return Result::InvalidArg;
    latency = frames;
    waitable->setLimit(frames);
    return Result::Ok;
}

} // namespace qv::plat::gfx
