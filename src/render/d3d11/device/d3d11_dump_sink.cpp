#include "render/d3d11/device/d3d11_dump_sink.h"

#include "platform/gfx/d3d11_context.h"
#include "platform/gfx/d3d11_device.h"
#include "platform/gfx/resource.h"
#include "render/pictures/texture_export.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace gfx = plat::gfx;

namespace {

void appendFailure(DumpSink& sink, const std::string& name, const char* what)
{
    sink.report += "  " + name + what;
}

// Reads one subresource of a 2D texture through a staging copy of that level's size.
void readBackSubresource(DumpSink& sink, gfx::D3d11Texture2D& texture, uint32_t level, uint32_t slice,
                         uint32_t bytesPerTexel, const std::string& name)
{
    const gfx::D3d11Texture2DDesc& source = texture.desc();
    gfx::D3d11Texture2DDesc desc = stagingDesc(source);
    desc.width = std::max(1u, source.width >> level);
    desc.height = std::max(1u, source.height >> level);
    desc.mipLevels = 1;
    desc.arraySize = 1;
    desc.sampleCount = 1;
    desc.sampleQuality = 0;
    gfx::Ref<gfx::D3d11Texture2D> staging;
    if (gfx::failed(sink.device.createTexture2D(desc, nullptr, staging))) {
        appendFailure(sink, name, ": no staging copy\n");
        return;
    }
    sink.context.copySubresourceRegion(*staging, 0, 0, 0, 0, texture, level + slice * source.mipLevels, nullptr);
    gfx::D3d11Mapped mapped;
    if (gfx::failed(sink.context.map(*staging, 0, gfx::D3d11MapKind::Read, mapped))) {
        appendFailure(sink, name, ": would not map\n");
        return;
    }
    const size_t row = size_t(desc.width) * bytesPerTexel;
    std::vector<uint8_t> bytes(row * desc.height, 0);
    for (uint32_t y = 0; y < desc.height; ++y)
        std::memcpy(bytes.data() + y * row, mapped.data + size_t(y) * mapped.rowPitch, row);
    sink.context.unmap(*staging, 0);
    sink.report += exportTextureFile(sink.folder, name, bytes, desc.width, desc.height, bytesPerTexel);
}

// A staging buffer of `size` bytes holding the buffer's bytes from `offset`, mapped and
// copied out; false with the reason appended when it cannot be made or mapped.
bool readBufferRange(DumpSink& sink, gfx::D3d11Buffer& buffer, uint32_t offset, uint32_t size, bool whole,
                     const std::string& name, std::vector<uint8_t>& bytes)
{
    gfx::D3d11BufferDesc desc = stagingDesc(buffer.desc());
    desc.byteWidth = whole ? buffer.desc().byteWidth : size;
    desc.structureStride = 0;
    if (size == 0 && !whole) {
        bytes.clear();
        return true;
    }
    gfx::Ref<gfx::D3d11Buffer> staging;
    if (gfx::failed(sink.device.createBuffer(desc, nullptr, staging))) {
        appendFailure(sink, name, ": no staging copy\n");
        return false;
    }
    if (whole) {
        sink.context.copyResource(*staging, buffer);
    } else {
        const gfx::Box box{offset, 0, 0, offset + size, 1, 1};
        sink.context.copySubresourceRegion(*staging, 0, 0, 0, 0, buffer, 0, &box);
    }
    gfx::D3d11Mapped mapped;
    if (gfx::failed(sink.context.map(*staging, 0, gfx::D3d11MapKind::Read, mapped))) {
        appendFailure(sink, name, ": would not map\n");
        return false;
    }
    bytes.assign(mapped.data, mapped.data + size);
    sink.context.unmap(*staging, 0);
    return true;
}

} // namespace

void readBackModelTexture(DumpSink& sink, gfx::D3d11Texture2D* texture, uint32_t level, uint32_t slice,
                          uint32_t bytesPerTexel, const std::string& name)
{
    if (texture)
        readBackSubresource(sink, *texture, level, slice, bytesPerTexel, name);
}

