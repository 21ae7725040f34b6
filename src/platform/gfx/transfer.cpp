#include "platform/gfx/transfer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv::plat::gfx {

namespace {

// Rows of blocks in memory: a null source reads as zeros.
struct Plane {
    uint8_t* write = nullptr;
    const uint8_t* read = nullptr;
    uint64_t rowPitch = 0;
    uint64_t slicePitch = 0;
};

// A box in blocks.
struct BlockBox {
    uint32_t x = 0, y = 0, z = 0;
    uint32_t wide = 0, high = 0, deep = 0;
};

std::string boxText(const Box& b)
{
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ", " + std::to_string(b.front) + ")–(" +
           std::to_string(b.right) + ", " + std::to_string(b.bottom) + ", " + std::to_string(b.back) + ")";
}

// A texel box of a subresource of width × height × depth as blocks; compressed formats
// take boxes on block edges, or reaching the subresource's edge.
bool toBlocks(const Box& box, uint32_t width, uint32_t height, uint32_t depth, Format formatNumber, BlockBox& out,
              std::string& reason)
{
    const FormatInfo& format = formatInfo(formatNumber);
    if (box.left >= box.right || box.top >= box.bottom || box.front >= box.back) {
        reason = "the box " + boxText(box) + " is empty";
        return false;
    }
    if (box.right > width || box.bottom > height || box.back > depth) {
        reason = "the box " + boxText(box) + " reaches outside the subresource of " + std::to_string(width) + " × " +
                 std::to_string(height) + " × " + std::to_string(depth);
        return false;
    }
    const uint32_t bw = format.blockWidth, bh = format.blockHeight;
    if (box.left % bw || box.top % bh || (box.right % bw && box.right != width) ||
        (box.bottom % bh && box.bottom != height)) {
        reason = "the box " + boxText(box) + " does not lie on the " + std::to_string(bw) + " × " + std::to_string(bh) +
                 " blocks of " + formatName(formatNumber);
        return false;
    }
    out = {box.left / bw,
           box.top / bh,
           box.front,
           (box.right - box.left + bw - 1) / bw,
           (box.bottom - box.top + bh - 1) / bh,
           box.back - box.front};
    return true;
}

void copyBlocks(const Plane& to, const BlockBox& at, const Plane& from, const BlockBox& region, uint32_t blockBytes)
{
    const uint64_t rowBytes = uint64_t(region.wide) * blockBytes;
    for (uint32_t z = 0; z < region.deep; ++z)
        for (uint32_t y = 0; y < region.high; ++y) {
            uint8_t* d = to.write + (at.z + z) * to.slicePitch + (at.y + y) * to.rowPitch + uint64_t(at.x) * blockBytes;
            if (!from.read) {
                std::memset(d, 0, rowBytes);
                continue;
            }
            const uint8_t* s = from.read + (region.z + z) * from.slicePitch + (region.y + y) * from.rowPitch +
                               uint64_t(region.x) * blockBytes;
            std::memmove(d, s, rowBytes);
        }
}

bool subresourceExists(const Resource& r, uint32_t sub, std::string& reason)
{
    if (sub < r.subresourceCount())
        return true;
    reason = "subresource " + std::to_string(sub) + " is past the resource's " + std::to_string(r.subresourceCount());
    return false;
}

bool backing(Resource& r, uint8_t*& memory, std::string& reason)
{
    memory = r.writable();
    if (memory)
        return true;
    reason = "the system gave no memory for a resource of " + std::to_string(r.byteSize()) + " bytes";
    return false;
}

Plane samplePlane(uint8_t* write, const uint8_t* read, const SubresourceLayout& l, uint32_t sample)
{
    const uint64_t at = l.offset + l.sampleBytes * sample;
    return {write ? write + at : nullptr, read ? read + at : nullptr, l.rowBytes, l.sliceBytes};
}

} // namespace

