// The device layer's resource creation: buffers in the default heap, host buffers,
// committed textures from a description, and plain BGRA8 textures from pixels with a
// pool of retired ones. Every creation is timed into the slow log.

#include "platform/gfx/d3d12_buffer_desc.h"
#include "render/d3d12/device/d3d12_gpu.h"
#include "render/d3d12/device/d3d12_stopwatch.h"

#include <cstdio>

namespace qv {

namespace {

constexpr D3D12_HEAP_PROPERTIES heapOf(D3D12_HEAP_TYPE type)
{
    return {type, D3D12_CPU_PAGE_PROPERTY_UNKNOWN, D3D12_MEMORY_POOL_UNKNOWN, 0, 0};
}

void fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// The view dimension of a texture with `samples` and `slices`, for one view kind.
template <class Dimension>
Dimension viewDimension(uint32_t samples, uint32_t slices, Dimension one, Dimension array, Dimension ms,
                        Dimension msArray)
{
    if (samples > 1)
        return slices > 1 ? msArray : ms;
    return slices < 2 ? one : array;
}

} // namespace

void D3D12Gpu::freeViews(D3D12Texture& texture)
{
    giveSlot(Heap::Views, texture.shaderViewSlot);
    giveSlot(Heap::Targets, texture.targetViewSlot);
    giveSlot(Heap::Depth, texture.depthViewSlot);
    giveSlot(Heap::Views, texture.unorderedViewSlot);
}

bool D3D12Gpu::createGpuBuffer(D3D12Texture& out, uint64_t size, uint32_t stride, bool unordered, std::string* error)
{
    const D3D12Stopwatch watch;
    const auto timed = [&](bool made) {
        noteSlow(watch.ms(), "buffer of " + std::to_string(size) + " bytes");
        return made;
    };
    out = D3D12Texture{};
    const uint32_t element = stride != 0 ? stride : 4;
    if (size == 0 || size % element != 0) {
        fail(error, "a buffer's size must be a whole number of its elements");
        return timed(false);
    }
    const D3D12_HEAP_PROPERTIES heap = heapOf(D3D12_HEAP_TYPE_DEFAULT);
    const D3D12_RESOURCE_DESC1 desc = plat::gfx::bufferDesc(size, unordered ? D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS
                                                                            : D3D12_RESOURCE_FLAG_NONE);
    const HRESULT result = device_->CreateCommittedResource3(&heap, D3D12_HEAP_FLAG_NONE, &desc,
                                                             D3D12_BARRIER_LAYOUT_UNDEFINED, nullptr, nullptr, 0,
                                                             nullptr, IID_PPV_ARGS(&out.resource));
    if (FAILED(result)) {
        fail(error, "cannot make a buffer (" + hresultText(result) + ")");
        return timed(false);
    }
    out.owner = this;
    out.isBuffer = true;
    out.byteSize = size;
    out.stride = stride;
    out.width = uint32_t(size / element);
    out.height = 1;

    out.shaderViewSlot = takeSlot(Heap::Views);
    if (out.shaderViewSlot == 0) {
        fail(error, "out of CPU view descriptors");
        return timed(false);
    }
    D3D12_SHADER_RESOURCE_VIEW_DESC view{};
    view.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
    view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
    view.Buffer.NumElements = out.width;
    view.Format = stride != 0 ? DXGI_FORMAT_UNKNOWN : DXGI_FORMAT_R32_TYPELESS;
    view.Buffer.StructureByteStride = stride;
    view.Buffer.Flags = stride != 0 ? D3D12_BUFFER_SRV_FLAG_NONE : D3D12_BUFFER_SRV_FLAG_RAW;
    device_->CreateShaderResourceView(out.resource.Get(), &view, viewHandle(out.shaderViewSlot));
    if (unordered) {
        out.unorderedViewSlot = takeSlot(Heap::Views);
        if (out.unorderedViewSlot == 0) {
            fail(error, "out of CPU view descriptors");
            return timed(false);
        }
        D3D12_UNORDERED_ACCESS_VIEW_DESC uav{};
        uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
        uav.Format = view.Format;
        uav.Buffer.NumElements = out.width;
        uav.Buffer.StructureByteStride = stride;
        uav.Buffer.Flags = stride != 0 ? D3D12_BUFFER_UAV_FLAG_NONE : D3D12_BUFFER_UAV_FLAG_RAW;
        device_->CreateUnorderedAccessView(out.resource.Get(), nullptr, &uav, viewHandle(out.unorderedViewSlot));
    }
    ++counters_.buffersMade;
    return timed(true);
}

D3D12HostBuffer D3D12Gpu::makeHostBuffer(uint64_t size, D3D12_HEAP_TYPE type, bool map, HRESULT& result)
{
    D3D12HostBuffer out;
    const D3D12_HEAP_PROPERTIES heap = heapOf(type);
    const D3D12_RESOURCE_DESC1 desc = plat::gfx::bufferDesc(size, D3D12_RESOURCE_FLAG_NONE);
    result = device_->CreateCommittedResource3(&heap, D3D12_HEAP_FLAG_NONE, &desc, D3D12_BARRIER_LAYOUT_UNDEFINED,
                                               nullptr, nullptr, 0, nullptr, IID_PPV_ARGS(&out.resource));
    if (FAILED(result))
        return {};
    out.size = size;
    if (map) {
        const D3D12_RANGE nothingRead{0, 0};
        void* mapped = nullptr;
        result = out.resource->Map(0, &nothingRead, &mapped);
        if (FAILED(result) || !mapped)
            return {};
        out.mapped = static_cast<uint8_t*>(mapped);
    }
    return out;
}

D3D12HostBuffer D3D12Gpu::createUploadBuffer(uint64_t size, std::string* error)
{
    const D3D12Stopwatch watch;
    HRESULT result = S_OK;
    D3D12HostBuffer out = makeHostBuffer(size, uploadHeapType_, true, result);
    if (!out.resource && uploadHeapType_ != D3D12_HEAP_TYPE_UPLOAD)
        out = makeHostBuffer(size, D3D12_HEAP_TYPE_UPLOAD, true, result);
    if (!out.resource)
        fail(error, "cannot make an upload buffer (" + hresultText(result) + ")");
    noteSlow(watch.ms(), "upload buffer of " + std::to_string(size) + " bytes");
    return out;
}

D3D12HostBuffer D3D12Gpu::createStagingBuffer(uint64_t size, std::string* error)
{
    HRESULT result = S_OK;
    D3D12HostBuffer out = makeHostBuffer(size, D3D12_HEAP_TYPE_UPLOAD, false, result);
    if (!out.resource) {
        fail(error, "cannot make a staging buffer of " + std::to_string(size) + " bytes (" + hresultText(result) + ")");
        return out;
    }
    const D3D12_RANGE nothingRead{0, 0};
    void* mapped = nullptr;
    if (FAILED(out.resource->Map(0, &nothingRead, &mapped)) || !mapped) {
        fail(error, "cannot map a staging buffer");
        return {};
    }
    out.mapped = static_cast<uint8_t*>(mapped);
    return out;
}

D3D12HostBuffer D3D12Gpu::createReadbackBuffer(uint64_t size, std::string* error)
{
    const D3D12Stopwatch watch;
    HRESULT result = S_OK;
    D3D12HostBuffer out = makeHostBuffer(size, D3D12_HEAP_TYPE_READBACK, false, result);
    if (!out.resource)
        fail(error, "cannot make a readback buffer (" + hresultText(result) + ")");
    noteSlow(watch.ms(), "readback buffer of " + std::to_string(size) + " bytes");
    return out;
}

bool D3D12Gpu::createCommittedTexture(const D3D12TextureDesc& d, D3D12Texture& out, std::string* error)
{
    const D3D12Stopwatch watch;
    const auto timed = [&](bool made) {
        counters_.committedMs += watch.ms();
        ++counters_.committedTextures;
        char what[160];
        std::snprintf(
            what, sizeof what, "committed texture %ux%u format %d, %u level(s), %u slice(s), %u sample(s)%s%s%s",
            d.width, d.height, int(d.format), d.mipLevels, d.slices, d.samples, d.renderTarget ? ", render target" : "",
            d.depth ? ", depth" : "", d.unordered ? ", unordered" : "");
        noteSlow(watch.ms(), what);
        return made;
    };
    out = D3D12Texture{};
    if (d.volume && (d.renderTarget || d.depth || d.slices != 1 || d.samples != 1)) {
        fail(error, "a volume is one slice of one sample, with no target or depth view");
        return timed(false);
    }
    D3D12_RESOURCE_DESC1 desc{};
    desc.Dimension = d.volume ? D3D12_RESOURCE_DIMENSION_TEXTURE3D : D3D12_RESOURCE_DIMENSION_TEXTURE2D;
    desc.Width = d.width;
    desc.Height = d.height;
    desc.DepthOrArraySize = UINT16(d.volume ? d.volumeDepth : d.slices);
    desc.MipLevels = UINT16(d.mipLevels);
    desc.Format = d.format;
    desc.SampleDesc.Count = d.samples;
    desc.Layout = D3D12_TEXTURE_LAYOUT_UNKNOWN;
    uint32_t flags = 0;
    if (d.renderTarget)
        flags |= D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
    if (d.depth)
        flags |= D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
    if (d.unordered)
        flags |= D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;
    if (d.depth && !d.shaderView)
        flags |= D3D12_RESOURCE_FLAG_DENY_SHADER_RESOURCE;
    desc.Flags = D3D12_RESOURCE_FLAGS(flags);

    D3D12_CLEAR_VALUE clear{};
    const D3D12_CLEAR_VALUE* clearValue = nullptr;
    if (d.renderTarget) {
        clear.Format = d.targetViewFormat != DXGI_FORMAT_UNKNOWN ? d.targetViewFormat : d.format;
        for (int i = 0; i < 4; ++i)
            clear.Color[i] = d.clearColour ? d.clearColour[i] : 0.0f;
        clearValue = &clear;
    } else if (d.depth) {
        clear.Format = d.depthViewFormat;
        clear.DepthStencil = {d.clearDepth, 0};
        clearValue = &clear;
    }

    if (refuseAbove_ != 0) {
        const uint64_t bytes = device_->GetResourceAllocationInfo2(0, 1, &desc, nullptr).SizeInBytes;
        if (bytes > refuseAbove_) {
            ++counters_.refusals;
            const unsigned long long mb = bytes / (1024 * 1024);
            char text[200];
            std::snprintf(text, sizeof text, "present %llu: %ux%u format %d, %u slice(s), %u sample(s)%s%s, %llu MB",
                          static_cast<unsigned long long>(frameNumber_), d.width, d.height, int(d.format), d.slices,
                          d.samples, d.renderTarget ? ", render target" : "", d.depth ? ", depth" : "", mb);
            refusalTexts_.emplace_back(text);
            while (refusalTexts_.size() > 8)
                refusalTexts_.pop_front();
            fail(error, "refused by `renderer info d3d12 refuse` (" + std::to_string(mb) + " MB)");
            return timed(false);
        }
    }

    const D3D12_HEAP_PROPERTIES heap = heapOf(D3D12_HEAP_TYPE_DEFAULT);
    const HRESULT result = device_->CreateCommittedResource3(&heap, D3D12_HEAP_FLAG_NONE, &desc, d.initialLayout,
                                                             clearValue, nullptr, 0, nullptr,
                                                             IID_PPV_ARGS(&out.resource));
    if (FAILED(result)) {
        fail(error, "CreateCommittedResource3 " + hresultText(result));
        return timed(false);
    }
    out.owner = this;
    out.format = d.format;
    out.width = d.width;
    out.height = d.height;
    out.mipLevels = d.mipLevels;
    out.slices = d.slices;
    out.samples = d.samples;
    out.depth = d.volume ? d.volumeDepth : 1;
    out.layout = d.initialLayout;
    if (d.depth)
        out.depthViewFormat = d.depthViewFormat;

    if (d.shaderView) {
        out.shaderViewSlot = takeSlot(Heap::Views);
        if (out.shaderViewSlot == 0) {
            fail(error, "out of CPU view descriptors");
            return timed(false);
        }
        D3D12_SHADER_RESOURCE_VIEW_DESC view{};
        view.Format = d.shaderViewFormat != DXGI_FORMAT_UNKNOWN ? d.shaderViewFormat : d.format;
        view.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
        if (d.volume) {
            view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE3D;
            view.Texture3D.MipLevels = d.mipLevels;
        } else if (d.samples == 1 && d.cube && d.slices == 6) {
            view.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
            view.TextureCube.MipLevels = d.mipLevels;
        } else {
            view.ViewDimension = viewDimension(d.samples, d.slices, D3D12_SRV_DIMENSION_TEXTURE2D,
                                               D3D12_SRV_DIMENSION_TEXTURE2DARRAY, D3D12_SRV_DIMENSION_TEXTURE2DMS,
                                               D3D12_SRV_DIMENSION_TEXTURE2DMSARRAY);
            view.Texture2D.MipLevels = d.mipLevels;
            if (view.ViewDimension == D3D12_SRV_DIMENSION_TEXTURE2DARRAY)
                view.Texture2DArray = {0, d.mipLevels, 0, d.slices, 0, 0.0f};
            else if (view.ViewDimension == D3D12_SRV_DIMENSION_TEXTURE2DMSARRAY)
                view.Texture2DMSArray = {0, d.slices};
        }
        device_->CreateShaderResourceView(out.resource.Get(), &view, viewHandle(out.shaderViewSlot));
    }
    if (d.renderTarget) {
        out.targetViewSlot = takeSlot(Heap::Targets);
        if (out.targetViewSlot == 0) {
            fail(error, "out of render target descriptors");
            return timed(false);
        }
        D3D12_RENDER_TARGET_VIEW_DESC view{};
        view.Format = d.targetViewFormat != DXGI_FORMAT_UNKNOWN ? d.targetViewFormat : d.format;
        view.ViewDimension = viewDimension(d.samples, d.slices, D3D12_RTV_DIMENSION_TEXTURE2D,
                                           D3D12_RTV_DIMENSION_TEXTURE2DARRAY, D3D12_RTV_DIMENSION_TEXTURE2DMS,
                                           D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY);
        if (view.ViewDimension == D3D12_RTV_DIMENSION_TEXTURE2DARRAY)
            view.Texture2DArray = {0, 0, d.slices, 0};
        else if (view.ViewDimension == D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY)
            view.Texture2DMSArray = {0, d.slices};
        device_->CreateRenderTargetView(out.resource.Get(), &view, targetHandle(out.targetViewSlot));
    }
    if (d.depth) {
        out.depthViewSlot = takeSlot(Heap::Depth);
        if (out.depthViewSlot == 0) {
            fail(error, "out of depth-stencil descriptors");
            return timed(false);
        }
        D3D12_DEPTH_STENCIL_VIEW_DESC view{};
        view.Format = d.depthViewFormat;
        view.ViewDimension = viewDimension(d.samples, d.slices, D3D12_DSV_DIMENSION_TEXTURE2D,
                                           D3D12_DSV_DIMENSION_TEXTURE2DARRAY, D3D12_DSV_DIMENSION_TEXTURE2DMS,
                                           D3D12_DSV_DIMENSION_TEXTURE2DMSARRAY);
        if (view.ViewDimension == D3D12_DSV_DIMENSION_TEXTURE2DARRAY)
            view.Texture2DArray = {0, 0, d.slices};
        else if (view.ViewDimension == D3D12_DSV_DIMENSION_TEXTURE2DMSARRAY)
            view.Texture2DMSArray = {0, d.slices};
        device_->CreateDepthStencilView(out.resource.Get(), &view, depthHandle(out.depthViewSlot));
    }
    if (d.unordered) {
        out.unorderedViewSlot = takeSlot(Heap::Views);
        if (out.unorderedViewSlot == 0) {
            fail(error, "out of CPU view descriptors");
            return timed(false);
        }
        D3D12_UNORDERED_ACCESS_VIEW_DESC view{};
        view.Format = d.format;
        if (d.volume) {
            view.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE3D;
            view.Texture3D = {0, 0, d.volumeDepth};
        } else if (d.slices < 2) {
            view.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2D;
        } else {
            view.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2DARRAY;
            view.Texture2DArray = {0, 0, d.slices, 0};
        }
        device_->CreateUnorderedAccessView(out.resource.Get(), nullptr, &view, viewHandle(out.unorderedViewSlot));
    }
    return timed(true);
}

bool D3D12Gpu::textureFromPixels(const void* pixels, uint32_t width, uint32_t height, D3D12Texture& out)
{
    if (!texturePool_.take(width, height, DXGI_FORMAT_B8G8R8A8_UNORM, fence_->GetCompletedValue(), out)) {
        D3D12TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = DXGI_FORMAT_B8G8R8A8_UNORM;
        desc.shaderView = true;
        if (!createPlacedTexture(desc, out) && !createCommittedTexture(desc, out, nullptr))
            return false;
    }
    return uploadTexels(out, pixels, int32_t(width * 4), 0, 0, width, height, 4, 0);
}

void D3D12Gpu::poolTexture(D3D12Texture&& texture)
{
    const bool views = texture.targetViewSlot != 0 || texture.depthViewSlot != 0 || texture.unorderedViewSlot != 0;
    if (!texture.resource || texture.isBuffer || texture.viewOnly || views || texture.samples != 1 ||
        texture.slices != 1 || texture.depth != 1 || texture.owner != this ||
        !texturePool_.hold(texture, fenceForRelease(), poolLimitBytes))
        texture.reset();
}

} // namespace qv
