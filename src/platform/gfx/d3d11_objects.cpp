#include "platform/gfx/d3d11_objects.h"

#include "platform/gfx/d3d11_executor.h"

#include <algorithm>
#include <cstring>

namespace qv::plat::gfx {

namespace {

ResourceShape bufferShape(const D3d11BufferDesc& d)
{
    return {Dimension::Buffer, DXGI_FORMAT_UNKNOWN, d.byteWidth, 1, 1, 1, 1, 1};
}

ResourceShape texture2DShape(const D3d11Texture2DDesc& d)
{
    return {Dimension::Texture2D, d.format, d.width, d.height, 1, d.mipLevels, d.arraySize, d.sampleCount};
}

ResourceShape texture3DShape(const D3d11Texture3DDesc& d)
{
    return {Dimension::Texture3D, d.format, d.width, d.height, d.depth, d.mipLevels, 1, 1};
}

bool rangesMeet(uint32_t firstA, uint32_t countA, uint32_t firstB, uint32_t countB)
{
    const uint64_t endA = uint64_t(firstA) + countA;
    const uint64_t endB = uint64_t(firstB) + countB;
    return firstA < endB && firstB < endA;
}

} // namespace

D3d11Resource::D3d11Resource(std::shared_ptr<D3d11Shared> shared, D3d11ResourceKind kind, const ResourceShape& shape,
                             D3d11Usage usage, uint32_t bindFlags, uint32_t cpuAccess, uint32_t miscFlags)
    : D3d11Object(std::move(shared)), kind_(kind), memory_(shape), usage_(usage), bindFlags_(bindFlags),
      cpuAccess_(cpuAccess), miscFlags_(miscFlags)
{}

D3d11Resource::~D3d11Resource()
{
    if (D3d11Executor* executor = shared()->executor())
        executor->forget(*this);
}

std::string D3d11Resource::describe() const
{
    const ResourceShape& s = memory_.shape();
    if (kind_ == D3d11ResourceKind::Buffer)
        return "the " + std::to_string(s.width) + "-byte buffer";
    std::string size = std::to_string(s.width) + " × " + std::to_string(s.height);
    if (kind_ == D3d11ResourceKind::Texture3D)
        size += " × " + std::to_string(s.depth);
    if (s.arraySize > 1)
        size += " × " + std::to_string(s.arraySize) + " slices";
    return "the " + size + " " + formatName(s.format) + " texture";
}

// A mapped resource may be written through its map's pointer at any time, without a
// count, so nothing is known of it while any of it is mapped; nor while the device's work
// holds newer bytes than the memory.
const uint8_t* D3d11Resource::uniformBlock(uint32_t bytes) const
{
    const bool known = uniformWrites_ != 0 && uniformWrites_ == memory_.writeCount() && uniformBytes_ == bytes &&
                       mapped_.empty() && !gpuNewer_;
    return known ? uniform_ : nullptr;
}

void D3d11Resource::noteUniform(const uint8_t* block, uint32_t bytes)
{
    if (!mapped_.empty() || bytes > sizeof uniform_) {
        uniformWrites_ = 0;
        return;
    }
    std::memcpy(uniform_, block, bytes);
    uniformBytes_ = bytes;
    uniformWrites_ = memory_.writeCount();
}

void D3d11Resource::setMapped(uint32_t subresource, bool mapped)
{
    if (mapped)
        mapped_.insert(subresource);
    else
        mapped_.erase(subresource);
}

D3d11Buffer::D3d11Buffer(std::shared_ptr<D3d11Shared> shared, const D3d11BufferDesc& desc)
    : D3d11Resource(std::move(shared), D3d11ResourceKind::Buffer, bufferShape(desc), desc.usage, desc.bindFlags,
                    desc.cpuAccess, desc.miscFlags),
      desc_(desc)
{}

D3d11Texture2D::D3d11Texture2D(std::shared_ptr<D3d11Shared> shared, const D3d11Texture2DDesc& desc)
    : D3d11Resource(std::move(shared), D3d11ResourceKind::Texture2D, texture2DShape(desc), desc.usage, desc.bindFlags,
                    desc.cpuAccess, desc.miscFlags),
      desc_(desc)
{}

D3d11Texture3D::D3d11Texture3D(std::shared_ptr<D3d11Shared> shared, const D3d11Texture3DDesc& desc)
    : D3d11Resource(std::move(shared), D3d11ResourceKind::Texture3D, texture3DShape(desc), desc.usage, desc.bindFlags,
                    desc.cpuAccess, desc.miscFlags),
      desc_(desc)
{}

D3d11View::D3d11View(std::shared_ptr<D3d11Shared> shared, D3d11ViewKind kind, Ref<D3d11Resource> resource,
                     const D3d11ViewDesc& desc, const D3d11ViewRange& range)
    : D3d11Object(std::move(shared)), kind_(kind), resource_(std::move(resource)), desc_(desc), range_(range)
{}

uint32_t D3d11View::elementBytes() const
{
    if (desc_.raw)
        return 4;
    const auto& buffer = static_cast<const D3d11Buffer&>(*resource_);
    if (buffer.desc().miscFlags & kMiscBufferStructured)
        return buffer.desc().structureStride;
    return formatInfo(desc_.format).blockBytes;
}

bool D3d11View::overlaps(const D3d11View& other) const
{
    if (resource_.get() != other.resource_.get())
        return false;
    if (resource_->kind() == D3d11ResourceKind::Buffer) {
        // Buffer views are compared whole: a buffer read and written at once is a hazard
        // whatever elements each view names.
        return true;
    }
    const D3d11ViewRange& a = range_;
    const D3d11ViewRange& b = other.range_;
    return rangesMeet(a.firstMip, a.mipCount, b.firstMip, b.mipCount) &&
           rangesMeet(a.firstSlice, a.sliceCount, b.firstSlice, b.sliceCount) &&
           rangesMeet(a.firstDepth, std::min(a.depthCount, UINT32_MAX - a.firstDepth), b.firstDepth,
                      std::min(b.depthCount, UINT32_MAX - b.firstDepth));
}

} // namespace qv::plat::gfx