Footprint footprintOf(const Resource& texture, uint32_t subresource, uint32_t rowAlignment)
{
    const SubresourceLayout l = texture.layout(subresource);
    const uint32_t align = std::max(rowAlignment, 1u);
    return {0, texture.shape().format, l.width, l.height, l.depth, (l.rowBytes + align - 1) / align * align};
}

bool copyRegion(Resource& destination, uint32_t destinationSub, uint32_t x, uint32_t y, uint32_t z,
                const Resource& source, uint32_t sourceSub, const Box* box, std::string& reason)
{
    if (!subresourceExists(destination, destinationSub, reason) || !subresourceExists(source, sourceSub, reason))
        return false;
    const bool buffers = destination.shape().dimension == Dimension::Buffer;
    if (buffers != (source.shape().dimension == Dimension::Buffer)) {
        reason = "a copy between a buffer and a texture needs a footprint";
        return false;
    }
    if (buffers) {
        const Box whole = source.fullBox(0);
        const Box b = box ? *box : whole;
        if (b.left >= b.right || b.right > whole.right) {
            reason = "the box " + boxText(b) + " does not lie inside the source buffer";
            return false;
        }
        return copyBufferRegion(destination, x, source, b.left, b.right - b.left, reason);
    }
    const FormatInfo& df = destination.format();
    const FormatInfo& sf = source.format();
    if (df.blockBytes != sf.blockBytes) {
        reason = "a copy from " + formatName(source.shape().format) + " to " + formatName(destination.shape().format) +
                 " needs blocks of one size";
        return false;
    }
    if (destination.shape().sampleCount != source.shape().sampleCount) {
        reason = "a copy needs the same sample count on both sides";
        return false;
    }
    const SubresourceLayout dl = destination.layout(destinationSub);
    const SubresourceLayout sl = source.layout(sourceSub);
    const Box b = box ? *box : source.fullBox(sourceSub);
    BlockBox region;
    if (!toBlocks(b, sl.width, sl.height, sl.depth, source.shape().format, region, reason))
        return false;
    // The destination box covers the same blocks, in the destination's block size.
    // A block at a small level's edge covers texels past it: the box stops at the edge.
    const Box target{x,
                     y,
                     z,
                     std::min(x + region.wide * df.blockWidth, dl.width),
                     std::min(y + region.high * df.blockHeight, dl.height),
                     z + region.deep};
    BlockBox at;
    if (!toBlocks(target, dl.width, dl.height, dl.depth, destination.shape().format, at, reason)) {
        reason = "the destination " + reason.substr(4);
        return false;
    }
    if (at.wide != region.wide || at.high != region.high) {
        reason = "the destination box " + boxText(target) + " holds other blocks than the source box " + boxText(b);
        return false;
    }
    uint8_t* memory = nullptr;
    if (!backing(destination, memory, reason))
        return false;
    for (uint32_t s = 0; s < source.shape().sampleCount; ++s)
        copyBlocks(samplePlane(memory, nullptr, dl, s), at, samplePlane(nullptr, source.readable(), sl, s), region,
                   sf.blockBytes);
    return true;
}

bool copyableWhole(const Resource& destination, const Resource& source)
{
    const ResourceShape& d = destination.shape();
    const ResourceShape& s = source.shape();
    return d.dimension == s.dimension && d.width == s.width && d.height == s.height && d.depth == s.depth &&
           d.mipLevels == s.mipLevels && d.arraySize == s.arraySize && d.sampleCount == s.sampleCount &&
           destination.format().blockBytes == source.format().blockBytes;
}

bool copyWhole(Resource& destination, const Resource& source, std::string& reason)
{
    if (!copyableWhole(destination, source)) {
        reason = "a whole copy needs two resources of one shape";
        return false;
    }
    uint8_t* memory = nullptr;
    if (&destination == &source)
        return true;
    if (!source.readable() && !destination.backed())
        return true; // zeros onto zeros
    if (!backing(destination, memory, reason))
        return false;
    if (source.readable())
        std::memcpy(memory, source.readable(), destination.byteSize());
    else
        std::memset(memory, 0, destination.byteSize());
    return true;
}