void readBackReportTexture(DumpSink& sink, gfx::D3d11Texture2D* texture, uint32_t level, uint32_t bytesPerTexel,
                           const std::string& name)
{
    if (!texture) {
        sink.report += "  " + name + ": none\n";
        return;
    }
    readBackSubresource(sink, *texture, level, 0, bytesPerTexel, name);
}

void readBackGroundLayer(DumpSink& sink, gfx::D3d11Texture2D* texture, uint32_t bytesPerTexel, const std::string& base,
                         bool allLevels, bool allSlices)
{
    if (!texture)
        return;
    const gfx::D3d11Texture2DDesc& desc = texture->desc();
    const uint32_t slices = allSlices ? desc.arraySize : 1;
    const uint32_t levels = allLevels ? desc.mipLevels : 1;
    for (uint32_t slice = 0; slice < slices; ++slice)
        for (uint32_t level = 0; level < levels; ++level) {
            std::string name = base;
            if (allSlices && desc.arraySize > 1)
                name += "_s" + std::to_string(slice);
            if (allLevels)
                name += "_l" + std::to_string(level);
            readBackSubresource(sink, *texture, level, slice, bytesPerTexel, name);
        }
}

void readBackGroundTexture(DumpSink& sink, gfx::D3d11Texture3D* texture, uint32_t bytesPerTexel,
                           const std::string& name)
{
    if (!texture)
        return;
    gfx::D3d11Texture3DDesc desc = stagingDesc(texture->desc());
    desc.mipLevels = 1;
    gfx::Ref<gfx::D3d11Texture3D> staging;
    if (gfx::failed(sink.device.createTexture3D(desc, nullptr, staging))) {
        appendFailure(sink, name, ": no staging copy\n");
        return;
    }
    sink.context.copySubresourceRegion(*staging, 0, 0, 0, 0, *texture, 0, nullptr);
    gfx::D3d11Mapped mapped;
    if (gfx::failed(sink.context.map(*staging, 0, gfx::D3d11MapKind::Read, mapped))) {
        appendFailure(sink, name, ": would not map\n");
        return;
    }
    const size_t row = size_t(desc.width) * bytesPerTexel;
    std::vector<uint8_t> bytes(row * desc.height * desc.depth, 0);
    for (uint32_t z = 0; z < desc.depth; ++z)
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(bytes.data() + (size_t(z) * desc.height + y) * row,
                        mapped.data + size_t(z) * mapped.depthPitch + size_t(y) * mapped.rowPitch, row);
    sink.context.unmap(*staging, 0);
    sink.report += exportTextureFile(sink.folder, name, bytes, desc.width, desc.height * desc.depth, bytesPerTexel);
}

void readBackGroundBuffer(DumpSink& sink, gfx::D3d11Buffer* buffer, uint32_t limit, const std::string& name)
{
    if (!buffer)
        return;
    const uint32_t width = buffer->desc().byteWidth;
    const uint32_t size = limit != 0 && limit <= width ? limit : width;
    std::vector<uint8_t> bytes;
    if (readBufferRange(sink, *buffer, 0, size, true, name, bytes))
        sink.report += exportTextureFile(sink.folder, name, bytes, size, 1, 1);
}

std::vector<uint8_t> readBackGroundArray(DumpSink& sink, gfx::D3d11Buffer* buffer, uint32_t offset, uint32_t limit,
                                         const std::string& name)
{
    if (!buffer)
        return {};
    const uint32_t width = buffer->desc().byteWidth;
    const uint32_t size = offset < width ? std::min(width - offset, limit) : 0;
    std::vector<uint8_t> bytes;
    if (!readBufferRange(sink, *buffer, offset, size, false, name, bytes))
        return {};
    sink.report += exportTextureFile(sink.folder, name, bytes, size, 1, 1);
    return bytes;
}

void dumpBytes(DumpSink& sink, const void* data, size_t size, const std::string& name)
{
    const auto* first = static_cast<const uint8_t*>(data);
    const std::vector<uint8_t> bytes(first, first + size);
    sink.report += exportTextureFile(sink.folder, name, bytes, uint32_t(size), 1, 1);
}

} // namespace qv
