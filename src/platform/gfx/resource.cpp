#include "platform/gfx/resource.h"

#include <algorithm>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace qv::plat::gfx {

namespace {

uint32_t mipSize(uint64_t size, uint32_t mip)
{
    return uint32_t(std::max<uint64_t>(1, size >> mip));
}

uint32_t divideUp(uint32_t value, uint32_t by)
{
    return (value + by - 1) / by;
}

uint64_t systemPageBytes()
{
    return uint64_t(sysconf(_SC_PAGESIZE));
}

} // namespace

bool Resource::checkShape(const ResourceShape& shape, std::string& reason)
{
    const FormatInfo& info = formatInfo(shape.format);
    if (shape.width == 0 || shape.height == 0 || shape.depth == 0 || shape.arraySize == 0) {
        reason = "a resource cannot have a size of 0";
        return false;
    }
    if (shape.dimension == Dimension::Buffer) {
        if (shape.height != 1 || shape.depth != 1 || shape.mipLevels != 1 || shape.arraySize != 1 ||
            shape.sampleCount != 1) {
            reason = "a buffer has one row, one level, one slice and one sample";
            return false;
        }
    } else {
        if (!info.known()) {
            reason = "the format " + formatName(shape.format) + " is not one the device knows";
            return false;
        }
        if (shape.width > (1u << 16) || shape.height > (1u << 16) || shape.depth > 2048 || shape.arraySize > 2048) {
            reason = "a texture of " + std::to_string(shape.width) + " × " + std::to_string(shape.height) +
                     " is larger than the device takes";
            return false;
        }
        const uint64_t largest = std::max<uint64_t>({shape.width, shape.height, shape.depth});
        uint32_t levels = 1;
        while ((largest >> levels) != 0)
            ++levels;
        if (shape.mipLevels == 0 || shape.mipLevels > levels) {
            reason = std::to_string(shape.mipLevels) + " levels do not fit a texture whose largest side is " +
                     std::to_string(largest);
            return false;
        }
        const uint32_t samples = shape.sampleCount;
        if (samples == 0 || samples > 32 || (samples & (samples - 1)) != 0) {
            reason = std::to_string(samples) + " samples is not a count a texture can have";
            return false;
        }
        if (samples > 1 && (shape.dimension != Dimension::Texture2D || shape.mipLevels != 1)) {
            reason = "only a 2D texture of one level can have several samples";
            return false;
        }
    }
    ResourceShape copy = shape;
    if (copy.dimension == Dimension::Buffer)
        copy.format = DXGI_FORMAT_UNKNOWN;
    if (Resource(copy).byteSize() > kMaxBytes) {
        reason = "a resource of more than 1 TiB is larger than the device takes";
        return false;
    }
    return true;
}

Resource::Resource(const ResourceShape& shape, bool ownPages)
    : shape_(shape), format_(&formatInfo(shape.format)), ownPages_(ownPages)
{
    bytes_ = shape_.dimension == Dimension::Buffer ? shape_.width : 0;
    if (shape_.dimension != Dimension::Buffer) {
        const SubresourceLayout last = layout(subresourceCount() - 1);
        bytes_ = last.offset + last.sampleBytes * shape_.sampleCount;
    }
}

Resource::~Resource()
{
    giveBack(memory_.load());
}

uint64_t Resource::pagedBytes() const
{
    if (bytes_ < kPagedFrom && !(ownPages_ && bytes_ > 0))
        return 0;
    const uint64_t page = systemPageBytes();
    return (bytes_ + page - 1) / page * page;
}

uint8_t* Resource::takeMemory() const
{
    if (const uint64_t paged = pagedBytes()) {
        void* pages = mmap(nullptr, paged, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return pages == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pages);
    }
    // calloc's pages come from the system zeroed and only when touched.
    return static_cast<uint8_t*>(std::calloc(1, std::max<uint64_t>(bytes_, 1)));
}

void Resource::giveBack(uint8_t* memory) const
{
    if (memory && pagedBytes())
        munmap(memory, pagedBytes());
    else
        std::free(memory);
}

SubresourceLayout Resource::layout(uint32_t subresource) const
{
    SubresourceLayout out;
    if (shape_.dimension == Dimension::Buffer) {
        out.width = uint32_t(std::min<uint64_t>(shape_.width, UINT32_MAX));
        out.height = out.depth = out.rows = 1;
        out.rowBytes = out.width;
        out.sliceBytes = out.sampleBytes = shape_.width;
        return out;
    }
    const uint32_t levels = shape_.mipLevels;
    const uint32_t mip = subresource % levels;
    const uint32_t slice = subresource / levels;
    uint64_t offset = 0;
    for (uint32_t m = 0; m < levels; ++m) {
        const uint32_t w = mipSize(shape_.width, m);
        const uint32_t h = mipSize(shape_.height, m);
        const uint32_t d = shape_.dimension == Dimension::Texture3D ? mipSize(shape_.depth, m) : 1;
        const uint64_t rowBytes = uint64_t(divideUp(w, format_->blockWidth)) * format_->blockBytes;
        const uint32_t rows = divideUp(h, format_->blockHeight);
        const uint64_t sampleBytes = rowBytes * rows * d;
        if (m == mip) {
            out.offset = offset;
            out.width = w;
            out.height = h;
            out.depth = d;
            out.rowBytes = uint32_t(rowBytes);
            out.rows = rows;
            out.sliceBytes = rowBytes * rows;
            out.sampleBytes = sampleBytes;
        }
        offset += sampleBytes * shape_.sampleCount;
    }
    // offset now holds one whole slice: all its levels.
    out.offset += offset * slice;
    return out;
}

Box Resource::fullBox(uint32_t subresource) const
{
    const SubresourceLayout l = layout(subresource);
    if (shape_.dimension == Dimension::Buffer)
        return {0, 0, 0, uint32_t(std::min<uint64_t>(shape_.width, UINT32_MAX)), 1, 1};
    return {0, 0, 0, l.width, l.height, l.depth};
}

uint8_t* Resource::writable()
{
    writes_.fetch_add(1, std::memory_order_acq_rel);
    uint8_t* memory = memory_.load(std::memory_order_acquire);
    if (memory)
        return memory;
    std::lock_guard lock(backing_);
    memory = memory_.load(std::memory_order_relaxed);
    if (!memory) {
        memory = takeMemory();
        memory_.store(memory, std::memory_order_release);
    }
    return memory;
}

void Resource::release()
{
    std::lock_guard lock(backing_);
    giveBack(memory_.exchange(nullptr, std::memory_order_acq_rel));
}

} // namespace qv::plat::gfx