bool copyBufferRegion(Resource& destination, uint64_t destinationOffset, const Resource& source, uint64_t sourceOffset,
                      uint64_t bytes, std::string& reason)
{
    if (destination.shape().dimension != Dimension::Buffer || source.shape().dimension != Dimension::Buffer) {
        reason = "a copy of bytes needs two buffers";
        return false;
    }
    if (sourceOffset > source.byteSize() || bytes > source.byteSize() - sourceOffset ||
        destinationOffset > destination.byteSize() || bytes > destination.byteSize() - destinationOffset) {
        reason = "a copy of " + std::to_string(bytes) + " bytes from " + std::to_string(sourceOffset) + " to " +
                 std::to_string(destinationOffset) + " reaches past a buffer";
        return false;
    }
    uint8_t* memory = nullptr;
    if (!backing(destination, memory, reason))
        return false;
    if (source.readable())
        std::memmove(memory + destinationOffset, source.readable() + sourceOffset, bytes);
    else
        std::memset(memory + destinationOffset, 0, bytes);
    return true;
}

bool writeRegion(Resource& destination, uint32_t subresource, const Box* box, const void* data, uint64_t rowPitch,
                 uint64_t slicePitch, std::string& reason)
{
    if (!subresourceExists(destination, subresource, reason))
        return false;
    if (destination.shape().sampleCount != 1) {
        reason = "a multisampled texture cannot be written from the CPU";
        return false;
    }
    const SubresourceLayout l = destination.layout(subresource);
    const Box b = box ? *box : destination.fullBox(subresource);
    BlockBox region;
    const bool buffer = destination.shape().dimension == Dimension::Buffer;
    if (buffer) {
        if (b.left >= b.right || b.right > destination.byteSize()) {
            reason = "the box " + boxText(b) + " does not lie inside the buffer";
            return false;
        }
        region = {b.left, 0, 0, b.right - b.left, 1, 1};
    } else if (!toBlocks(b, l.width, l.height, l.depth, destination.shape().format, region, reason)) {
        return false;
    }
    const uint32_t blockBytes = buffer ? 1 : destination.format().blockBytes;
    if (!buffer && ((region.high > 1 && rowPitch < uint64_t(region.wide) * blockBytes) ||
                    (region.deep > 1 && slicePitch < rowPitch * region.high))) {
        reason = "the rows given are shorter than the box's";
        return false;
    }
    uint8_t* memory = nullptr;
    if (!backing(destination, memory, reason))
        return false;
    const Plane from{nullptr, static_cast<const uint8_t*>(data), rowPitch, slicePitch};
    BlockBox origin = region;
    origin.x = origin.y = origin.z = 0;
    copyBlocks(samplePlane(memory, nullptr, l, 0), region, from, origin, blockBytes);
    return true;
}

namespace {

bool footprintFits(const Resource& texture, uint32_t subresource, const Footprint& footprint, std::string& reason)
{
    if (!subresourceExists(texture, subresource, reason))
        return false;
    const FormatInfo& tf = texture.format();
    const FormatInfo& ff = formatInfo(footprint.format);
    if (ff.blockBytes == tf.blockBytes && ff.blockWidth == tf.blockWidth)
        return true;
    reason = "the footprint's " + formatName(footprint.format) + " does not match the texture's " +
             formatName(texture.shape().format);
    return false;
}

// The footprint as a plane of a buffer, after checking it lies inside the buffer.
bool footprintPlane(const Resource& buffer, const Footprint& f, const FormatInfo& format, Plane& plane,
                    std::string& reason)
{
    if (buffer.shape().dimension != Dimension::Buffer) {
        reason = "a footprint lies in a buffer";
        return false;
    }
    const uint64_t rows = (f.height + format.blockHeight - 1) / format.blockHeight;
    const uint64_t rowBytes = uint64_t((f.width + format.blockWidth - 1) / format.blockWidth) * format.blockBytes;
    if (f.rowPitch < rowBytes) {
        reason = "the footprint's row pitch of " + std::to_string(f.rowPitch) + " is shorter than its rows of " +
                 std::to_string(rowBytes) + " bytes";
        return false;
    }
    const uint64_t end = f.offset + (uint64_t(f.depth) * rows - 1) * f.rowPitch + rowBytes;
    if (end > buffer.byteSize()) {
        reason = "the footprint reaches to byte " + std::to_string(end) + " of a buffer of " +
                 std::to_string(buffer.byteSize());
        return false;
    }
    plane.rowPitch = f.rowPitch;
    plane.slicePitch = f.rowPitch * rows;
    return true;
}

} // namespace

