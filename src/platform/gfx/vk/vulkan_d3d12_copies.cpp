// A list's copies on the device: between buffers, between textures, and between a texture
// and a footprint in a buffer; and its resolves of multisampled textures. A copy the device's commands do not take as
// it stands (a resource's copy onto itself, depth or multisampled textures, blocks of other sizes, a region past an
// edge, an offset the commands cannot start at) is left to the host, which checks it and says what is wrong.
#include "platform/gfx/d3d12_resource.h"
#include "platform/gfx/vk/vulkan_d3d12_executor.h"
#include "platform/gfx/vk/vulkan_depth_staging.h"
#include "platform/gfx/vk/vulkan_formats.h"
#include "platform/gfx/vk/vulkan_submissions.h"

#include <algorithm>

namespace qv::plat::gfx {

namespace {

constexpr VulkanScope kCopyReads{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT};
constexpr VulkanScope kCopyWrites{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT};
constexpr VulkanScope kFillWrites{VK_PIPELINE_STAGE_2_CLEAR_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT};
constexpr VulkanScope kResolveReads{VK_PIPELINE_STAGE_2_RESOLVE_BIT, VK_ACCESS_2_TRANSFER_READ_BIT};
constexpr VulkanScope kResolveWrites{VK_PIPELINE_STAGE_2_RESOLVE_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT};

// A texture the copy commands take as its memory lays it: one plane, one sample, no depth.
bool plainTexture(D3d12Resource& resource)
{
    if (resource.isBuffer())
        return false;
    const ResourceShape& shape = resource.memory().shape();
    const FormatInfo& info = formatInfo(shape.format);
    return shape.sampleCount == 1 && info.known() && !info.depth;
}

// The subresource's level and slice, of a plain texture's only plane; false past its last.
bool levelOf(const Resource& memory, uint32_t sub, VkImageSubresourceLayers& out)
{
    if (sub >= memory.subresourceCount())
        return false;
    const uint32_t mips = memory.shape().mipLevels;
    out = {VK_IMAGE_ASPECT_COLOR_BIT, sub % mips, sub / mips, 1};
    return true;
}

// The box in whole blocks, inside a size of texels; false when a side lies off a block's
// edge (other than at the size's own edge) or past the size.
bool blockBox(const Box& b, uint32_t width, uint32_t height, uint32_t depth, const FormatInfo& f)
{
    const auto fits = [](uint32_t low, uint32_t high, uint32_t size, uint32_t block) {
        return low < high && high <= size && low % block == 0 && (high % block == 0 || high == size);
    };
    return fits(b.left, b.right, width, f.blockWidth) && fits(b.top, b.bottom, height, f.blockHeight) &&
           b.front < b.back && b.back <= depth;
}

// The region of a footprint the box covers, as a buffer-and-image copy gives it; false when
// the commands cannot take it.
bool footprintRegion(const Footprint& fp, const Box& b, const FormatInfo& texel, VkBufferImageCopy& out)
{
    const FormatInfo& f = formatInfo(fp.format);
    if (f.blockBytes != texel.blockBytes || f.blockWidth != texel.blockWidth || f.blockHeight != texel.blockHeight ||
        fp.rowPitch % f.blockBytes != 0 || !blockBox(b, fp.width, fp.height, fp.depth, f))
        return false;
    const uint64_t rows = (fp.height + f.blockHeight - 1) / f.blockHeight;
    out.bufferOffset = fp.offset + uint64_t(b.front) * rows * fp.rowPitch +
                       uint64_t(b.top / f.blockHeight) * fp.rowPitch + uint64_t(b.left / f.blockWidth) * f.blockBytes;
    out.bufferRowLength = fp.rowPitch / f.blockBytes * f.blockWidth;
    out.bufferImageHeight = uint32_t(rows * f.blockHeight);
    out.imageExtent = {b.right - b.left, b.bottom - b.top, b.back - b.front};
    return out.bufferOffset % std::max<uint32_t>(f.blockBytes, 4) == 0;
}

// Whether a box of the extent at (x, y, z) lies inside the level, on its blocks.
bool fitsAt(const Resource& memory, uint32_t mip, uint32_t x, uint32_t y, uint32_t z, const VkExtent3D& extent)
{
    const SubresourceLayout l = memory.layout(mip);
    const Box at{x, y, z, x + extent.width, y + extent.height, z + extent.depth};
    return blockBox(at, l.width, l.height, l.depth, memory.format());
}

} // namespace

bool VulkanD3d12Executor::copy(const D3d12Copy& c)
{
    std::lock_guard hold(lock_);
    ++calls_;
    if (!c.to || !c.from || c.to == c.from)
        return false;
    D3d12Resource& to = *c.to;
    D3d12Resource& from = *c.from;
    const Resource& target = to.memory();
    const Resource& source = from.memory();
    // What the copy records, once both resources are held; checked before anything is.
    VkBufferCopy bytes{};
    std::vector<VkImageCopy> images;
    VkBufferImageCopy placed{};
    enum class Way : uint8_t { Bytes, Images, ToImage, FromImage } way;
    switch (c.kind) {
    case D3d12Copy::Kind::Bytes:
        if (!to.isBuffer() || !from.isBuffer() || c.size == 0 || c.toOffset > target.byteSize() ||
            c.size > target.byteSize() - c.toOffset || c.fromOffset > source.byteSize() ||
            c.size > source.byteSize() - c.fromOffset)
            return false;
        bytes = {c.fromOffset, c.toOffset, c.size};
        way = Way::Bytes;
        break;
    case D3d12Copy::Kind::Whole:
        if (to.isBuffer() && from.isBuffer()) {
            if (target.byteSize() != source.byteSize() || target.byteSize() == 0)
                return false;
            bytes = {0, 0, target.byteSize()};
            way = Way::Bytes;
            break;
        }
        if (!plainTexture(to) || !plainTexture(from) || !copyableWhole(target, source))
            return false;
        for (uint32_t sub = 0; sub < target.subresourceCount(); ++sub) {
            VkImageCopy region{};
            static_cast<void>(levelOf(target, sub, region.dstSubresource));
            static_cast<void>(levelOf(source, sub, region.srcSubresource));
            const SubresourceLayout l = target.layout(region.dstSubresource.mipLevel);
            region.extent = {l.width, l.height, l.depth};
            images.push_back(region);
        }
        way = Way::Images;
        break;
    case D3d12Copy::Kind::Region:
        if (c.fromFootprint && !c.toFootprint) {
            if (!from.isBuffer() || !plainTexture(to))
                return false;
            const Footprint& fp = *c.fromFootprint;
            const Box b = c.box ? *c.box : Box{0, 0, 0, fp.width, fp.height, fp.depth};
            if (!levelOf(target, c.toSub, placed.imageSubresource) ||
                !footprintRegion(fp, b, target.format(), placed) ||
                !fitsAt(target, placed.imageSubresource.mipLevel, c.x, c.y, c.z, placed.imageExtent))
                return false;
            const uint64_t rows = placed.bufferImageHeight / target.format().blockHeight;
            const uint64_t last = fp.offset + uint64_t(fp.depth) * rows * fp.rowPitch;
            if (last > source.byteSize())
                return false;
            placed.imageOffset = {int32_t(c.x), int32_t(c.y), int32_t(c.z)};
            way = Way::ToImage;
        } else if (c.toFootprint && !c.fromFootprint) {
            if (!to.isBuffer() || !plainTexture(from) || c.x != 0 || c.y != 0 || c.z != 0)
                return false;
            const Footprint& fp = *c.toFootprint;
            if (!levelOf(source, c.fromSub, placed.imageSubresource))
                return false;
            const SubresourceLayout l = source.layout(placed.imageSubresource.mipLevel);
            const Box b = c.box ? *c.box : Box{0, 0, 0, l.width, l.height, l.depth};
            if (!blockBox(b, l.width, l.height, l.depth, source.format()))
                return false;
            const Box into{0, 0, 0, b.right - b.left, b.bottom - b.top, b.back - b.front};
            if (!footprintRegion(fp, into, source.format(), placed))
                return false;
            const uint64_t rows = placed.bufferImageHeight / source.format().blockHeight;
            if (fp.offset + uint64_t(fp.depth) * rows * fp.rowPitch > target.byteSize())
                return false;
            placed.imageOffset = {int32_t(b.left), int32_t(b.top), int32_t(b.front)};
            way = Way::FromImage;
        } else if (!c.toFootprint && !c.fromFootprint) {
            if (!plainTexture(to) || !plainTexture(from) || target.format().blockBytes != source.format().blockBytes ||
                target.format().blockWidth != source.format().blockWidth ||
                target.format().blockHeight != source.format().blockHeight)
                return false;
            VkImageCopy region{};
            if (!levelOf(target, c.toSub, region.dstSubresource) || !levelOf(source, c.fromSub, region.srcSubresource))
                return false;
            const SubresourceLayout l = source.layout(region.srcSubresource.mipLevel);
            const Box b = c.box ? *c.box : Box{0, 0, 0, l.width, l.height, l.depth};
            if (!blockBox(b, l.width, l.height, l.depth, source.format()))
                return false;
            region.srcOffset = {int32_t(b.left), int32_t(b.top), int32_t(b.front)};
            region.dstOffset = {int32_t(c.x), int32_t(c.y), int32_t(c.z)};
            region.extent = {b.right - b.left, b.bottom - b.top, b.back - b.front};
            if (!fitsAt(target, region.dstSubresource.mipLevel, c.x, c.y, c.z, region.extent))
                return false;
            images.push_back(region);
            way = Way::Images;
        } else {
            return false;
        }
        break;
    default: return false;
    }

    std::string reason;
    Tracked* t = prepare(to, reason);
    Tracked* f = t ? prepare(from, reason) : nullptr;
    if (!t || !f || (t->image.image && combinedDepth(t->format)) || (f->image.image && combinedDepth(f->format)))
        return false;
    const VkImageLayout toLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    const VkImageLayout fromLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    ownUse(*t, t->image.image ? toLayout : VK_IMAGE_LAYOUT_GENERAL, kCopyWrites);
    ownUse(*f, f->image.image ? fromLayout : VK_IMAGE_LAYOUT_GENERAL, kCopyReads);
    VkCommandBuffer commands = recording();
    switch (way) {
    case Way::Bytes: vkCmdCopyBuffer(commands, f->buffer.buffer, t->buffer.buffer, 1, &bytes); break;
    case Way::Images:
        vkCmdCopyImage(commands, f->image.image, fromLayout, t->image.image, toLayout, uint32_t(images.size()),
                       images.data());
        break;
    case Way::ToImage: vkCmdCopyBufferToImage(commands, f->buffer.buffer, t->image.image, toLayout, 1, &placed); break;
    case Way::FromImage:
        vkCmdCopyImageToBuffer(commands, f->image.image, fromLayout, t->buffer.buffer, 1, &placed);
        break;
    }
    ownUseDone(*f, f->image.image ? fromLayout : VK_IMAGE_LAYOUT_GENERAL, kCopyReads);
    ownUseDone(*t, t->image.image ? toLayout : VK_IMAGE_LAYOUT_GENERAL, kCopyWrites);
    deviceWrote(*t);
    ++copied_;
    return true;
}

bool VulkanD3d12Executor::resolve(D3d12Resource& to, uint32_t toSub, D3d12Resource& from, uint32_t fromSub,
                                  Format format)
{
    std::lock_guard hold(lock_);
    ++calls_;
    if (&to == &from || to.isBuffer() || from.isBuffer())
        return false;
    const Resource& target = to.memory();
    const Resource& source = from.memory();
    const FormatInfo& info = formatInfo(source.shape().format);
    VkImageSubresourceLayers into{}, outOf{};
    if (target.shape().sampleCount != 1 || info.depth || !info.known() || !levelOf(target, toSub, into) ||
        !levelOf(source, fromSub, outOf))
        return false;
    const SubresourceLayout tl = target.layout(toSub), sl = source.layout(fromSub);
    if (tl.width != sl.width || tl.height != sl.height || tl.depth != 1 || sl.depth != 1)
        return false;
    std::string reason;
    Tracked* t = prepare(to, reason);
    Tracked* f = t ? prepare(from, reason) : nullptr;
    // The device's resolve averages in the images' own format, so both must be made in the
    // one the list names (a typeless pair read as another format is the host's to do).
    if (!t || !f || !t->image.image || !f->image.image || t->format != f->format ||
        (format != DXGI_FORMAT_UNKNOWN && vulkanFormat(format) != f->format) || isDepthFormat(f->format))
        return false;
    const VkImageLayout toLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    const VkImageLayout fromLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    // A source of one sample resolves to itself: a copy.
    const bool samples = source.shape().sampleCount > 1;
    const VulkanScope reads = samples ? kResolveReads : kCopyReads, writes = samples ? kResolveWrites : kCopyWrites;
    ownUse(*t, toLayout, writes);
    ownUse(*f, fromLayout, reads);
    const VkExtent3D extent{tl.width, tl.height, 1};
    if (samples) {
        const VkImageResolve region{outOf, {}, into, {}, extent};
        vkCmdResolveImage(recording(), f->image.image, fromLayout, t->image.image, toLayout, 1, &region);
    } else {
        const VkImageCopy region{outOf, {}, into, {}, extent};
        vkCmdCopyImage(recording(), f->image.image, fromLayout, t->image.image, toLayout, 1, &region);
    }
    ownUseDone(*f, fromLayout, reads);
    ownUseDone(*t, toLayout, writes);
    deviceWrote(*t);
    ++resolved_;
    return true;
}

bool VulkanD3d12Executor::fillBuffer(D3d12Resource& buffer, uint64_t offset, uint64_t size, uint32_t word)
{
    std::lock_guard hold(lock_);
    ++calls_;
    const uint64_t bytes = buffer.memory().byteSize();
    if (!buffer.isBuffer() || size == 0 || offset % 4 != 0 || size % 4 != 0 || offset > bytes || size > bytes - offset)
        return false;
    std::string reason;
    Tracked* t = prepare(buffer, reason);
    if (!t)
        return false;
    ownUse(*t, VK_IMAGE_LAYOUT_GENERAL, kFillWrites);
    vkCmdFillBuffer(recording(), t->buffer.buffer, offset, size, word);
    ownUseDone(*t, VK_IMAGE_LAYOUT_GENERAL, kFillWrites);
    deviceWrote(*t);
    ++filled_;
    return true;
}

void VulkanD3d12Executor::deviceWrote(Tracked& t)
{
    submissions_->markUsed();
    t.uploaded = t.resource->memory().writeCount();
    // A buffer in its resource's own pages takes the bytes there as the work runs, and the
    // host reads them once it is done; any other holds the newest bytes on the device, and
    // its memory is not uploaded over them.
    if (t.buffer.pages.lent) {
        ownUse(t, VK_IMAGE_LAYOUT_GENERAL, {VK_PIPELINE_STAGE_2_HOST_BIT, VK_ACCESS_2_HOST_READ_BIT});
        t.newer = false;
    } else {
        t.newer = true;
    }
}

} // namespace qv::plat::gfx
