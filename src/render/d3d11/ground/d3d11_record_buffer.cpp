// The world passes' record buffer, grown ahead of what they ask so it is seldom made again.
#include "render/d3d11/ground/d3d11_ground.h"

#include <algorithm>

namespace qv {

namespace gfx = plat::gfx;

namespace {

constexpr uint32_t kRecordBytes = 32;
// Beyond this a buffer's size no longer fits its 32-bit byte width.
constexpr uint32_t kMostRecords = UINT32_MAX / kRecordBytes;

} // namespace

bool D3D11Ground::ensureRecordBuffer(const Face& face, uint32_t count)
{
    if (count == 0 || !face.device)
        return false;
    if (records && recordRoom >= count)
        return true;
    const uint64_t grown = std::max<uint64_t>(1024, uint64_t(count) + count / 4);
    if (grown > kMostRecords)
        return false;
    gfx::D3d11BufferDesc desc;
    desc.byteWidth = uint32_t(grown) * kRecordBytes;
    desc.bindFlags = gfx::kBindUnorderedAccess;
    desc.miscFlags = gfx::kMiscBufferAllowRawViews;
    gfx::Ref<gfx::D3d11Buffer> buffer;
    gfx::Ref<gfx::D3d11UnorderedAccessView> words;
    gfx::D3d11ViewDesc view;
    view.format = DXGI_FORMAT_R32_TYPELESS;
    view.dimension = gfx::D3d11ViewDimension::Buffer;
    view.elementCount = desc.byteWidth / 4;
    view.raw = true;
    // Both are replaced only when both new ones were made.
    if (gfx::failed(face.device->createBuffer(desc, nullptr, buffer)) ||
        gfx::failed(face.device->createUnorderedAccessView(*buffer, &view, words)))
        return false;
    records = std::move(buffer);
    recordWords = std::move(words);
    recordRoom = uint32_t(grown);
    return true;
}

} // namespace qv