bool copyToFootprint(Resource& buffer, const Footprint& footprint, uint32_t x, uint32_t y, uint32_t z,
                     const Resource& texture, uint32_t subresource, const Box* box, std::string& reason)
{
    if (!footprintFits(texture, subresource, footprint, reason))
        return false;
    const FormatInfo& tf = texture.format();
    const FormatInfo& ff = formatInfo(footprint.format);
    Plane to;
    if (!footprintPlane(buffer, footprint, ff, to, reason))
        return false;
    const SubresourceLayout l = texture.layout(subresource);
    BlockBox region, at;
    if (!toBlocks(box ? *box : texture.fullBox(subresource), l.width, l.height, l.depth, texture.shape().format, region,
                  reason))
        return false;
    const Box target{x,
                     y,
                     z,
                     std::min(footprint.width, x + region.wide * ff.blockWidth),
                     std::min(footprint.height, y + region.high * ff.blockHeight),
                     z + region.deep};
    if (!toBlocks(target, footprint.width, footprint.height, footprint.depth, footprint.format, at, reason) ||
        at.wide != region.wide || at.high != region.high) {
        reason = "the copy does not fit the footprint of " + std::to_string(footprint.width) + " × " +
                 std::to_string(footprint.height) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        return false;
    }
    uint8_t* memory = nullptr;
    if (!backing(buffer, memory, reason))
        return false;
    to.write = memory + footprint.offset;
    copyBlocks(to, at, samplePlane(nullptr, texture.readable(), l, 0), region, tf.blockBytes);
    return true;
}

bool copyFromFootprint(Resource& texture, uint32_t subresource, uint32_t x, uint32_t y, uint32_t z,
                       const Resource& buffer, const Footprint& footprint, const Box* box, std::string& reason)
{
    if (!footprintFits(texture, subresource, footprint, reason))
        return false;
    const FormatInfo& tf = texture.format();
    const FormatInfo& ff = formatInfo(footprint.format);
    Plane from;
    if (!footprintPlane(buffer, footprint, ff, from, reason))
        return false;
    BlockBox region, at;
    const Box whole{0, 0, 0, footprint.width, footprint.height, footprint.depth};
    if (!toBlocks(box ? *box : whole, footprint.width, footprint.height, footprint.depth, footprint.format, region,
                  reason))
        return false;
    const SubresourceLayout l = texture.layout(subresource);
    const Box target{x,
                     y,
                     z,
                     std::min(l.width, x + region.wide * tf.blockWidth),
                     std::min(l.height, y + region.high * tf.blockHeight),
                     z + region.deep};
    if (!toBlocks(target, l.width, l.height, l.depth, texture.shape().format, at, reason) || at.wide != region.wide ||
        at.high != region.high) {
        reason = "the footprint's box does not fit subresource " + std::to_string(subresource) + " at (" +
                 std::to_string(x) + ", " + std::to_string(y) + ")";
        return false;
    }
    uint8_t* memory = nullptr;
    if (!backing(texture, memory, reason))
        return false;
    from.read = buffer.readable() ? buffer.readable() + footprint.offset : nullptr;
    copyBlocks(samplePlane(memory, nullptr, l, 0), at, from, region, tf.blockBytes);
    return true;
}

namespace {

// The blocks a fill of the box covers; false, with the reason, for a fill that cannot be.
bool fillBlocks(const Resource& destination, uint32_t subresource, const Box* box, uint32_t blockBytes,
                BlockBox& region, std::string& reason)
{
    if (!subresourceExists(destination, subresource, reason))
        return false;
    const SubresourceLayout l = destination.layout(subresource);
    const bool buffer = destination.shape().dimension == Dimension::Buffer;
    const uint32_t size = buffer ? blockBytes : destination.format().blockBytes;
    if (size != blockBytes || blockBytes == 0) {
        reason = "a fill of " + std::to_string(blockBytes) + "-byte values does not match the resource's blocks";
        return false;
    }
    if (buffer) {
        const Box b = box ? *box : Box{0, 0, 0, uint32_t(destination.byteSize() / blockBytes), 1, 1};
        if (b.left >= b.right || uint64_t(b.right) * blockBytes > destination.byteSize()) {
            reason = "the elements " + std::to_string(b.left) + " to " + std::to_string(b.right) +
                     " do not lie inside the buffer";
            return false;
        }
        region = {b.left, 0, 0, b.right - b.left, 1, 1};
        return true;
    }
    return toBlocks(box ? *box : destination.fullBox(subresource), l.width, l.height, l.depth,
                    destination.shape().format, region, reason);
}

// Changes the bits the mask sets in each block of the row, a word at a time where the
// blocks are made of whole words.
void fillMasked(uint8_t* row, uint32_t blocks, const uint8_t* block, const uint8_t* mask, uint32_t blockBytes)
{
    const uint64_t bytes = uint64_t(blocks) * blockBytes;
    if (blockBytes % 4 == 0 && blockBytes <= 16) {
        uint32_t keep[4], put[4];
        const uint32_t words = blockBytes / 4;
        for (uint32_t w = 0; w < words; ++w) {
            uint32_t m, b;
            std::memcpy(&m, mask + w * 4, 4);
            std::memcpy(&b, block + w * 4, 4);
            keep[w] = ~m;
            put[w] = b & m;
        }
        for (uint64_t at = 0; at < bytes; at += blockBytes)
            for (uint32_t w = 0; w < words; ++w) {
                uint32_t v;
                std::memcpy(&v, row + at + w * 4, 4);
                v = (v & keep[w]) | put[w];
                std::memcpy(row + at + w * 4, &v, 4);
            }
        return;
    }
    for (uint64_t at = 0; at < bytes; at += blockBytes)
        for (uint32_t i = 0; i < blockBytes; ++i)
            row[at + i] = uint8_t((row[at + i] & ~mask[i]) | (block[i] & mask[i]));
}

} // namespace

bool checkFill(const Resource& destination, uint32_t subresource, const Box* box, uint32_t blockBytes,
               std::string& reason)
{
    BlockBox region;
    return fillBlocks(destination, subresource, box, blockBytes, region, reason);
}

bool fillRegion(Resource& destination, uint32_t subresource, const Box* box, const uint8_t* block, uint32_t blockBytes,
                std::string& reason, const uint8_t* writeMask)
{
    BlockBox region;
    if (!fillBlocks(destination, subresource, box, blockBytes, region, reason))
        return false;
    uint8_t* memory = nullptr;
    if (!backing(destination, memory, reason))
        return false;
    const SubresourceLayout l = destination.layout(subresource);
    const uint64_t rowBytes = uint64_t(region.wide) * blockBytes;
    // Without a mask the first row is filled by doubling what is written, and the rows after
    // it are copies of it: a clear of a large target runs at the speed of memcpy.
    const uint8_t* firstRow = nullptr;
    for (uint32_t s = 0; s < destination.shape().sampleCount; ++s) {
        const Plane p = samplePlane(memory, nullptr, l, s);
        for (uint32_t z = 0; z < region.deep; ++z)
            for (uint32_t y = 0; y < region.high; ++y) {
                uint8_t* row = p.write + (region.z + z) * p.slicePitch + (region.y + y) * p.rowPitch +
                               uint64_t(region.x) * blockBytes;
                if (writeMask) {
                    fillMasked(row, region.wide, block, writeMask, blockBytes);
                } else if (firstRow) {
                    std::memcpy(row, firstRow, rowBytes);
                } else {
                    std::memcpy(row, block, blockBytes);
                    for (uint64_t done = blockBytes; done < rowBytes; done *= 2)
                        std::memcpy(row + done, row, std::min(done, rowBytes - done));
                    firstRow = row;
                }
            }
    }
    return true;
}

bool resolveSamples(Resource& destination, uint32_t destinationSub, const Resource& source, uint32_t sourceSub,
                    Format format, std::string& reason)
{
    if (!subresourceExists(destination, destinationSub, reason) || !subresourceExists(source, sourceSub, reason))
        return false;
    const SubresourceLayout dl = destination.layout(destinationSub);
    const SubresourceLayout sl = source.layout(sourceSub);
    const uint32_t blockBytes = source.format().blockBytes;
    if (destination.shape().sampleCount != 1 || dl.width != sl.width || dl.height != sl.height ||
        destination.format().blockBytes != blockBytes) {
        reason = "a resolve needs a single-sampled destination of the source's size and block size";
        return false;
    }
    uint8_t* memory = nullptr;
    if (!backing(destination, memory, reason))
        return false;
    const Plane to = samplePlane(memory, nullptr, dl, 0);
    const BlockBox all{0, 0, 0, dl.rowBytes / blockBytes, dl.rows, dl.depth};
    const uint32_t samples = std::max(source.shape().sampleCount, 1u);
    const FormatInfo& asked = formatInfo(format);
    const Format read = asked.known() && asked.blockBytes == blockBytes ? format : source.shape().format;
    const FormatInfo& info = formatInfo(read);
    float probe[4];
    const uint8_t zero[16] = {};
    const bool bytes = info.type == ChannelType::Unorm &&
                       (info.packing == Packing::Bgra || (info.packing == Packing::Plain && info.channelBits == 8));
    if (samples == 1 || !source.readable() || (!bytes && !decodeColour(read, zero, probe))) {
        copyBlocks(to, all, samplePlane(nullptr, source.readable(), sl, 0), all, blockBytes);
        return true;
    }
    std::vector<Plane> from;
    for (uint32_t s = 0; s < samples; ++s)
        from.push_back(samplePlane(nullptr, source.readable(), sl, s));
    for (uint32_t z = 0; z < all.deep; ++z)
        for (uint32_t y = 0; y < all.high; ++y) {
            uint8_t* d = to.write + z * to.slicePitch + y * to.rowPitch;
            const uint64_t row = z * sl.sliceBytes + y * uint64_t(sl.rowBytes);
            for (uint32_t x = 0; x < all.wide; ++x, d += blockBytes) {
                const uint64_t at = row + uint64_t(x) * blockBytes;
                if (bytes) {
                    // Normalized bytes: the mean of each byte, rounded, is the mean colour.
                    for (uint32_t b = 0; b < blockBytes; ++b) {
                        uint32_t sum = samples / 2;
                        for (const Plane& p : from)
                            sum += p.read[at + b];
                        d[b] = uint8_t(sum / samples);
                    }
                    continue;
                }
                float mean[4] = {};
                for (const Plane& p : from) {
                    float colour[4];
                    static_cast<void>(decodeColour(read, p.read + at, colour));
                    for (int c = 0; c < 4; ++c)
                        mean[c] += colour[c] / float(samples);
                }
                static_cast<void>(encodeColour(read, mean, d, reason));
            }
        }
    reason.clear();
    return true;
}

} // namespace qv::plat::gfx
